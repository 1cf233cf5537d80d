#include "framework/system/http_client.h"

#include "framework/system/curl_library.h"

#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#ifndef CURL_WRITEFUNC_ERROR
#define CURL_WRITEFUNC_ERROR 0xFFFFFFFF
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Transfer {
  const CurlLibrary& lib;
  CURL* curl;
  HttpResponseSink& sink;
  HttpResult& result;
  const HttpLimits& limits;
  bool begun = false;
  bool stoppedBySink = false;
  bool stalled = false;
  bool tooSlow = false;
  bool tooLarge = false;
  std::string headerError{};  // why the response's headers were refused
  curl_off_t lastReceived = 0;
  Clock::time_point lastProgress = Clock::now();
  // The current rate window: when it began and what had arrived by then.
  bool windowOpen = false;
  Clock::time_point windowStart{};
  curl_off_t windowStartBytes = 0;
  // Headers of the response being read (a redirect starts another).
  long headerStatus = 0;
  std::string contentLength{};
  HttpRangeHeaders rangeHeaders{};
};

void ReadResponseInfo(Transfer& t) {
  long status = 0;
  t.lib.easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  curl_off_t length = -1;
  t.lib.easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  t.result.status = status;
  t.result.contentLength = length;
}

bool BeginOnce(Transfer& t) {
  if (t.begun) return true;
  t.begun = true;
  ReadResponseInfo(t);
  if (t.result.contentLength > t.limits.maxBodyBytes) {
    t.tooLarge = true;
    return false;
  }
  if (!t.sink.Begin(t.result.status, t.result.contentLength, t.rangeHeaders)) {
    t.stoppedBySink = true;
    return false;
  }
  return true;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  size_t bytes = size * count;
  if (!BeginOnce(t)) return CURL_WRITEFUNC_ERROR;
  if (bytes == 0) return 0;
  if (t.result.bodyBytes + static_cast<long long>(bytes) > t.limits.maxBodyBytes) {
    t.tooLarge = true;
    return CURL_WRITEFUNC_ERROR;
  }
  if (!t.sink.Body(data, bytes)) {
    t.stoppedBySink = true;
    return CURL_WRITEFUNC_ERROR;
  }
  t.result.bodyBytes += static_cast<long long>(bytes);
  return bytes;
}

// Ends the transfer when fewer bytes than the minimum average rate asks for
// arrived in the window that has just run out; then the next window starts.
bool TooSlow(Transfer& t, Clock::time_point now, curl_off_t received) {
  if (!t.windowOpen) {
    t.windowOpen = true;
    t.windowStart = now;
    t.windowStartBytes = received;
    return false;
  }
  if (now - t.windowStart < std::chrono::milliseconds(t.limits.rateWindowMs)) return false;
  if (received - t.windowStartBytes < t.limits.minBytesPerSecond * t.limits.rateWindowMs / 1000) return true;
  t.windowStart = now;
  t.windowStartBytes = received;
  return false;
}

// Called by libcurl while the transfer runs, at least about once a second:
// ends it when nothing has arrived for the stall timeout, or too little
// over a rate window.
int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  if (!t.sink.KeepGoing()) {
    t.stoppedBySink = true;
    return 1;
  }
  Clock::time_point now = Clock::now();
  curl_off_t connected = 0;
  t.lib.easy_getinfo(t.curl, CURLINFO_CONNECT_TIME_T, &connected);
  if (connected == 0) {  // the connect has its own timeout
    t.lastReceived = received;
    t.lastProgress = now;
    return 0;
  }
  if (TooSlow(t, now, received)) {
    t.tooSlow = true;
    return 1;
  }
  if (received != t.lastReceived) {
    t.lastReceived = received;
    t.lastProgress = now;
    return 0;
  }
  if (now - t.lastProgress >= std::chrono::milliseconds(t.limits.stallTimeoutMs)) {
    t.stalled = true;
    return 1;
  }
  return 0;
}

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

bool HeaderIs(const std::string& line, const char* name, std::string& value) {
  size_t length = std::strlen(name);
  if (line.size() <= length || line[length] != ':' || strncasecmp(line.c_str(), name, length) != 0) return false;
  value = Trimmed(line.substr(length + 1));
  return true;
}

// Each header line of each response (redirects included). Refuses a
// response whose Content-Length values disagree (which length the body
// has would be a guess), and a successful one in a content coding other
// than identity (its body would be saved still encoded).
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  const std::string line(data, bytes);
  std::string value;
  if (line.rfind("HTTP/", 0) == 0) {
    size_t space = line.find(' ');
    t.headerStatus = space == std::string::npos ? 0 : std::atol(line.c_str() + space + 1);
    t.contentLength.clear();
    t.rangeHeaders = {};
  } else if (HeaderIs(line, "Content-Range", value)) {
    t.rangeHeaders.contentRange = value;
  } else if (HeaderIs(line, "ETag", value)) {
    t.rangeHeaders.etag = value;
  } else if (HeaderIs(line, "Last-Modified", value)) {
    t.rangeHeaders.lastModified = value;
  } else if (HeaderIs(line, "Content-Length", value)) {
    // A list ("5, 5") or a repeated header is one length only when all agree.
    size_t start = 0;
    for (;;) {
      size_t comma = value.find(',', start);
      std::string one = Trimmed(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (t.contentLength.empty()) t.contentLength = one;
      if (one != t.contentLength) {
        t.headerError = "the response declares different Content-Length values";
        return 0;
      }
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  } else if (HeaderIs(line, "Content-Encoding", value) && t.headerStatus >= 200 && t.headerStatus < 300 &&
             !value.empty() && strcasecmp(value.c_str(), "identity") != 0) {
    t.headerError = "the response is in content coding \"" + value + "\", not identity";
    return 0;
  }
  return bytes;
}

// The environment's no-proxy list with the loopback names added: a server
// on this machine is never reached through a proxy.
std::string NoProxyList() {
  const char* listed = std::getenv("no_proxy");
  if (!listed || !*listed) listed = std::getenv("NO_PROXY");
  std::string list = listed ? listed : "";
  if (!list.empty()) list += ",";
  return list + "localhost,127.0.0.1,::1";
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Errors where the answer itself is unacceptable and asking again would
// get the same: a certificate that does not verify, a redirect to a scheme
// that is not allowed.
bool RefusedBy(CURLcode code) {
  switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_TOO_MANY_REDIRECTS: return true;
    default: return false;
  }
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// libcurl takes one CA bundle, so trusting a further one as well as the
// system's means handing it both, joined.
std::string SystemAndExtraCas(const CurlLibrary* lib, CURL* curl, const std::string& extraCaFile) {
  char* systemBundle = nullptr;
  lib->easy_getinfo(curl, CURLINFO_CAINFO, &systemBundle);
  std::string pem = systemBundle ? ReadWholeFile(systemBundle) : std::string();
  if (!pem.empty() && pem.back() != '\n') pem += '\n';
  return pem + ReadWholeFile(extraCaFile);
}

HttpOutcome OutcomeOf(const CurlLibrary* lib, CURL* curl, CURLcode code) {
  switch (code) {
    case CURLE_OK: return HttpOutcome::complete;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpOutcome::connectFailed;
    case CURLE_OPERATION_TIMEDOUT: {
      curl_off_t connected = 0;
      lib->easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
      return connected > 0 ? HttpOutcome::failed : HttpOutcome::connectFailed;
    }
    case CURLE_PARTIAL_FILE: return HttpOutcome::truncated;
    default: return HttpOutcome::failed;
  }
}

// The limits no transfer may run without: which protocols it uses and is
// redirected to, how many redirects it follows, and that certificates are
// verified. An https address stays https through its redirects; an http
// one may move up to https. The name of an option libcurl refused (an
// older or differently built library), else null.
const char* SetTransferLimits(const CurlLibrary& lib, CURL* curl, bool secure) {
  const char* protocols = secure ? "https" : "http,https";
  if (lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols) != CURLE_OK) return "CURLOPT_PROTOCOLS_STR";
  if (lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols) != CURLE_OK) return "CURLOPT_REDIR_PROTOCOLS_STR";
  if (lib.easy_setopt(curl, CURLOPT_MAXREDIRS, 5L) != CURLE_OK) return "CURLOPT_MAXREDIRS";
  if (lib.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) != CURLE_OK) return "CURLOPT_SSL_VERIFYPEER";
  if (lib.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) != CURLE_OK) return "CURLOPT_SSL_VERIFYHOST";
  return nullptr;
}

}  // namespace

HttpResult HttpGet(const std::string& url, const HttpLimits& limits, HttpResponseSink& sink, size_t bufferSize,
                   const HttpRequestOptions& options) {
  HttpResult result;
  const CurlLibrary* lib = LoadCurlLibrary(result.error);
  if (!lib) return result;
  return HttpGetWith(*lib, url, limits, sink, bufferSize, options);
}

HttpResult HttpGetWith(const CurlLibrary& library, const std::string& url, const HttpLimits& limits,
                       HttpResponseSink& sink, size_t bufferSize, const HttpRequestOptions& options) {
  HttpResult result;
  const CurlLibrary* lib = &library;
  CURL* curl = lib->easy_init();
  if (!curl) {
    result.error = "libcurl could not start a transfer";
    return result;
  }
  // Without its limits the transfer could be led anywhere: it is not made.
  if (const char* option = SetTransferLimits(*lib, curl, StartsWithNoCase(url, "https://"))) {
    lib->easy_cleanup(curl);
    result.error = std::string("libcurl cannot set ") + option + "; the transfer is not made";
    result.refused = true;
    return result;
  }
  Transfer transfer{*lib, curl, sink, result, limits};
  // Identity only: libcurl is not asked to decode, so a coded body would
  // otherwise reach the sink as it came.
  curl_slist* headers = lib->slist_append(nullptr, "Accept-Encoding: identity");
  char errorText[CURL_ERROR_SIZE] = "";

  lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
  lib->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  std::string caBundle;
  if (!options.extraCaFile.empty()) {
    caBundle = SystemAndExtraCas(lib, curl, options.extraCaFile);
    curl_blob blob{caBundle.data(), caBundle.size(), CURL_BLOB_NOCOPY};
    lib->easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
  }
  const std::string range = std::to_string(options.rangeFrom) + "-";
  if (options.rangeFrom > 0) {
    lib->easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    // A line break in the value would add header lines of its own.
    if (!options.ifRange.empty() && options.ifRange.find_first_of("\r\n") == std::string::npos) {
      if (curl_slist* more = lib->slist_append(headers, ("If-Range: " + options.ifRange).c_str())) headers = more;
    }
  }
  lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  lib->easy_setopt(curl, CURLOPT_USERAGENT, "quorin-login");
  lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  lib->easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  lib->easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  const std::string noProxy = NoProxyList();
  lib->easy_setopt(curl, CURLOPT_NOPROXY, noProxy.c_str());
  // Signals stay untouched: the shell's other threads must not see any.
  lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  // libcurl's own low-speed limit averages over several seconds, so a
  // server that sent a little and went silent would be waited for longer
  // than asked; progress is watched here instead.
  lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  lib->easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  lib->easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(bufferSize));
  lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  lib->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

  CURLcode code = lib->easy_perform(curl);
  if (code == CURLE_OK && !transfer.begun) BeginOnce(transfer);  // a response without a body
  if (!transfer.begun) ReadResponseInfo(transfer);

  if (transfer.stoppedBySink)
    result.outcome = HttpOutcome::stoppedBySink;
  else if (transfer.stalled)
    result.outcome = HttpOutcome::stalled;
  else if (transfer.tooSlow)
    result.outcome = HttpOutcome::tooSlow;
  else if (transfer.tooLarge)
    result.outcome = HttpOutcome::tooLarge;
  else if (!transfer.headerError.empty())
    result.outcome = HttpOutcome::failed;
  else
    result.outcome = OutcomeOf(lib, curl, code);
  result.refused = !transfer.headerError.empty() || (result.outcome == HttpOutcome::failed && RefusedBy(code));
  if (!transfer.headerError.empty())
    result.error = transfer.headerError;
  else if (result.outcome != HttpOutcome::complete)
    result.error = errorText[0] ? errorText : lib->easy_strerror(code);
  lib->easy_cleanup(curl);
  lib->slist_free_all(headers);
  return result;
}
