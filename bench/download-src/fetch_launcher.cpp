// Fetches a launcher with the shell's own download code, the way the shell
// runs it (on its own thread, the GUI loop refreshing the progress display
// five times a second), and prints how long it took and the process's peak
// memory:
//   download-bench URL TARGET  ->  "seconds <s> peak_kib <k>"
#include <stdio.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "framework/headless/headless_backend.h"
#include "launch/download_watch.h"
#include "launch/launcher_download.h"
#include "framework/core/text.h"

namespace {

// Takes every refresh the shell's panel would draw.
class CountingView : public DownloadView {
 public:
  void BeginDownload() override {}
  void ShowDownload(const DownloadDisplay& display) override {
    m_last = display;
    ++m_shown;
  }
  void EndDownload() override {}
  int Shown() const { return m_shown; }

 private:
  DownloadDisplay m_last;
  int m_shown = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: download-bench URL TARGET\n");
    return 2;
  }
  HeadlessBackend* backend = HeadlessBackend::Install();  // a file error would show a box: answered at once
  // The loop waits in real time, as the desktop's would, until the next
  // refresh of the display.
  backend->SetIdleHandler([backend] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    backend->AdvanceTime(20);
  });
  CountingView view;
  const std::string url = argv[1], target = argv[2];
  auto start = std::chrono::steady_clock::now();
  DownloadJob job = [&](DownloadProgress& progress, const std::atomic<bool>& cancel) {
    DownloadOptions options;
    options.progress = &progress;
    options.cancel = &cancel;
    return FetchLauncher(target, url, HttpLimits{}, options);
  };
  bool fetched = RunWatchedDownload(job, &view, L"tavrek_launch.exe");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  if (!fetched) {
    fprintf(stderr, "download-bench: the download failed\n");
    return 1;
  }
  if (view.Shown() == 0) fprintf(stderr, "download-bench: the progress display was never refreshed\n");
  printf("seconds %.4f peak_kib %ld\n", seconds, usage.ru_maxrss);
  return 0;
}
