// Fetching the game launcher: the body is streamed into a temporary file
// beside the launcher and put in place only when it arrived whole (and,
// with a pin, matches it). Transient failures are retried, continuing the
// same temporary file where the server allows.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "framework/system/http_client.h"
#include "launch/download_progress.h"

class CFileException;

// One GET of the launcher, as HttpGet makes it (the default). Tests put in
// a transfer of their own to drive a download step by step.
using HttpTransfer = std::function<HttpResult(const std::string& url, const HttpLimits& limits,
                                              HttpResponseSink& sink, const HttpRequestOptions& request)>;

struct DownloadOptions {
  std::string pin;          // expected SHA-256 (lower-case hex); "" for none
  std::string extraCaFile;  // CA bundle trusted besides the system's; "" for none
  int firstRetryPauseMs = 500;  // the pause before retry n is this << (n - 1)
  DownloadProgress* progress = nullptr;         // kept up to date when set
  const std::atomic<bool>* cancel = nullptr;    // stops everything when it turns true
  HttpTransfer transfer;                        // null: HttpGet
};

struct FetchResult {
  bool fetched = false;
  // A file error (create, write, close, rename) to show; owned by the caller.
  CFileException* fileError = nullptr;
};

// GETs url into launcherPath (file-system bytes), with up to
// kDownloadRetries retries, after removing the temporary files of earlier
// downloads whose process no longer runs. Succeeds only for a whole
// non-empty body (a 200, or 206 answers of the same version that continue
// it) matching its declared length and the pin; the file is then executable (0755), flushed, and renamed onto
// launcherPath. On any failure nothing is left at launcherPath and no
// temporary file remains. Shows nothing: it may run on any thread.
FetchResult FetchLauncher(const std::string& launcherPath, const std::string& url, const HttpLimits& limits,
                          const DownloadOptions& options);

// FetchLauncher on the calling thread; a file error is shown with the
// standard file-error box, network and HTTP failures silently.
bool DownloadLauncher(const std::string& launcherPath, const std::string& url, const HttpLimits& limits,
                      const DownloadOptions& options = {});

// Shows a file error of a fetch with the standard box and frees it.
void ReportFetchError(CFileException* error);
