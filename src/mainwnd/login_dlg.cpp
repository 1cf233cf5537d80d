/*
 * Runs the main window: a captionless dialog sized to its background picture, drawn as a layered
 * window, with the login panel created over the same screen rectangle. Each window's OnMove drags
 * the other, but only while it leads, and the window that last got a hit test decides that through
 * m_bMainLeads, so a move is never echoed back.
 */
#include "login_dlg.h"

#include "framework/core/app.h"
#include "framework/core/resources.h"
#include "framework/windows/dialog_template.h"
#include "launch/app_state.h"
#include "launch/imp_idispatch.h"
#include "panel/login_active_dlg.h"

CLoginDlg::CLoginDlg() : CDialogEx(IDD, nullptr), m_bMainLeads(0), m_pLoginActiveDlg(nullptr) {
  // Unless it was started ahead already (then this finds it pending).
  PrefetchBackground();
  m_hIcon = LoadIconW(AfxFindResourceHandle(MAKEINTRESOURCEW(IDR_MAINFRAME), RT_GROUP_ICON), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

CLoginDlg::~CLoginDlg() = default;

// The background is the largest picture to decode; it decodes while the
// theme loads and the windows and the panel are made.
void CLoginDlg::PrefetchBackground() { PrefetchPngResource(AfxGetResourceHandle(), IDB_BACKGROUND); }

void CLoginDlg::PrepareAhead() {
  PrefetchBackground();
  MeasureDialogFontAhead(IDD);
  MeasureDialogFontAhead(IDD_LOGIN_ACTIVE);
}

void CLoginDlg::DoDataExchange(CDataExchange* pDX) { CDialogEx::DoDataExchange(pDX); }

BOOL CLoginDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  SetWindowTextW(L"Quorin");
  m_background.m_hLayeredWnd = m_hWnd;
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

  // Without memory for the panel the main window still opens alone; when the panel exists, the
  // script bridge is given the same pointer.
  m_pLoginActiveDlg = new (std::nothrow) CLoginActiveDlg(this);
  if (m_pLoginActiveDlg) {
    m_pLoginActiveDlg->Create(IDD_LOGIN_ACTIVE, this);
    m_pLoginActiveDlg->ShowWindow(SW_SHOWNORMAL);
    if (CImpIDispatch* bridge = CurrentScriptBridge()) bridge->m_pLoginActiveDlg = m_pLoginActiveDlg;
  }

  ModifyStyle(WS_CAPTION, 0, 0);
  // Without the background picture the window keeps its template size and no layered update is
  // made.
  if (!m_background.m_png.Load(IDB_BACKGROUND, AfxGetResourceHandle())) return TRUE;

  int w = static_cast<int>(m_background.m_png.GetWidth());
  int h = static_cast<int>(m_background.m_png.GetHeight());
  // Sized first and centred next, so the rectangle read below is the final one the panel copies.
  MoveWindow(0, 0, w, h, TRUE);
  CenterWindow();
  if (m_pLoginActiveDlg && m_pLoginActiveDlg->m_hWnd) {
    CRect rc;
    GetWindowRect(&rc);
    m_pLoginActiveDlg->MoveWindow(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
  }
  m_background.UpdateLayered();
  return TRUE;
}

int CLoginDlg::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  return 0;
}

LRESULT CLoginDlg::OnNcHitTest(CPoint) {
  // A hit test on this window makes it the leader, so its moves carry the panel and the panel's
  // resulting moves are ignored.
  m_bMainLeads = 1;
  LRESULT hit = Default();
  // A press anywhere in the client area counts as the caption, so the picture itself drags the
  // window.
  return hit == HTCLIENT ? HTCAPTION : hit;
}

void CLoginDlg::OnMove(int, int) {
  if (!IsWindow(m_hWnd) || !m_bMainLeads || !m_pLoginActiveDlg || !m_pLoginActiveDlg->m_hWnd) return;
  CRect main, panel;
  GetWindowRect(&main);
  m_pLoginActiveDlg->GetWindowRect(&panel);
  // The panel keeps its own size and only takes the main window's top-left corner.
  m_pLoginActiveDlg->MoveWindow(main.left, main.top, panel.Width(), panel.Height(), TRUE);
}

void CLoginDlg::OnShowWindow(BOOL bShow, UINT) {
  Default();
  if (m_pLoginActiveDlg && m_pLoginActiveDlg->m_hWnd) m_pLoginActiveDlg->ShowWindow(bShow ? SW_SHOWNORMAL : SW_HIDE);
}

// Closing ends the dialog with IDOK; Enter and Escape do nothing because OnOK and OnCancel are
// empty.
void CLoginDlg::OnClose() { EndDialog(IDOK); }

void CLoginDlg::OnPaint() {
  if (!IsIconic()) return;  // the layered picture is the content
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  int cx = GetSystemMetrics(SM_CXICON);
  int cy = GetSystemMetrics(SM_CYICON);
  CRect rect;
  GetClientRect(&rect);
  // Centres the icon: with a client width of 100 and a 32-pixel icon, x = (100 - 32 + 1) / 2 = 34.
  int x = (rect.Width() - cx + 1) / 2;
  int y = (rect.Height() - cy + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CLoginDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

BEGIN_EVENTSINK_MAP(CLoginDlg, CDialogEx)
END_EVENTSINK_MAP()

BEGIN_MESSAGE_MAP(CLoginDlg, CDialogEx)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_CREATE()
  ON_WM_NCHITTEST()
  ON_WM_MOVE()
  ON_WM_SHOWWINDOW()
  ON_WM_CLOSE()
END_MESSAGE_MAP()
