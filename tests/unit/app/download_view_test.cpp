// The launcher download inside the running shell, with a scripted transfer:
// the panel shows it, the main window takes no input meanwhile, the close
// button still asks, cancel lets the transfer go on, confirm stops it and
// quits with 16.
#include <atomic>
#include <chrono>
#include <thread>

#include "framework/runtime.h"
#include "framework/window_query.h"
#include "launch/download_watch.h"
#include "shell_fixture.h"

namespace {

constexpr UINT kConfirmId = 1008;
constexpr UINT kCancelId = 1009;

void ClickCentreOf(HeadlessBackend* backend, HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  backend->Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The confirmation box, once it is the topmost window.
HWND ConfirmBox() {
  std::vector<HWND> tops = TopLevelWindowsBottomUp();
  HWND top = tops.empty() ? nullptr : tops.back();
  return top && GetDlgItem(top, kConfirmId) ? top : nullptr;
}

TEST_F(ShellTest, CloseDuringADownloadAsksAndConfirmStopsIt) {
  std::atomic<bool> cancelSeen{false};
  std::atomic<int> step{0};
  bool fetched = true;
  std::vector<DownloadDisplay> shown;
  int status = RunShell([&] {
    CLoginActiveDlg* panel = Panel();
    ASSERT_EQ(CurrentDownloadView(), panel);
    // Half of a known size, then waits for the player.
    DownloadJob job = [&](DownloadProgress& progress, const std::atomic<bool>& cancel) {
      progress.Update([](DownloadSnapshot& s) {
        s.phase = DownloadPhase::receiving;
        s.doneBytes = 512 * 1024;
        s.totalBytes = 1024 * 1024;
      });
      while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      cancelSeen = true;
      return FetchResult{};
    };
    backend->SetIdleHandler([&] {
      switch (step.load()) {
        case 0:  // the download shows; only the buttons take input
          if (!panel->m_wndDownload.IsWindowVisible()) return;
          if (panel->m_wndDownload.Display().fraction != 0.5) {
            backend->AdvanceTime(250);  // to the display's next refresh
            return;
          }
          shown.push_back(panel->m_wndDownload.Display());
          EXPECT_FALSE(MainDialog()->IsWindowEnabled());
          ClickCentreOf(backend, panel->m_btnClose.m_hWnd);
          step = 1;
          return;
        case 1:
          if (!ConfirmBox()) return;
          ClickCentreOf(backend, GetDlgItem(ConfirmBox(), kCancelId));
          step = 2;
          return;
        case 2:  // cancelled: still downloading
          if (ConfirmBox()) return;
          EXPECT_FALSE(cancelSeen.load());
          EXPECT_FALSE(QuitPending());
          ClickCentreOf(backend, panel->m_btnClose.m_hWnd);
          step = 3;
          return;
        case 3:
          if (!ConfirmBox()) return;
          ClickCentreOf(backend, GetDlgItem(ConfirmBox(), kConfirmId));
          step = 4;
          return;
        default:
          return;
      }
    });
    fetched = RunWatchedDownload(job, panel, L"tavrek_launch.exe");
  });
  EXPECT_EQ(step.load(), 4);
  EXPECT_FALSE(fetched);
  EXPECT_TRUE(cancelSeen.load());
  EXPECT_EQ(status, 16);
  ASSERT_FALSE(shown.empty());
  EXPECT_DOUBLE_EQ(shown.back().fraction, 0.5);
  EXPECT_EQ(shown.back().amount, L"已下载 512 KB / 1.0 MB");
  EXPECT_TRUE(backend->MessageBoxes().empty());
}

}  // namespace
