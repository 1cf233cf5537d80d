// Dialogs made from templates, modal or modeless.
#pragma once

#include <functional>

#include "framework/windows/cwnd.h"

class CDialog : public CWnd {
 public:
  CDialog();
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  // Runs the dialog modally: answers the EndDialog result, or -1 when the
  // dialog could not be created or a quit request ended the run (the
  // request then stays pending).
  virtual INT_PTR DoModal();
  // Creates a modeless dialog from a template.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange*) {}

  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;

  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  LRESULT HandleInitDialog(WPARAM, LPARAM);
  BOOL CreateFromTemplate(UINT templateId, CWnd* parent, CWnd* owner);

 private:
  bool m_modal = false;
  bool m_ended = false;
  int m_nModalResult = -1;
};

class CDialogEx : public CDialog {
 public:
  CDialogEx() = default;
  explicit CDialogEx(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}
};

// Ids of dialog items that name ActiveX controls by CLSID are created
// through this hook (the control container); without one they are skipped.
struct DialogItemTemplate;
using ControlContainerHook = std::function<BOOL(CWnd* dialog, const DialogItemTemplate& item, const RECT& rect)>;
void SetControlContainerHook(ControlContainerHook hook);
