/*
 * Runs the application's startup under the headless backend for each test and drives it from the
 * idle handler. SetUp installs the backend, makes the browser factory create a ScriptedBrowser
 * kept in browser, and moves into a fresh temporary folder; TearDown moves out before that folder
 * is removed. RunShell's idle handler runs the test's steps on its first call and feeds queued
 * nestedTurns to any loops those steps start. Once the steps return, it posts a quit with 16.
 */
#include "shell_fixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "framework/automation/occ.h"
#include "framework/core/runtime.h"
#include "panel/web_browser2.h"
#include "res/app_resources.h"

void ShellTest::SetUp() {
  backend = HeadlessBackend::Install(1920, 1080);
  ClearQuitRequest();
  RegisterApplicationResources();
  AfxRegisterControlFactory(CWebBrowser2::GetClsid(), [this](IUnknown* clientSite, HWND) {
    browser = new ScriptedBrowser(clientSite);
    return HostBrowserControl(browser);
  });
  m_workFolder = std::make_unique<TempDir>();
  workDir = m_workFolder->Path();
  chdir(workDir.c_str());
}

void ShellTest::TearDown() {
  ClearQuitRequest();
  // Moves out of the folder before it is removed, so the process never stays in a deleted
  // directory.
  chdir("/");
  m_workFolder.reset();
}

int ShellTest::RunShell(const std::function<void()>& whileRunning) {
  bool started = false;
  bool stepsDone = false;
  backend->SetIdleHandler([&] {
    if (!started) {
      started = true;
      browser->DeliverPending();
      backend->Pump();
      whileRunning();
      stepsDone = true;
      return;
    }
    // A loop inside a step (a launcher download runs one) does the test's
    // turns, then waits for its own work; the run ends only after the steps.
    if (!stepsDone) {
      if (nestedTurns.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
      }
      std::function<void()> turn = std::move(nestedTurns.front());
      nestedTurns.pop_front();
      turn();
      return;
    }
    // Exit code 16 is used only when no step has already posted a quit of its own.
    if (!QuitPending()) PostQuitMessage(16);
  });
  BOOL result = theApp.InitInstance();
  EXPECT_EQ(result, FALSE);
  backend->SetIdleHandler(nullptr);
  EXPECT_TRUE(nestedTurns.empty()) << nestedTurns.size() << " turns were never taken";
  nestedTurns.clear();
  int status = theApp.ExitInstance();
  browser = nullptr;
  return status;
}

CLoginDlg* ShellTest::MainDialog() const { return static_cast<CLoginDlg*>(theApp.m_pMainWnd); }

CLoginActiveDlg* ShellTest::Panel() const { return MainDialog()->m_pLoginActiveDlg; }

CRect ShellTest::MainRect() const {
  CRect r;
  MainDialog()->GetWindowRect(&r);
  return r;
}

CRect ShellTest::PanelRect() const {
  CRect r;
  Panel()->GetWindowRect(&r);
  return r;
}
