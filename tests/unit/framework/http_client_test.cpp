// The HTTP client against a loopback server: how each kind of response
// ends, and that dead peers end the transfer instead of hanging it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdarg>

#include "framework/system/curl_library.h"
#include "framework/system/http_client.h"
#include "launch_test_support.h"
#include "loopback_http_server.h"

namespace {

struct CollectingSink : HttpResponseSink {
  bool Begin(long s, long long length) override {
    ++begins;
    status = s;
    declared = length;
    return acceptStatus == 0 || s == acceptStatus;
  }
  bool Body(const char* data, size_t size) override {
    body.append(data, size);
    ++pieces;
    return true;
  }
  long acceptStatus = 0;  // 0: any
  int begins = 0;
  int pieces = 0;
  long status = 0;
  long long declared = -2;
  std::string body;
};

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
  return bytes;
}

TEST(HttpClient, OutcomeTable) {
  const std::string big = Pattern(700 * 1024);
  ScriptedReply noLength = Reply(200, big);
  noLength.declaredLength = -2;
  ScriptedReply truncated = Reply(200, big);
  truncated.closeAfter = 5000;
  ScriptedReply stallInBody = Reply(200, big);
  stallInBody.stallAfter = 5000;
  ScriptedReply stallFirst = Reply(200, big);
  stallFirst.stallBeforeHeaders = true;
  ScriptedReply redirect = Reply(302, "moved");
  redirect.location = "/target";

  const struct {
    const char* name;
    ScriptedReply reply;
    HttpOutcome outcome;
    long status;
    std::string body;  // what reached the sink
  } cases[] = {
      {"200 with length, several pieces", Reply(200, big), HttpOutcome::complete, 200, big},
      {"200 ended by the connection", noLength, HttpOutcome::complete, 200, big},
      {"200 without a body", Reply(200, ""), HttpOutcome::complete, 200, ""},
      {"404", Reply(404, "missing"), HttpOutcome::complete, 404, "missing"},
      {"500", Reply(500, "broken"), HttpOutcome::complete, 500, "broken"},
      {"redirect followed", redirect, HttpOutcome::complete, 200, "final"},
      {"connection closed early", truncated, HttpOutcome::truncated, 200, big.substr(0, 5000)},
      {"server silent mid-body", stallInBody, HttpOutcome::stalled, 200, big.substr(0, 5000)},
      {"server silent before the headers", stallFirst, HttpOutcome::stalled, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server({{"/file", c.reply}, {"/target", Reply(200, "final")}});
    CollectingSink sink;
    HttpResult result = HttpGet(server.Url("/file"), LoopbackHttpLimits(), sink);
    EXPECT_EQ(result.outcome, c.outcome) << result.error;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(sink.body, c.body);
    EXPECT_EQ(result.bodyBytes, static_cast<long long>(c.body.size()));
    EXPECT_EQ(sink.begins, c.status ? 1 : 0);
    ASSERT_FALSE(server.Requests().empty());
    EXPECT_EQ(server.Requests()[0].rfind("GET /file HTTP/1.1\r\n", 0), 0u) << server.Requests()[0];
    EXPECT_NE(server.Requests()[0].find("\r\nHost: " + server.HostPort()), std::string::npos);
  }
}

// Hostile or broken servers: a body beyond the size cap (declared or not),
// a live but dead-slow transfer, lengths that disagree, a coded body. Each
// ends the transfer with its own outcome, and identity is what is asked for.
TEST(HttpClient, LimitsAndHeaderChecksTable) {
  const std::string body = Pattern(200 * 1024);
  auto with = [](ScriptedReply r, auto change) {
    change(r);
    return r;
  };
  const ScriptedReply ok = Reply(200, body);
  const struct {
    const char* name;
    ScriptedReply reply;
    long long cap;
    HttpOutcome outcome;
    size_t bodyReached;  // bytes that reached the sink
  } cases[] = {
      {"body at the cap", ok, 200 * 1024, HttpOutcome::complete, body.size()},
      {"declared one byte over the cap", ok, 200 * 1024 - 1, HttpOutcome::tooLarge, 0},
      {"undeclared body over the cap", with(ok, [](ScriptedReply& r) { r.declaredLength = -2; }), 100 * 1024,
       HttpOutcome::tooLarge, 0 /* at most the cap; checked below */},
      {"one byte every 50 ms: alive but dead slow",
       with(ok, [](ScriptedReply& r) { r.dripBytes = 1, r.dripIntervalMs = 50; }), 1 << 30, HttpOutcome::tooSlow, 0},
      {"pieces every 20 ms, fast enough",
       with(ok, [](ScriptedReply& r) { r.dripBytes = 32 * 1024, r.dripIntervalMs = 20; }), 1 << 30,
       HttpOutcome::complete, body.size()},
      {"two different Content-Length headers",
       with(ok, [](ScriptedReply& r) { r.extraHeaders = "Content-Length: 100\r\n"; }), 1 << 30, HttpOutcome::failed, 0},
      {"a Content-Length list that disagrees",
       with(ok, [&](ScriptedReply& r) {
         r.declaredLength = -2;
         r.extraHeaders = "Content-Length: " + std::to_string(body.size()) + ", 7\r\n";
       }),
       1 << 30, HttpOutcome::failed, 0},
      {"the same Content-Length twice",
       with(ok, [&](ScriptedReply& r) { r.extraHeaders = "Content-Length: " + std::to_string(body.size()) + "\r\n"; }),
       1 << 30, HttpOutcome::complete, body.size()},
      {"a gzip-coded body", with(ok, [](ScriptedReply& r) { r.extraHeaders = "Content-Encoding: gzip\r\n"; }), 1 << 30,
       HttpOutcome::failed, 0},
      {"identity named as the coding",
       with(ok, [](ScriptedReply& r) { r.extraHeaders = "Content-Encoding: Identity\r\n"; }), 1 << 30,
       HttpOutcome::complete, body.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server({{"/file", c.reply}});
    HttpLimits limits = LoopbackHttpLimits();
    limits.maxBodyBytes = c.cap;
    limits.rateWindowMs = 300;
    limits.minBytesPerSecond = 100 * 1024;
    CollectingSink sink;
    HttpResult result = HttpGet(server.Url("/file"), limits, sink);
    EXPECT_EQ(result.outcome, c.outcome) << result.error;
    if (c.outcome == HttpOutcome::tooLarge) {
      EXPECT_LE(sink.body.size(), static_cast<size_t>(c.cap));
    } else if (c.outcome != HttpOutcome::tooSlow) {
      EXPECT_EQ(sink.body.size(), c.bodyReached);
    }
    if (c.outcome != HttpOutcome::complete) {
      EXPECT_FALSE(result.error.empty());
    }
    ASSERT_FALSE(server.Requests().empty());
    EXPECT_NE(server.Requests()[0].find("\r\nAccept-Encoding: identity"), std::string::npos) << server.Requests()[0];
  }
}

TEST(HttpClient, SinkStopsTheTransferBeforeAnyBody) {
  ScriptedReply notFound;
  notFound.status = 404;
  notFound.body = Pattern(300 * 1024);
  LoopbackHttpServer server({{"/file", notFound}});
  CollectingSink sink;
  sink.acceptStatus = 200;
  HttpResult result = HttpGet(server.Url("/file"), LoopbackHttpLimits(), sink);
  EXPECT_EQ(result.outcome, HttpOutcome::stoppedBySink);
  EXPECT_EQ(result.status, 404);
  EXPECT_EQ(sink.pieces, 0);
}

// A proxy from the environment is not used for the loopback server (here the
// proxy refuses every connection, so using it would fail).
TEST(HttpClient, LoopbackIsNeverProxied) {
  std::string deadProxy = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
  ScopedEnvironment proxy("http_proxy", deadProxy.c_str());
  ScopedEnvironment noProxy("no_proxy", "example.invalid");
  ScriptedReply ok;
  ok.body = "launcher";
  LoopbackHttpServer server({{"/file", ok}});
  CollectingSink sink;
  HttpResult result = HttpGet(server.Url("/file"), LoopbackHttpLimits(), sink);
  EXPECT_EQ(result.outcome, HttpOutcome::complete) << result.error;
  EXPECT_EQ(sink.body, "launcher");
}

TEST(HttpClient, RefusedConnection) {
  CollectingSink sink;
  HttpResult result = HttpGet("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/file", LoopbackHttpLimits(), sink);
  EXPECT_EQ(result.outcome, HttpOutcome::connectFailed);
  EXPECT_EQ(sink.begins, 0);
}

// curl_easy_setopt, except that it refuses one option, as an older or
// differently built libcurl refuses what it lacks. Every other option's
// argument is passed on by the type its number says it has.
CURLoption g_refusedOption;
CURLcode (*g_realSetopt)(CURL*, CURLoption, ...) = nullptr;

CURLcode SetoptRefusingOne(CURL* curl, CURLoption option, ...) {
  if (option == g_refusedOption) return CURLE_UNKNOWN_OPTION;
  va_list args;
  va_start(args, option);
  CURLcode code;
  if (option < CURLOPTTYPE_OBJECTPOINT)
    code = g_realSetopt(curl, option, va_arg(args, long));
  else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
    code = g_realSetopt(curl, option, va_arg(args, curl_off_t));
  else  // objects, call-backs and blobs: all pointers
    code = g_realSetopt(curl, option, va_arg(args, void*));
  va_end(args);
  return code;
}

// A transfer whose protocol, redirect or certificate limits cannot be set
// is not made and is refused (a download gives up at once); an option
// that limits nothing refused changes nothing.
TEST(HttpClient, ALimitLibcurlCannotSetRefusesTheTransfer) {
  std::string why;
  const CurlLibrary* real = LoadCurlLibrary(why);
  ASSERT_NE(real, nullptr) << why;
  g_realSetopt = real->easy_setopt;
  CurlLibrary refusing = *real;
  refusing.easy_setopt = SetoptRefusingOne;
  const struct {
    CURLoption option;
    bool refused;
  } cases[] = {
      {CURLOPT_PROTOCOLS_STR, true},  {CURLOPT_REDIR_PROTOCOLS_STR, true}, {CURLOPT_MAXREDIRS, true},
      {CURLOPT_SSL_VERIFYPEER, true}, {CURLOPT_SSL_VERIFYHOST, true},      {CURLOPT_USERAGENT, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    g_refusedOption = c.option;
    LoopbackHttpServer server({{"/file", Reply(200, "launcher")}});
    CollectingSink sink;
    HttpResult result = HttpGetWith(refusing, server.Url("/file"), LoopbackHttpLimits(), sink, 4096, {});
    EXPECT_EQ(result.refused, c.refused) << result.error;
    EXPECT_EQ(result.outcome, c.refused ? HttpOutcome::failed : HttpOutcome::complete) << result.error;
    EXPECT_EQ(server.Requests().empty(), c.refused);
    EXPECT_EQ(sink.body, c.refused ? "" : "launcher");
  }
}

// A listener whose accept queue is full drops further connection attempts,
// so the connect never completes: the connect timeout has to end it.
TEST(HttpClient, ConnectTimeout) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  std::vector<int> fillers;  // occupy the queue; they are never accepted
  for (int i = 0; i < 4; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(fd);
  }
  HttpLimits limits = LoopbackHttpLimits();
  limits.connectTimeoutMs = 300;
  CollectingSink sink;
  HttpResult result = HttpGet("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/file", limits, sink);
  EXPECT_EQ(result.outcome, HttpOutcome::connectFailed) << result.error;
  EXPECT_EQ(sink.begins, 0);
  for (int fd : fillers) close(fd);
  close(listener);
}

}  // namespace
