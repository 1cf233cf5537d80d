// The launcher download in the running shell, with the transfer driven by
// the test: the panel's close and minimise buttons are clicked where a
// player clicks them, and the confirmation is answered on its own buttons.
#include <sys/stat.h>

#include "framework/core/runtime.h"
#include "framework/windows/window_query.h"
#include "launch_test_support.h"
#include "launch/launcher.h"
#include "res/resource.h"
#include "scripted_transfer.h"
#include "shell_fixture.h"

namespace {

constexpr int kConfirmButton = IDC_BTN_OK;
// Points on the confirmation's visible button frames, in its pixels.
const CPoint kConfirmAt{60, 80};
const CPoint kCancelAt{150, 80};

CPoint Middle(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

class ShellDownloadTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    appDir = workDir + "/app";
    mkdir(appDir.c_str(), 0755);
    record = workDir + "/record.json";
    setenv("QUORIN_TEST_LAUNCHER_RECORD", record.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QUORIN_TEST_LAUNCHER_RECORD");
    ShellTest::TearDown();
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
    if (transfer.SendUpTo(FirstPart())) return true;
    ADD_FAILURE() << "the transfer did not take its first part";
    PostQuitMessage(99);
    return false;
  }

  // About half the launcher: it has begun and is far from done.
  size_t FirstPart() const { return transfer.Size() / 2; }
  std::string Launcher() const { return appDir + "/tavrek_launch.exe"; }

  std::string appDir;
  std::string record;  // where the started test launcher writes what it got
  ScriptedTransfer transfer{ReadFileBytes(TestLauncherProgram())};
  bool confirmationShown = false;
};

TEST_F(ShellDownloadTest, CloseAsksAndCancellingLetsTheDownloadFinish) {
  int status = RunShell([&] {
    nestedTurns.push_back([&] {
      if (!FirstPartArrives()) return;
      backend->AdvanceTime(250);  // the display's refresh
      EXPECT_TRUE(Panel()->m_wndDownload.IsWindowVisible());
      EXPECT_NEAR(Panel()->m_wndDownload.Display().fraction, double(FirstPart()) / transfer.Size(), 1e-6);
      ClickOn(Panel()->m_btnClose);  // the confirmation's loop takes the next turn
      EXPECT_TRUE(confirmationShown);
      EXPECT_FALSE(QuitPending());
      EXPECT_FALSE(MainDialog()->IsWindowEnabled()) << "other input still waits";
      EXPECT_TRUE(transfer.SendUpTo(FirstPart() + 1)) << "the download goes on";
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
  EXPECT_EQ(DirectoryEntries(appDir), std::vector<std::string>{"tavrek_launch.exe"});
  EXPECT_TRUE(ReadFileBytes(Launcher()) == ReadFileBytes(TestLauncherProgram()));
  EXPECT_EQ(FileMode(Launcher()), 0755u);
  Json::Value started = WaitForLauncherRecord(record);
  ASSERT_TRUE(started.isObject()) << "the launcher was not started";
  EXPECT_EQ(started["argv"][0].asString(), Launcher());
}

TEST_F(ShellDownloadTest, ConfirmedCloseStopsTheDownloadLeavesNothingAndQuitsWith16) {
  int status = RunShell([&] {
    nestedTurns.push_back([&] {
      if (!FirstPartArrives()) return;
      std::vector<std::string> during = DirectoryEntries(appDir);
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
  EXPECT_EQ(transfer.Delivered(), FirstPart());
  EXPECT_EQ(transfer.Calls(), 1) << "no retry after the close";
  EXPECT_TRUE(DirectoryEntries(appDir).empty()) << "neither the launcher nor a temporary file";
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
  EXPECT_TRUE(WaitForLauncherRecord(record).isObject()) << "the launcher was not started";
}

}  // namespace
