// The small modal box that asks whether to close the game: a 256 × 110
// pixel picture with a white title and question and two sprite buttons.
// DoModal answers IDOK for confirm, IDCANCEL for cancel, Escape, Alt+F4
// and WM_CLOSE, and -1 when the box cannot be created.
#pragma once

#include "controls/png_button.h"
#include "framework/core/app_services.h"
#include "framework/drawing/gdi.h"
#include "framework/windows/window.h"
#include "res/resource.h"

class CConfirmDlg : public CDialogEx {
 public:
  enum { IDD = IDD_CONFIRM };

  CConfirmDlg();
  ~CConfirmDlg() override;

  static const CRuntimeClass classInfo;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  void OnBnClickedOk();
  void OnBnClickedCancel();
  void OnPaint();
  void OnClose();
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

  // Role, name and texts a screen reader reads the box by.
  void DescribeToScreenReaders();

  CPngButton m_btnOK;      // IDC_BTN_OK, strip IDB_CONFIRM_OK
  CPngButton m_btnCancel;  // IDC_BTN_CANCEL, strip IDB_CONFIRM_CANCEL
  CBitmap m_bmpBack;       // IDB_CONFIRM_BACK
  CStatic m_stTitle;       // IDC_CONFIRM_TITLE
  CStatic m_stText;        // IDC_CONFIRM_TEXT
  CFont m_fontTitle;       // the title's 12-point Arial, alive as long as the box
};
