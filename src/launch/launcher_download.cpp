/*
 * Downloads the launcher into an exclusively created temporary file and renames it over the
 * launcher path only once a whole body has arrived and, when a pin is set, its SHA-256 matches.
 * FetchLauncher runs the attempts: each one sends the byte count and validator kept so far as a
 * range request. The sink's Begin decides from the answer whether to append, start over or refuse,
 * and Body writes and hashes the data. After each attempt NextStepAfter chooses to retry, restart
 * or give up. The sink owns the temporary file and any file error, and Discard removes the file on
 * every failing exit.
 */
#include "launch/launcher_download.h"

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "framework/system/file.h"
#include "framework/core/log.h"
#include "launch/download_leftovers.h"
#include "launch/download_retry.h"
#include "launch/launcher_pin.h"
#include "framework/core/text.h"

namespace {

// The error for the box names the file as text; the path itself is bytes.
CFileException* FileError(int osError, const std::string& path) {
  // EACCES, EPERM and EROFS map to the access-denied cause; every other errno becomes a generic
  // file error.
  int cause = (osError == EACCES || osError == EPERM || osError == EROFS) ? CFileException::accessDenied
                                                                           : CFileException::generic;
  return new CFileException(cause, osError, WidenText(path));
}

// Receives the launcher body into a temporary file of its own, over as many
// attempts as it takes: a 206 that continues the same version appends, a
// 200 starts the file again. File errors are kept (they cannot cross the
// HTTP client's C call-backs) and end the transfer.
class LauncherFileSink : public HttpResponseSink {
 public:
  // options is held by reference and must outlive the sink.
  LauncherFileSink(const std::string& launcherPath, const DownloadOptions& options, long long maxBytes)
      : m_launcherPath(launcherPath), m_options(options), m_maxBytes(maxBytes) {}
  // A sink destroyed without a Commit removes its temporary file and frees any error that was not
  // taken.
  ~LauncherFileSink() override {
    Discard();
    if (m_error) m_error->Delete();
  }

  // Before each attempt.
  void StartAttempt() {
    // Only the per-attempt flags are reset; the kept bytes, the open file and the running hash
    // carry over so that a 206 can continue them.
    m_rangeMismatch = false;
    m_begun = false;
  }

  bool Begin(long, long long) override { return false; }  // the ranged form below is the one called
  bool Begin(long status, long long contentLength, const HttpRangeHeaders& headers) override {
    if (Cancelled()) return false;
    // A refused 206 is remembered as a range mismatch so that the retry decision can ask for the
    // whole body next time.
    BodyPlan plan = PlanForResponse(status, contentLength, headers, m_kept);
    if (plan == BodyPlan::refuse) {
      m_rangeMismatch = status == 206;
      return false;
    }
    try {
      if (!m_file) OpenTemporary();
      // A full body arriving after kept bytes starts over: the file is truncated and the hash
      // reset before any new data is written.
      if (plan == BodyPlan::fromZero && m_kept.bytes > 0) DropKept();
    } catch (CFileException* e) {
      m_error = e;
      return false;
    }
    m_kept = KeptOnceBegun(plan, contentLength, headers, m_kept);
    m_begun = true;
    // A declared total above the limit ends the transfer here; Body enforces the same limit on the
    // bytes actually received.
    if (m_kept.total > m_maxBytes) return false;
    Report([this](DownloadSnapshot& s) {
      s.phase = DownloadPhase::receiving;
      s.doneBytes = m_kept.bytes;
      s.totalBytes = m_kept.total;
    });
    return true;
  }

  bool Body(const char* data, size_t size) override {
    // The limit counts kept bytes plus this chunk: with 1000 kept, a limit of 1024 and a 100-byte
    // chunk, 1100 exceeds it and nothing is written.
    if (Cancelled() || m_kept.bytes + static_cast<long long>(size) > m_maxBytes) return false;
    try {
      m_file->Write(data, static_cast<UINT>(size));
    } catch (CFileException* e) {
      m_error = e;
      return false;
    }
    m_kept.bytes += static_cast<long long>(size);
    // The hash is fed in arrival order only when a pin is set; appended ranges continue the same
    // file, so the sum covers the whole body.
    if (!m_options.pin.empty()) m_sum.Add(data, size);
    Report([this](DownloadSnapshot& s) { s.doneBytes = m_kept.bytes; });
    return true;
  }

  bool KeepGoing() override { return !Cancelled(); }

  bool Cancelled() const { return m_options.cancel && m_options.cancel->load(); }
  bool HasError() const { return m_error != nullptr; }
  bool RangeMismatch() const { return m_rangeMismatch; }
  const KeptBody& Kept() const { return m_kept; }
  // Whether this attempt's answer was taken and the kept bytes are the
  // whole body it belongs to.
  bool Whole() const {
    // A total below zero means no declared length, so any non-empty taken body counts as whole;
    // with 600 of 1000 kept it is not whole.
    return m_begun && m_file && m_kept.bytes > 0 && (m_kept.total < 0 || m_kept.bytes == m_kept.total);
  }
  std::string Sha256Hex() const { return m_sum.Hex(); }

  template <typename Change>
  void Report(Change change) {
    if (m_options.progress) m_options.progress->Update(change);
  }

  // Forgets the kept bytes: the next attempt asks for everything.
  void DropKept() {
    m_kept = KeptBody{};
    if (!m_file) return;
    // Both the truncate and the seek must succeed, so the next write starts at offset 0 of an
    // empty file.
    if (ftruncate(m_file->Descriptor(), 0) != 0 || lseek(m_file->Descriptor(), 0, SEEK_SET) != 0)
      throw FileError(errno, m_tempPath);
    m_sum.Reset();
  }

  // Executable, durable, closed, then renamed over the launcher path.
  // Throws CFileException*.
  void Commit() {
    // Mode, flush and close all happen before the rename, so the launcher path only ever names a
    // complete executable file.
    if (fchmod(m_file->Descriptor(), 0755) != 0) throw FileError(errno, m_tempPath);
    m_file->Flush();
    m_file->Close();
    m_file.reset();
    if (rename(m_tempPath.c_str(), m_launcherPath.c_str()) != 0)
      throw FileError(errno, m_launcherPath);
    // Clearing the path keeps a later Discard from unlinking the file that now lies at the
    // launcher path.
    m_tempPath.clear();
  }

  // Closes and removes the temporary file, if any.
  void Discard() {
    if (m_file) m_file->Abort();
    m_file.reset();
    if (!m_tempPath.empty()) unlink(m_tempPath.c_str());
    m_tempPath.clear();
    m_kept = KeptBody{};
  }

  CFileException* TakeError() {
    CFileException* error = m_error;
    m_error = nullptr;
    return error;
  }

 private:
  // A fresh file beside the launcher, created exclusively so that nothing
  // else's file is ever written to.
  void OpenTemporary() {
    // The counter is shared by all sinks in the process and, together with the process id, varies
    // each candidate name; a name that already exists is skipped, for up to 101 tries, after which
    // the exception propagates.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
      std::string path = DownloadTemporaryPath(m_launcherPath, getpid(), ++counter);
      try {
        m_file = std::make_unique<CFile>(path.c_str(), CFile::modeCreate | CFile::modeCreateNew | CFile::modeWrite |
                                                           CFile::shareExclusive);
        m_tempPath = path;
        return;
      } catch (CFileException* e) {
        if (e->m_cause != CFileException::alreadyExists || attempt >= 100) throw;
        e->Delete();
      }
    }
  }

  std::string m_launcherPath;
  const DownloadOptions& m_options;
  long long m_maxBytes;
  std::string m_tempPath;
  std::unique_ptr<CFile> m_file;
  CFileException* m_error = nullptr;
  KeptBody m_kept;
  bool m_begun = false;  // this attempt's answer was taken
  bool m_rangeMismatch = false;
  Sha256 m_sum;
};

// Waits out the pause before a retry; false when cancelled meanwhile.
bool PauseBeforeRetry(int ms, const DownloadOptions& options) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Sleeping in 20 ms steps bounds how long a cancel waits during the pause.
  while (std::chrono::steady_clock::now() < until) {
    if (options.cancel && options.cancel->load()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A cancel that arrives right at the deadline still counts.
  return !(options.cancel && options.cancel->load());
}

uint64_t SteadyNowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

FetchResult FetchLauncher(const std::string& launcherPath, const std::string& url, const HttpLimits& limits,
                          const DownloadOptions& options) {
  FetchResult fetch;
  // Temporary files left by earlier downloads are removed before this one creates its own.
  RemoveLeftoverDownloads(launcherPath);
  LauncherFileSink sink(launcherPath, options, limits.maxBodyBytes);
  HttpRequestOptions request;
  request.extraCaFile = options.extraCaFile;
  for (int retry = 0;; ++retry) {
    if (retry > 0) {
      int pause = RetryPauseMs(retry, options.firstRetryPauseMs);
      sink.Report([&](DownloadSnapshot& s) {
        s.phase = DownloadPhase::retrying;
        s.retry = retry;
        // retryAtMs is a steady-clock deadline, so the view can count down to the next attempt.
        s.retryAtMs = SteadyNowMs() + static_cast<uint64_t>(pause);
      });
      if (!PauseBeforeRetry(pause, options)) break;
    }
    sink.StartAttempt();
    // With nothing kept, rangeFrom is 0 and the whole body is asked for.
    request.rangeFrom = sink.Kept().bytes;
    request.ifRange = sink.Kept().validator;
    HttpResult result = options.transfer ? options.transfer(url, limits, sink, request)
                                         : HttpGet(url, limits, sink, 256 * 1024, request);
    // A file error or a cancel ends the loop at once, without consulting the retry decision.
    if (sink.HasError() || sink.Cancelled()) break;
    // Success needs both a complete transfer and a whole kept body; a complete answer that still
    // leaves bytes missing falls through to the retry decision.
    if (result.outcome == HttpOutcome::complete && sink.Whole()) {
      if (!options.pin.empty()) {
        sink.Report([](DownloadSnapshot& s) { s.phase = DownloadPhase::verifying; });
        std::string sum = sink.Sha256Hex();
        // A pin mismatch gives up without a retry; the temporary file is discarded after the loop.
        if (sum != options.pin) {
          LogWarning(LogDomain::kLaunch, "the downloaded launcher's SHA-256 %s does not match the pin %s",
                     sum.c_str(), options.pin.c_str());
          break;
        }
      }
      try {
        sink.Commit();
        fetch.fetched = true;
        sink.Report([](DownloadSnapshot& s) { s.phase = DownloadPhase::finished; });
        return fetch;
      } catch (CFileException* e) {
        fetch.fileError = e;
        break;
      }
    }
    AttemptReport report;
    report.outcome = result.outcome;
    report.status = result.status;
    report.refused = result.refused;
    report.rangeMismatch = sink.RangeMismatch();
    report.kept = sink.Kept();
    NextStep step = NextStepAfter(report, retry);
    if (step == NextStep::giveUp) break;
    // A restart drops the kept bytes so that the next attempt asks from zero; a plain retry keeps
    // them so that it can continue.
    if (step == NextStep::restart) {
      try {
        sink.DropKept();
      } catch (CFileException* e) {
        fetch.fileError = e;
        break;
      }
    }
  }
  // An error stored by Begin or Body is taken only when no later error was recorded, so the caller
  // owns at most one.
  if (!fetch.fileError) fetch.fileError = sink.TakeError();
  sink.Discard();
  sink.Report([](DownloadSnapshot& s) { s.phase = DownloadPhase::failed; });
  return fetch;
}

void ReportFetchError(CFileException* error) {
  if (!error) return;
  // The error is shown and then freed; the caller must not use it afterwards.
  error->ReportError(MB_OK, 0);
  error->Delete();
}

bool DownloadLauncher(const std::string& launcherPath, const std::string& url, const HttpLimits& limits,
                      const DownloadOptions& options) {
  FetchResult fetch = FetchLauncher(launcherPath, url, limits, options);
  ReportFetchError(fetch.fileError);
  return fetch.fetched;
}
