// The launcher download in the running shell, with the transfer driven by
// the test: the panel's close and minimise buttons are clicked where a
// player clicks them, and the confirmation is answered on its own buttons.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "framework/runtime.h"
#include "framework/window_query.h"
#include "launch/launcher.h"
#include "scripted_transfer.h"
#include "shell_fixture.h"

namespace {

constexpr size_t kFirstPart = 100 * 1024;
constexpr int kConfirmButton = 1008;
// Points on the confirmation's visible button frames, in its pixels.
const CPoint kConfirmAt{60, 80};
const CPoint kCancelAt{150, 80};

// A launcher that leaves a mark in its working directory, padded to a size
// that takes a few pieces to arrive.
std::string LauncherBody() {
  std::string body = "#!/bin/sh\n: > started\nexit 0\n";
  body.resize(256 * 1024, '#');
  return body;
}

CPoint Middle(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Waits (bounded) for a file the started launcher writes.
bool AppearsSoon(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class ShellDownloadTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    appDir = workDir + "/app";
    mkdir(appDir.c_str(), 0755);
  }

  LaunchSettings Settings() {
    LaunchSettings settings;
    settings.appDirectory = appDir;
    settings.downloadUrl = "http://127.0.0.1:1/tavrek_launch.exe";
    settings.transfer = transfer.Transfer();
    return settings;
  }

  // A click on the middle of a button's picture (the window may be taller
  // than one frame), through the screen.
  void ClickOn(CPngButton& button) {
    CRect r;
    button.GetWindowRect(&r);
    backend->Click(Middle(r).x, r.top + button.m_nFrameHeight / 2);
  }

  // A turn of the confirmation's loop: clicks one of its buttons. Without
  // the box there is nothing the test could go on with, so it ends the run.
  std::function<void()> AnswerConfirmation(CPoint at) {
    return [this, at] {
      std::vector<HWND> stack = TopLevelWindowsBottomUp();
      HWND box = stack.empty() ? nullptr : stack.back();
      if (!box || box == MainDialog()->m_hWnd || box == Panel()->m_hWnd || !::GetDlgItem(box, kConfirmButton)) {
        ADD_FAILURE() << "the confirmation is not open";
        PostQuitMessage(99);
        return;
      }
      confirmationShown = true;
      RECT r;
      ::GetWindowRect(box, &r);
      backend->Click(r.left + at.x, r.top + at.y);
    };
  }

  // Lets the first part arrive; ends the run when it does not.
  bool FirstPartArrives() {
    if (transfer.SendUpTo(kFirstPart)) return true;
    ADD_FAILURE() << "the transfer did not take its first part";
    PostQuitMessage(99);
    return false;
  }

  std::string appDir;
  ScriptedTransfer transfer{LauncherBody()};
  bool confirmationShown = false;
};

TEST_F(ShellDownloadTest, CloseAsksAndCancellingLetsTheDownloadFinish) {
  int status = RunShell([&] {
    nestedTurns.push_back([&] {
      if (!FirstPartArrives()) return;
      backend->AdvanceTime(250);  // the display's refresh
      EXPECT_TRUE(Panel()->m_wndDownload.IsWindowVisible());
      EXPECT_NEAR(Panel()->m_wndDownload.Display().fraction, double(kFirstPart) / transfer.Size(), 1e-6);
      ClickOn(Panel()->m_btnClose);  // the confirmation's loop takes the next turn
      EXPECT_TRUE(confirmationShown);
      EXPECT_FALSE(QuitPending());
      EXPECT_FALSE(MainDialog()->IsWindowEnabled()) << "other input still waits";
      EXPECT_TRUE(transfer.SendUpTo(kFirstPart + 1)) << "the download goes on";
      transfer.SendAll();
    });
    nestedTurns.push_back(AnswerConfirmation(kCancelAt));
    StartGameWith("", Settings());
    EXPECT_FALSE(Panel()->m_wndDownload.IsWindowVisible());
    EXPECT_TRUE(MainDialog()->IsWindowEnabled());
  });
  EXPECT_EQ(status, 16);
  EXPECT_EQ(transfer.Calls(), 1);
  EXPECT_EQ(transfer.LastOutcome(), HttpOutcome::complete);
  EXPECT_EQ(Entries(appDir), std::vector<std::string>{"tavrek_launch.exe"});
  EXPECT_TRUE(ReadAll(appDir + "/tavrek_launch.exe") == LauncherBody());
  EXPECT_TRUE(AppearsSoon(workDir + "/started")) << "the launcher was started";
}

TEST_F(ShellDownloadTest, ConfirmedCloseStopsTheDownloadLeavesNothingAndQuitsWith16) {
  int status = RunShell([&] {
    nestedTurns.push_back([&] {
      if (!FirstPartArrives()) return;
      std::vector<std::string> during = Entries(appDir);
      EXPECT_EQ(during.size(), 1u);
      EXPECT_EQ(during.empty() ? "" : during[0].substr(0, 27), "tavrek_launch.exe.download-") << "a temporary file";
      ClickOn(Panel()->m_btnClose);
      EXPECT_TRUE(confirmationShown);
      EXPECT_EQ(QuitExitCode(), 16);
      // The rest is never let go: the download must end without it.
    });
    nestedTurns.push_back(AnswerConfirmation(kConfirmAt));
    StartGameWith("", Settings());
  });
  EXPECT_EQ(status, 16);
  EXPECT_EQ(transfer.LastOutcome(), HttpOutcome::stoppedBySink);
  EXPECT_EQ(transfer.Delivered(), kFirstPart);
  EXPECT_EQ(transfer.Calls(), 1) << "no retry after the close";
  EXPECT_TRUE(Entries(appDir).empty()) << "neither the launcher nor a temporary file";
}

TEST_F(ShellDownloadTest, MinimiseWorksDuringTheDownloadWhileOtherInputWaits) {
  RunShell([&] {
    nestedTurns.push_back([&] {
      if (!FirstPartArrives()) return;
      CRect main = MainRect(), panel = PanelRect();
      // A drag on the progress box or on the main window's picture, and
      // the dialog keys, change nothing.
      CRect box;
      Panel()->m_wndDownload.GetWindowRect(&box);
      backend->Drag(Middle(box).x, Middle(box).y, Middle(box).x + 60, Middle(box).y + 40);
      backend->Drag(main.left + 300, main.top + 400, main.left + 360, main.top + 440);
      backend->Key(VK_RETURN);
      backend->Key(VK_ESCAPE);
      backend->Pump();
      EXPECT_EQ(MainRect(), main);
      EXPECT_EQ(PanelRect(), panel);
      EXPECT_FALSE(QuitPending());

      ClickOn(Panel()->m_btnMin);
      EXPECT_TRUE(MainDialog()->IsIconic());
      EXPECT_FALSE(Panel()->IsWindowVisible());
      MainDialog()->ShowWindow(SW_RESTORE);
      transfer.SendAll();
    });
    StartGameWith("", Settings());
  });
  EXPECT_EQ(transfer.LastOutcome(), HttpOutcome::complete);
  EXPECT_TRUE(AppearsSoon(workDir + "/started"));
}

}  // namespace
