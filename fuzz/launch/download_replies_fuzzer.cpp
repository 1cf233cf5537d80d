// A launcher download through FetchLauncher, the real file placement in a
// temporary directory, against a server whose file may be replaced between
// attempts. Each attempt's answer comes from the input: which of two
// versions the server holds, the status (a whole 200, a 206 for what was
// asked or from any offset, an error, no connection), which of
// Content-Length, ETag and Last-Modified it sends, whether it honours
// If-Range, where the body is cut and how the cut ends, and the pieces it
// arrives in; a pin on either version or none.
//
// The server is hostile in what it leaves out and where it cuts, but what
// it sends is true of the version it serves (its bytes, range, size and
// validators), the two versions differ in size and in every byte, and a
// body without a length is cut only by a reset, which the client sees.
// Under that the result is checked for every input: the launcher path
// holds the whole of one version (the pinned one with a pin) or nothing,
// no temporary file stays, and there are at most kDownloadRetries + 1
// requests.
#include <dirent.h>
#include <glib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "launch/download_retry.h"
#include "launch/launcher_download.h"
#include "launch/launcher_pin.h"

namespace {

struct Version {
  std::string bytes;
  std::string etag;
  std::string lastModified;
  std::string sha256;
};

std::string g_directory;
std::string g_launcher;
Version g_versions[3];  // the first version, and a shorter and a longer second one

Version MakeVersion(size_t size, unsigned char salt, const char* etag, const char* lastModified) {
  Version v;
  v.bytes.resize(size);
  for (size_t i = 0; i < size; ++i) v.bytes[i] = static_cast<char>(((i * 7 + i / 251) & 0x7f) | (salt & 0x80));
  v.etag = etag;
  v.lastModified = lastModified;
  Sha256 sum;
  sum.Add(v.bytes.data(), v.bytes.size());
  v.sha256 = sum.Hex();
  return v;
}

// Reads the input a byte at a time; zeros once it runs out.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  unsigned Word() {
    const unsigned high = Byte();
    return high << 8 | Byte();
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

enum Flags : uint8_t {
  kSecondVersion = 1,
  kSendLength = 2,
  kSendEtag = 4,
  kWeakEtag = 8,
  kSendLastModified = 16,
  kHonourIfRange = 32,
  kUnknownTotal = 64,
};

// One answer, as the HTTP client would hand it to the sink.
HttpResult Answer(Input& in, const Version& second, const HttpRequestOptions& request, HttpResponseSink& sink) {
  const uint8_t flags = in.Byte();
  const uint8_t kind = in.Byte() % 5;
  const unsigned cut = in.Word();
  const uint8_t ending = in.Byte();
  const unsigned offset = in.Word();
  const size_t piece = 1 + in.Byte() * 4;
  const Version& v = flags & kSecondVersion ? second : g_versions[0];
  const long long size = static_cast<long long>(v.bytes.size());

  HttpResult result;
  if (kind == 4) {
    result.outcome = HttpOutcome::connectFailed;
    return result;
  }
  if (kind == 3) {  // an error page
    static const long kStatuses[] = {404, 416, 500, 503, 302};
    result.status = kStatuses[offset % 5];
    result.contentLength = 5;
    const bool taken = sink.Begin(result.status, 5, HttpRangeHeaders{}) && sink.Body("error", 5);
    result.outcome = taken ? HttpOutcome::complete : HttpOutcome::stoppedBySink;
    return result;
  }
  long long from = 0;
  if (kind == 1) from = request.rangeFrom;  // what was asked for
  if (kind == 2) from = offset % size;      // a range of its own choosing
  const bool otherVersion = !request.ifRange.empty() && request.ifRange != v.etag && request.ifRange != v.lastModified;
  if ((flags & kHonourIfRange) && kind == 1 && otherVersion) from = 0;
  if (from >= size) from = 0;

  HttpRangeHeaders headers;
  if (from > 0)
    headers.contentRange = "bytes " + std::to_string(from) + "-" + std::to_string(size - 1) + "/" +
                           (flags & kUnknownTotal ? std::string("*") : std::to_string(size));
  if (flags & kSendEtag) headers.etag = (flags & kWeakEtag ? "W/" : "") + v.etag;
  if (flags & kSendLastModified) headers.lastModified = v.lastModified;
  const std::string body = v.bytes.substr(static_cast<size_t>(from));
  result.status = from > 0 ? 206 : 200;
  result.contentLength = flags & kSendLength ? static_cast<long long>(body.size()) : -1;
  if (!sink.Begin(result.status, result.contentLength, headers)) {
    result.outcome = HttpOutcome::stoppedBySink;
    return result;
  }
  const size_t sent = std::min<size_t>(cut, body.size());
  for (size_t at = 0; at < sent; at += piece) {
    const size_t n = std::min(piece, sent - at);
    if (!sink.Body(body.data() + at, n)) {
      result.outcome = HttpOutcome::stoppedBySink;
      return result;
    }
    result.bodyBytes += static_cast<long long>(n);
  }
  if (sent == body.size()) {
    result.outcome = HttpOutcome::complete;
  } else {
    static const HttpOutcome kCuts[] = {HttpOutcome::truncated, HttpOutcome::failed, HttpOutcome::stalled,
                                        HttpOutcome::tooSlow};
    result.outcome = kCuts[ending % 4];
    // Only a declared length lets the client tell a short body as such.
    if (result.outcome == HttpOutcome::truncated && result.contentLength < 0) result.outcome = HttpOutcome::failed;
  }
  return result;
}

std::vector<std::string> Entries() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(g_directory.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

std::string ReadLauncher() {
  std::ifstream in(g_launcher, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void RemoveDirectory() {
  for (const std::string& name : Entries()) unlink((g_directory + "/" + name).c_str());
  rmdir(g_directory.c_str());
}

GLogWriterOutput DropLog(GLogLevelFlags, const GLogField*, gsize, gpointer) { return G_LOG_WRITER_HANDLED; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/quorin-fuzz-download-XXXXXX";
  FUZZ_CHECK(mkdtemp(pattern) != nullptr);
  g_directory = pattern;
  g_launcher = g_directory + "/tavrek_launch.exe";
  std::atexit(RemoveDirectory);
  g_versions[0] = MakeVersion(1000, 0x00, "\"first\"", "Tue, 01 Aug 2023 10:00:00 GMT");
  g_versions[1] = MakeVersion(800, 0x80, "\"second\"", "Wed, 02 Aug 2023 10:00:00 GMT");
  g_versions[2] = MakeVersion(1300, 0x80, "\"second\"", "Wed, 02 Aug 2023 10:00:00 GMT");
  g_log_set_writer_func(DropLog, nullptr, nullptr);  // a pin mismatch warns on every run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t setup = in.Byte();
  const Version& second = g_versions[setup & 1 ? 2 : 1];
  const int pinned = (setup >> 1) % 3;  // none, the first version, the second
  unlink(g_launcher.c_str());

  int requests = 0;
  DownloadOptions options;
  options.firstRetryPauseMs = 0;
  if (pinned) options.pin = (pinned == 1 ? g_versions[0] : second).sha256;
  options.transfer = [&](const std::string&, const HttpLimits&, HttpResponseSink& sink,
                         const HttpRequestOptions& request) {
    ++requests;
    return Answer(in, second, request, sink);
  };
  FetchResult fetch = FetchLauncher(g_launcher, "http://127.0.0.1/tavrek_launch.exe", HttpLimits{}, options);
  FUZZ_CHECK(fetch.fileError == nullptr);
  FUZZ_CHECK(requests <= kDownloadRetries + 1);

  const std::vector<std::string> entries = Entries();
  if (fetch.fetched) {
    const std::string launcher = ReadLauncher();
    FUZZ_CHECK(launcher == g_versions[0].bytes || launcher == second.bytes);
    if (pinned) FUZZ_CHECK(launcher == (pinned == 1 ? g_versions[0] : second).bytes);
    FUZZ_CHECK(entries == std::vector<std::string>{"tavrek_launch.exe"});
  } else {
    FUZZ_CHECK(entries.empty());
  }
  return 0;
}
