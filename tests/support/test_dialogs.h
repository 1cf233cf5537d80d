// Small dialogs registered under the executable's module for the tests.
#pragma once

#include "framework/core/app.h"
#include "framework/windows/dialog_template.h"
#include "framework/headless/headless_backend.h"
#include "framework/core/resources.h"
#include "framework/core/runtime.h"
#include "framework/windows/window.h"

constexpr UINT kTestDialog = 9001;  // pop-up with an OK button (id 1) and a push button (kTestDialogOther)
constexpr int kTestDialogOther = 50;

inline void RegisterTestDialogs() {
  static const DialogItemTemplate items[] = {
      {IDOK, L"Button", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 40, 14, nullptr, 0},
      {kTestDialogOther, L"Button", L"Other", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 60, 10, 40, 14, nullptr, 0},
  };
  static const DialogTemplate dialog{WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 120, 60, L"Test", L"MS Shell Dlg", 9, 400,
                                     0, items, 2};
  RegisterResource(AfxGetInstanceHandle(), RT_DIALOG, kTestDialog, &dialog, sizeof dialog);
}

// The test dialog, counting the clicks its second button reports.
class ClickCountingDialog : public CDialog {
 public:
  ClickCountingDialog() : CDialog(kTestDialog) {}
  int clicks = 0;

 protected:
  void OnOther() { ++clicks; }
  DECLARE_MESSAGE_MAP()
};

// Makes a window layered the way the shell's windows are made so.
inline void MakeLayered(HWND window) {
  SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_LAYERED));
}
