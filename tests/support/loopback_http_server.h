// A small HTTP/1.1 server on 127.0.0.1 for tests: answers each path with a
// scripted reply (full, truncated, stalled, redirected, or a page for the
// browser) and records the requests it saw. Each connection is answered on
// a thread of its own, so that a browser's idle spare connections or a
// stalled reply hold up no other; it stops when destroyed, and a stalled
// reply is held only until then.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct ScriptedReply {
  int status = 200;
  std::string body;
  // Content-Length sent; -1: the body's size; -2: none (the body ends with
  // the connection).
  long long declaredLength = -1;
  // Bytes of the body sent before the connection is closed; -1: all.
  long long closeAfter = -1;
  // Bytes of the body sent before the server goes silent (connection kept
  // open); -1: never. With stallBeforeHeaders nothing at all is sent.
  long long stallAfter = -1;
  bool stallBeforeHeaders = false;
  std::string location;  // a Location header, for redirects
  std::string extraHeaders;  // raw header lines, each ending in CRLF
  // When set, the body goes out in pieces of dripBytes with dripIntervalMs
  // between them (a slow but live server).
  size_t dripBytes = 0;
  int dripIntervalMs = 0;
  // closeAfter and stallAfter apply to this many answers on the path, then
  // the whole body goes out; -1: to every answer.
  int faultyAnswers = -1;
  // A "Range: bytes=N-" request with N inside the body gets a 206 with
  // the rest and its Content-Range; otherwise Range is ignored.
  bool honourRange = false;
  // When set, the answers after the faulty ones serve this body instead:
  // the file was replaced between two requests.
  std::string replacedBy;
  // Each body served gets an ETag of its own, and a Range whose If-Range
  // names another one is ignored (the whole body comes back).
  bool etags = false;
};

// A whole reply with that status and body.
inline ScriptedReply Reply(int status, std::string body) {
  ScriptedReply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

class LoopbackHttpServer {
 public:
  // Paths (without the query) that have no reply get 404.
  explicit LoopbackHttpServer(std::map<std::string, ScriptedReply> replies = {});
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Adds or replaces a path's reply, also while serving.
  void Add(const std::string& path, ScriptedReply reply);
  // A page for the browser: text/html in UTF-8, never cached.
  void AddPage(const std::string& path, std::string html);

  int Port() const { return m_port; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(m_port); }
  std::string Url(const std::string& path) const { return "http://" + HostPort() + path; }
  // The same server under another origin: "http://localhost:<port><path>".
  std::string OtherOriginUrl(const std::string& path) const {
    return "http://localhost:" + std::to_string(m_port) + path;
  }
  // Request heads as received ("GET /path HTTP/1.1\r\nHost: ...").
  std::vector<std::string> Requests() const;

 private:
  void Serve();
  void Answer(int fd);
  bool Stopping() const { return m_stop.load(); }

  std::map<std::string, ScriptedReply> m_replies;
  int m_listenFd = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_mutex;
  std::vector<std::string> m_requests;
  std::map<std::string, int> m_answers;  // answers given per path
  std::thread m_thread;
};

// A loopback port that nothing listens on (connections are refused).
int UnusedLoopbackPort();
