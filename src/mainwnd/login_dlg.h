// The main window: a borderless dialog whose look and outline are its
// background picture's, with the login panel laid exactly over it. The
// two windows move as one; m_bMainLeads says which of them leads.
#pragma once

#include "framework/windows/window.h"
#include "images/layered_background.h"
#include "panel/panel_owner.h"
#include "res/resource.h"

class CLoginActiveDlg;

class CLoginDlg : public CDialogEx, public PanelOwner {
 public:
  CLoginDlg();
  ~CLoginDlg() override;

  // Starts, on threads of their own, what the first showing needs most:
  // the background's decoding at the display's scale and the measurement
  // of the main window's and the panel's fonts. Both then overlap the
  // theme's loading and the windows' making.
  static void PrepareAhead();

  HICON m_hIcon;
  BOOL m_bMainLeads;
  CLoginActiveDlg* m_pLoginActiveDlg;
  CLayeredBackground m_background;

  enum { IDD = IDD_LOGIN_DIALOG };

  CWnd& OwnerWindow() override { return *this; }
  BOOL& MainLeads() override { return m_bMainLeads; }

 protected:
  static void PrefetchBackground();
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  void OnPaint();
  HCURSOR OnQueryDragIcon();
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  LRESULT OnNcHitTest(CPoint point);
  void OnMove(int x, int y);
  void OnShowWindow(BOOL bShow, UINT nStatus);
  void OnClose();

  DECLARE_EVENTSINK_MAP()
  DECLARE_MESSAGE_MAP()
};
