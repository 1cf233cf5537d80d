// HTTP(S) GET with the body streamed to the caller as it arrives
// (libcurl underneath). One call, one transfer; nothing is kept between
// calls. Proxies come from the environment as libcurl reads them, except
// for loopback addresses, which are always reached directly.
#pragma once

#include <cstddef>
#include <string>

struct HttpLimits {
  // Longest wait for the connection to be made.
  long connectTimeoutMs = 15000;
  // The transfer ends when no byte arrives for this long (waiting for the
  // response included), so a dead server cannot hold the caller for ever.
  // Checked about once a second.
  long stallTimeoutMs = 30000;
  // A transfer that stays alive but is dead slow ends too: in every window
  // of this length (counted from the connect) at least minBytesPerSecond on
  // average must arrive.
  long rateWindowMs = 60000;
  long long minBytesPerSecond = 1024;
  // The largest body accepted; a declared or received body beyond it ends
  // the transfer.
  long long maxBodyBytes = 2LL << 30;
};

// What one GET asks for beyond the address.
struct HttpRequestOptions {
  // When above 0, only the body from this offset on is asked for (a Range
  // request); the server may still answer with the whole body.
  long long rangeFrom = 0;
  // With rangeFrom, the validator of the version whose bytes are kept, sent
  // as If-Range: a server whose file no longer matches it answers with the
  // whole new body instead of a range. "" sends none.
  std::string ifRange;
  // A PEM bundle of certificate authorities trusted for https in addition
  // to the system's; empty: the system's only.
  std::string extraCaFile;
};

// The headers of a response that a sink continuing a partial body needs;
// "" where the response has none.
struct HttpRangeHeaders {
  std::string contentRange;
  std::string etag;
  std::string lastModified;
};

// Receives one response. Either call may answer false to stop the
// transfer at once (nothing more is read).
class HttpResponseSink {
 public:
  virtual ~HttpResponseSink() = default;
  // Once, before the first body byte (or at the end of a response without
  // a body): the final status and the declared body length, -1 if none.
  virtual bool Begin(long status, long long contentLength) = 0;
  // The same moment with the headers a sink that continues a partial body
  // checks.
  virtual bool Begin(long status, long long contentLength, const HttpRangeHeaders& /*headers*/) {
    return Begin(status, contentLength);
  }
  virtual bool Body(const char* data, size_t size) = 0;
  // Asked while the transfer runs, at least about once a second even when
  // nothing arrives: false stops it (as stoppedBySink).
  virtual bool KeepGoing() { return true; }
};

enum class HttpOutcome {
  complete,          // the whole response arrived
  stoppedBySink,     // Begin or Body answered false
  connectFailed,     // refused, unreachable, or the connect timed out
  stalled,           // no byte for the stall timeout
  tooSlow,           // less than the minimum average rate over a window
  tooLarge,          // a body (declared or received) beyond the size cap
  truncated,         // the connection ended before the declared body did
  failed,            // any other transfer or protocol error (two different
                     // Content-Length headers, a content coding other than
                     // identity included)
};

struct HttpResult {
  HttpOutcome outcome = HttpOutcome::failed;
  long status = 0;               // 0 when no response arrived
  long long contentLength = -1;  // declared length, -1 if none
  long long bodyBytes = 0;       // body bytes handed to the sink
  std::string error;             // libcurl's description when not complete
  // The response itself was refused (conflicting lengths, a coded body,
  // an https address redirected to http, a bad certificate): asking again
  // would not help.
  bool refused = false;
};

// GET url (http or https; at most 5 redirects, from http to either, from
// https to https only), asking for the identity encoding so the body
// arrives as the server stores it. https checks the server's certificate
// against the system's store (and options.extraCaFile). The response body
// is handed to sink in pieces of at most bufferSize bytes; memory use does
// not grow with the body.
// A transfer whose protocol, redirect or certificate limits cannot be set
// is not made: it fails at once as refused.
HttpResult HttpGet(const std::string& url, const HttpLimits& limits, HttpResponseSink& sink,
                   size_t bufferSize = 256 * 1024, const HttpRequestOptions& options = {});

// HttpGet through the given libcurl entry points (tests put in their own).
struct CurlLibrary;
HttpResult HttpGetWith(const CurlLibrary& lib, const std::string& url, const HttpLimits& limits,
                       HttpResponseSink& sink, size_t bufferSize, const HttpRequestOptions& options);
