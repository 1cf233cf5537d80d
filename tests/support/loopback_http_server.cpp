/*
 * Runs a scripted HTTP/1.1 server on a kernel-chosen loopback port. The constructor binds and
 * listens, then starts Serve on its own thread. Serve accepts connections and runs Answer on one
 * thread each. Answer reads the request head, logs it, and replies with the ScriptedReply for its
 * path, faults and ranges included. m_replies, m_answers and m_requests are shared with those
 * threads under m_mutex. The destructor sets m_stop. Every loop checks it within one kPollMs, so
 * the joins end.
 */
#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace {

// This interval also bounds how long a stop request takes to be noticed.
constexpr int kPollMs = 20;
// A request head that has not arrived after this many polls (10 s) is
// given up, as is one larger than kMaxHeadBytes; the tests send no bodies.
constexpr int kMaxRequestPolls = 500;
constexpr size_t kMaxHeadBytes = 65536;

// Port 0 lets the kernel pick a free port; getsockname reads it back. On failure the socket is
// closed and the constructor throws.
int ListenOnLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    throw std::runtime_error("bind failed");
  }
  port = ntohs(addr.sin_port);
  return fd;
}

bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE. A return of
    // zero is also treated as failure.
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Statuses without an entry, such as the 206 of a range reply, get "Status".
    default: return "Status";
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(std::map<std::string, ScriptedReply> replies) : m_replies(std::move(replies)) {
  m_listenFd = ListenOnLoopback(m_port);
  if (listen(m_listenFd, 64) != 0) {
    close(m_listenFd);
    throw std::runtime_error("listen failed");
  }
  // The thread starts last, so a throw above leaves no thread to join.
  m_thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  m_stop = true;
  // Serve joins every connection thread before returning. The listening socket is closed only
  // after that, since Serve polls it until then.
  m_thread.join();
  close(m_listenFd);
}

// Replaces any reply already set for path, and applies to requests answered after this call.
void LoopbackHttpServer::Add(const std::string& path, ScriptedReply reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_replies[path] = std::move(reply);
}

void LoopbackHttpServer::AddPage(const std::string& path, std::string html) {
  ScriptedReply page = Reply(200, std::move(html));
  page.extraHeaders = "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n";
  Add(path, std::move(page));
}

std::vector<std::string> LoopbackHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

void LoopbackHttpServer::Serve() {
  std::vector<std::thread> connections;
  while (!Stopping()) {
    pollfd p{m_listenFd, POLLIN, 0};
    // A time-out or error only loops back to check for a stop.
    if (poll(&p, 1, kPollMs) <= 0) continue;
    int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    connections.emplace_back([this, fd] {
      Answer(fd);
      close(fd);
    });
  }
  // Connection threads are joined only here, so finished ones pile up until the server stops.
  for (std::thread& connection : connections) connection.join();
}

void LoopbackHttpServer::Answer(int fd) {
  std::string head;
  // polls also counts empty polls: 500 of 20 ms give up after about 10 s without a full head.
  for (int polls = 0; head.find("\r\n\r\n") == std::string::npos; ++polls) {
    if (Stopping() || polls > kMaxRequestPolls) return;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kPollMs) <= 0) continue;
    char buffer[4096];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    head.append(buffer, static_cast<size_t>(n));
    if (head.size() > kMaxHeadBytes) return;
  }
  // Drops the blank line and any bytes read after it.
  head.resize(head.find("\r\n\r\n"));
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(head);
  }
  size_t pathStart = head.find(' ') + 1;
  // The path lies between the first and second space of the request line, and the query is cut
  // off: "GET /a?x=1 HTTP/1.1" gives "/a".
  std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
  path = path.substr(0, path.find('?'));

  ScriptedReply reply = Reply(404, "not here");
  int answered = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_replies.find(path);
    if (it != m_replies.end()) reply = it->second;
    // answered is how many earlier requests this path has had, counting from 0.
    answered = m_answers[path]++;
  }
  // With faultyAnswers 2, answers 0 and 1 keep closeAfter and stallAfter; the third is whole and
  // uses replacedBy if it is set. A negative count keeps the faults for every answer. Only these
  // two faults are lifted.
  if (reply.faultyAnswers >= 0 && answered >= reply.faultyAnswers) {
    reply.closeAfter = reply.stallAfter = -1;
    if (!reply.replacedBy.empty()) reply.body = reply.replacedBy;
  }
  // The tag hashes the body after replacement and before any range cut, so a replaced body
  // normally gets a different tag.
  const std::string etag = "\"" + std::to_string(std::hash<std::string>()(reply.body)) + "\"";
  if (reply.etags) reply.extraHeaders += "ETag: " + etag + "\r\n";
  const std::string rangeHeader = "\r\nRange: bytes=";
  size_t range = head.find(rangeHeader);
  const std::string ifRangeHeader = "\r\nIf-Range: ";
  size_t ifRange = head.find(ifRangeHeader);
  if (ifRange != std::string::npos) ifRange += ifRangeHeader.size();
  // With ETags on, an If-Range value must equal the tag exactly, quotes included, or the whole
  // body is sent.
  const bool sameVersion = !reply.etags || ifRange == std::string::npos ||
                           head.substr(ifRange, head.find("\r\n", ifRange) - ifRange) == etag;
  if (reply.honourRange && reply.status == 200 && range != std::string::npos && sameVersion) {
    // Only the start offset is read. For "bytes=100-" on a 250-byte body the answer is 206 with
    // "bytes 100-249/250" and 150 bytes. An offset of 0 or past the end leaves a plain 200.
    size_t from = std::strtoull(head.c_str() + range + rangeHeader.size(), nullptr, 10);
    if (from > 0 && from < reply.body.size()) {
      reply.status = 206;
      reply.extraHeaders += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(reply.body.size() - 1) +
                            "/" + std::to_string(reply.body.size()) + "\r\n";
      reply.body = reply.body.substr(from);
    }
  }

  // Keeps the connection open without sending anything until the server stops.
  auto holdUntilStopped = [&] {
    while (!Stopping()) poll(nullptr, 0, kPollMs);
  };
  if (reply.stallBeforeHeaders) return holdUntilStopped();

  std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
  // declaredLength -1 declares the real size, any other negative value leaves the header out, and
  // a value of 0 or more is sent as given even if the body differs.
  long long declared = reply.declaredLength == -1 ? static_cast<long long>(reply.body.size()) : reply.declaredLength;
  if (declared >= 0) response += "Content-Length: " + std::to_string(declared) + "\r\n";
  if (!reply.location.empty()) response += "Location: " + reply.location + "\r\n";
  response += reply.extraHeaders;
  response += "Connection: close\r\n\r\n";
  if (!SendAll(fd, response.data(), response.size())) return;

  size_t bodyBytes = reply.body.size();
  // closeAfter cuts the body short; shutdown and close then end the connection early.
  if (reply.closeAfter >= 0 && static_cast<size_t>(reply.closeAfter) < bodyBytes) bodyBytes = static_cast<size_t>(reply.closeAfter);
  // stallAfter counts only while it is below the possibly shortened length; it sends that prefix
  // and then holds the connection.
  if (reply.stallAfter >= 0 && static_cast<size_t>(reply.stallAfter) < bodyBytes) {
    SendAll(fd, reply.body.data(), static_cast<size_t>(reply.stallAfter));
    return holdUntilStopped();
  }
  if (reply.dripBytes > 0) {
    // dripBytes 4 on 10 bytes sends 4, 4 and 2, with dripIntervalMs between chunks.
    for (size_t sent = 0; sent < bodyBytes && !Stopping(); sent += reply.dripBytes) {
      if (sent > 0) poll(nullptr, 0, reply.dripIntervalMs);
      if (!SendAll(fd, reply.body.data() + sent, std::min(reply.dripBytes, bodyBytes - sent))) return;
    }
  } else {
    SendAll(fd, reply.body.data(), bodyBytes);
  }
  // Ends the write side so the client sees the end of the body; the caller then closes fd.
  shutdown(fd, SHUT_WR);
}

// The port was free when the kernel chose it, and the socket is released at once.
int UnusedLoopbackPort() {
  int port = 0;
  int fd = ListenOnLoopback(port);
  close(fd);  // bound but never listening: nothing accepts on it now
  return port;
}
