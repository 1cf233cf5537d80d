/*
 * Checks how a modal dialog run ends, and what a quit request does to later runs. The HeadlessTest
 * fixture provides `backend`, and each handler passed to SetIdleHandler runs while DoModal's loop
 * waits, so clicks, keys and EndDialog calls happen inside the run. DoModal's return value is the
 * result of whatever closed the dialog. A quit request makes the run return -1 and stays pending,
 * and AfxWinMain returns its code.
 */
#include <gtest/gtest.h>

#include "framework/windows/message_box.h"
#include "headless_test.h"

namespace {

using ModalRun = HeadlessTest;

TEST_F(ModalRun, EndsWithTheResultOfWhatClosedIt) {
  struct Case {
    const char* name;
    // `close` runs from the idle handler, inside DoModal's loop.
    std::function<void(HeadlessBackend*, CDialog&)> close;
    INT_PTR expected;
  };
  const Case cases[] = {
      {"EndDialog", [](HeadlessBackend*, CDialog& d) { d.EndDialog(7); }, 7},
      {"WM_CLOSE", [](HeadlessBackend*, CDialog& d) { d.SendMessage(WM_CLOSE); }, IDCANCEL},
      {"Escape", [](HeadlessBackend* b, CDialog&) { b->Key(VK_ESCAPE); }, IDCANCEL},
      {"Alt+F4", [](HeadlessBackend* b, CDialog&) { b->Key(VK_F4, true); }, IDCANCEL},
      {"Enter", [](HeadlessBackend* b, CDialog&) { b->Key(VK_RETURN); }, IDOK},
      {"OK button", [](HeadlessBackend* b, CDialog& d) {
         CRect r;
         d.GetDlgItem(IDOK)->GetWindowRect(&r);
         b->Click(r.left + 2, r.top + 2);
       }, IDOK},
  };
  for (const Case& c : cases) {
    CDialog dialog(kTestDialog);
    backend->SetIdleHandler([&] { c.close(backend, dialog); });
    EXPECT_EQ(dialog.DoModal(), c.expected) << c.name;
    // Once DoModal returns, the dialog's window is gone and m_hWnd is null.
    EXPECT_EQ(dialog.m_hWnd, nullptr) << c.name;
  }
}

TEST_F(ModalRun, ButtonNotifiesOnlyWhenReleasedInside) {
  ClickCountingDialog dialog;
  int step = 0;
  backend->SetIdleHandler([&] {
    CRect r;
    dialog.GetDlgItem(kTestDialogOther)->GetWindowRect(&r);
    // `step` advances once per idle call: a click inside counts, a press dragged out and released
    // outside must not, and then the dialog ends.
    switch (step++) {
      case 0: backend->Click(r.left + 3, r.top + 3); break;              // click
      case 1: backend->Drag(r.left + 3, r.top + 3, r.right + 40, r.top + 3); break;  // released outside
      default: dialog.EndDialog(IDOK);
    }
  });
  dialog.DoModal();
  EXPECT_EQ(dialog.clicks, 1);
}

TEST_F(ModalRun, QuitRequestEndsTheRunWithMinusOneAndStaysPending) {
  CDialog dialog(kTestDialog);
  backend->SetIdleHandler([] { PostQuitMessage(16); });
  // Once the quit request ends the run, it remains pending with its exit code.
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_TRUE(QuitPending());
  EXPECT_EQ(QuitExitCode(), 16);
  // A box shown now must not wait for anybody.
  backend->SetMessageBoxAnswer([](const HeadlessBackend::MessageBoxRecord&) -> int {
    ADD_FAILURE() << "a message box waited during a quit";
    return IDOK;
  });
  // During a pending quit, the box returns IDOK at once without asking the backend, so no box is
  // recorded.
  EXPECT_EQ(MessageBoxW(nullptr, L"text", L"caption", MB_OK), IDOK);
  EXPECT_TRUE(backend->MessageBoxes().empty());
  // Another modal run does not even start.
  CDialog second(kTestDialog);
  EXPECT_EQ(second.DoModal(), -1);
}

TEST_F(ModalRun, MissingTemplateFailsWithMinusOne) {
  // No template 4242 exists, so the run fails with -1 and posts no quit request.
  CDialog dialog(4242);
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_FALSE(QuitPending());
}

class QuittingApp : public CWinApp {
 public:
  explicit QuittingApp(int code) : m_code(code) {}
  BOOL InitInstance() override {
    ++runs;
    if (m_code) PostQuitMessage(m_code);
    // Returning FALSE makes AfxWinMain return without a message loop; its exit status is then the
    // pending quit code, or 0.
    return FALSE;
  }
  int runs = 0;

 private:
  int m_code;
};

TEST_F(ModalRun, ExitStatusIsTheQuitCodeElseZero) {
  {
    QuittingApp app(16);
    EXPECT_EQ(AfxWinMain(), 16);
    EXPECT_EQ(app.runs, 1);
  }
  // Clears the quit code of 16 left by the first block, which the second run would otherwise
  // return.
  ClearQuitRequest();
  {
    QuittingApp app(0);
    EXPECT_EQ(AfxWinMain(), 0);
  }
}

}  // namespace
