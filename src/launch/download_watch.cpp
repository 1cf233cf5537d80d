#include "launch/download_watch.h"

#include <chrono>
#include <thread>

#include "framework/windows/backend.h"
#include "framework/system/file.h"
#include "framework/core/runtime.h"

namespace {

DownloadView* g_view = nullptr;
constexpr int kRefreshMs = 200;

}  // namespace

void SetDownloadView(DownloadView* view) { g_view = view; }
DownloadView* CurrentDownloadView() { return g_view; }

bool RunWatchedDownload(const DownloadJob& job, DownloadView* view, const std::wstring& fileName) {
  DownloadProgress progress;
  std::atomic<bool> cancel{false};
  std::atomic<bool> over{false};
  FetchResult result;
  std::thread worker([&] {
    result = job(progress, cancel);
    over = true;
    if (Backend* backend = CurrentBackend()) backend->Wake();  // the loop may be waiting for input
  });

  // Rate and retry times are on the download thread's clock, real time.
  RateMeter meter;
  auto show = [&] {
    if (!view) return;
    uint64_t now = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
    DownloadSnapshot snapshot = progress.Get();
    meter.Sample(now, snapshot.doneBytes);
    view->ShowDownload(DescribeDownload(snapshot, meter.BytesPerSecond(), now, fileName));
  };
  // The refresh also bounds the loop's waits, so the end of the download
  // is seen even where the wake-up from its thread cannot reach the loop.
  TimerId timer = 0;
  std::function<void()> tick = [&] {
    show();
    timer = StartTimer(kRefreshMs, tick);
  };
  if (view) view->BeginDownload();
  tick();
  bool finished = RunMessageLoop([&] { return over.load(); });
  if (!finished) cancel = true;
  worker.join();
  if (timer) CancelTimer(timer);
  if (view) {
    if (finished) show();
    view->EndDownload();
  }
  if (QuitPending()) {
    if (result.fileError) result.fileError->Delete();
    return false;
  }
  ReportFetchError(result.fileError);
  return result.fetched;
}
