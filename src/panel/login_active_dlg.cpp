/*
 * Runs the login panel: a layered dialog over the main window whose key-coloured areas are
 * transparent, holding the login page's browser, the minimise and close sprites and a download
 * view. It registers itself as the download view, disables the main window during a download,
 * drags the main window when it leads, and hands a page's login payload to ProcessLoginResult.
 */
#include "login_active_dlg.h"

#include "browser/browser_control.h"
#include "browser/html_interfaces.h"
#include "controls/confirm_dlg.h"
#include "controls/gdiplus_start.h"
#include "framework/system/hosts.h"
#include "framework/core/runtime.h"
#include "launch/launcher.h"
#include "launch/login_result.h"
#include "images/update_layered_tool.h"

namespace {
// Panel pixels (the panel has the background picture's size): the page on
// the right, the two buttons at the top right corner, the download in the
// left half between the motto and the footer.
const RECT kBrowserBox = {560, 177, 560 + 631, 177 + 446};
// The button boxes are origin plus size; kDownloadBox below gives its corners directly, 420 × 105
// pixels.
const RECT kMinimiseBox = {1173, 137, 1173 + 39, 137 + 75};
const RECT kCloseBox = {1208, 115, 1208 + 54, 115 + 54};
const RECT kDownloadBox = {52, 440, 472, 545};
}  // namespace

const CRuntimeClass CLoginActiveDlg::classInfo = {"CLoginActiveDlg"};

CLoginActiveDlg::CLoginActiveDlg(PanelOwner* pMainDlg) : m_clrKey(0x0000FFFF), m_pMainDlg(pMainDlg) {}

CLoginActiveDlg::~CLoginActiveDlg() {
  // Only a registration that still points at this panel is withdrawn.
  if (CurrentDownloadView() == this) SetDownloadView(nullptr);
  // The map's entries are freed without disconnecting; the anchors'
  // references go with them.
  for (auto& entry : m_mapLinkHooks)
    if (entry.second.pSource) entry.second.pSource->Release();
  m_mapLinkHooks.clear();
  m_brKey.DeleteObject();
}

void CLoginActiveDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_BROWSER, m_wndBrowser);
  DDX_Control(pDX, IDC_BTN_MIN, m_btnMin);
  DDX_Control(pDX, IDC_BTN_CLOSE, m_btnClose);
}

BOOL CLoginActiveDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  // The key brush paints control backgrounds in m_clrKey, which the layered attributes below make
  // see-through.
  m_brKey.Attach(CreateSolidBrush(m_clrKey));

  LONG exStyle = GetWindowLongW(m_hWnd, GWL_EXSTYLE);
  if (!(exStyle & WS_EX_LAYERED)) SetWindowLongW(m_hWnd, GWL_EXSTYLE, exStyle | static_cast<LONG>(WS_EX_LAYERED));
  UpdateLayeredTool* tool = UpdateLayeredTool::Instance();
  // Alpha 255 keeps every other pixel fully opaque; only key-coloured pixels are cut out.
  if (tool && tool->m_pfnSetLayeredWindowAttributes)
    tool->m_pfnSetLayeredWindowAttributes(m_hWnd, m_clrKey, 255, LWA_COLORKEY | LWA_ALPHA);

  m_wndBrowser.MoveWindow(&kBrowserBox, TRUE);
  EnableAutomation();

  m_strLoginUrl = CString(LoginUrl().c_str());
  VARIANT empty;
  VariantInit(&empty);
  m_wndBrowser.Navigate(m_strLoginUrl, &empty, &empty, &empty, &empty);
  VariantClear(&empty);
  m_wndBrowser.ShowWindow(SW_HIDE);

  InitButtons();
  m_wndDownload.Create(kDownloadBox, this, IDC_DOWNLOAD_PROGRESS);
  // From here the download code reports to this panel; the destructor withdraws it again.
  SetDownloadView(this);
  return TRUE;
}

CWnd* CLoginActiveDlg::MainWindow() const {
  // Null when there is no owner or its window is not, or no longer, created.
  return m_pMainDlg && m_pMainDlg->OwnerWindow().m_hWnd ? &m_pMainDlg->OwnerWindow() : nullptr;
}

void CLoginActiveDlg::BeginDownload() {
  m_bDownloading = true;
  // The main window takes no input for the length of the download; EndDownload enables it again.
  if (CWnd* main = MainWindow()) main->EnableWindow(FALSE);
  m_wndDownload.ShowWindow(SW_SHOW);
}

void CLoginActiveDlg::ShowDownload(const DownloadDisplay& display) { m_wndDownload.SetDisplay(display); }

void CLoginActiveDlg::EndDownload() {
  m_bDownloading = false;
  if (CWnd* main = MainWindow()) main->EnableWindow(TRUE);
  m_wndDownload.ShowWindow(SW_HIDE);
}

void CLoginActiveDlg::InitButtons() {
  StartGdiplusForButton(m_btnMin);
  StartGdiplusForButton(m_btnClose);
  m_btnMin.LoadPng(IDB_MINIMISE);
  m_btnClose.LoadPng(IDB_CLOSE);
  m_btnMin.MoveWindow(&kMinimiseBox, TRUE);
  m_btnClose.MoveWindow(&kCloseBox, TRUE);
  // The sprites draw no text; their texts name them to a screen reader.
  m_btnMin.SetWindowText(L"最小化");
  m_btnClose.SetWindowText(L"关闭");
}

LRESULT CLoginActiveDlg::OnNcHitTest(CPoint) {
  // A hit test here hands the lead to the panel, so its moves carry the main window.
  if (m_pMainDlg) m_pMainDlg->MainLeads() = 0;
  LRESULT hit = Default();
  // Client hits drag the pair as a caption; while downloading, and for any other hit, HTNOWHERE.
  return hit == HTCLIENT && !m_bDownloading ? HTCAPTION : HTNOWHERE;
}

void CLoginActiveDlg::OnMove(int, int) {
  CWnd* mainWnd = MainWindow();
  // Returns while the main window leads, so a move the main window caused is not sent back to it.
  if (!IsWindow(m_hWnd) || !mainWnd || m_pMainDlg->MainLeads()) return;
  CRect panel, main;
  GetWindowRect(&panel);
  mainWnd->GetWindowRect(&main);
  mainWnd->MoveWindow(panel.left, panel.top, main.Width(), main.Height(), TRUE);
}

// Every control background gets the key brush, so those areas show the main window's picture
// through the panel.
HBRUSH CLoginActiveDlg::OnCtlColor(CDC*, CWnd*, UINT) { return static_cast<HBRUSH>(m_brKey.m_hObject); }

void CLoginActiveDlg::OnBnClickedMin() {
  if (m_pMainDlg) m_pMainDlg->OwnerWindow().ShowWindow(SW_MINIMIZE);
}

void CLoginActiveDlg::OnBnClickedClose() {
  CConfirmDlg confirm;
  // The message loop is quit only when the confirmation returns IDOK.
  if (confirm.DoModal() == IDOK) PostQuitMessage(kShellExitCode);
}

void CLoginActiveDlg::ClearLinkHooks() {
  IDispatch* sink = GetIDispatch(FALSE);
  for (auto& entry : m_mapLinkHooks) {
    LinkHook& hook = entry.second;
    // Each hook is disconnected from this sink by its cookie before the source's reference is
    // released.
    AfxConnectionUnadvise(hook.pSource, hook.iidEvents, sink, FALSE, hook.dwCookie);
    if (hook.pSource) hook.pSource->Release();
  }
  m_mapLinkHooks.clear();
}

void CLoginActiveDlg::OnAppLogin(CString strPayload) {
  // ClearLinkHooks runs only after the payload parsed and the game was started.
  ProcessLoginResult(strPayload, [this] { ClearLinkHooks(); });
}

BEGIN_MESSAGE_MAP(CLoginActiveDlg, CDialogEx)
  ON_WM_MOVE()
  ON_WM_NCHITTEST()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDC_BTN_MIN, OnBnClickedMin)
  ON_BN_CLICKED(IDC_BTN_CLOSE, OnBnClickedClose)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CLoginActiveDlg, CDialogEx)
  ON_EVENT(CLoginActiveDlg, IDC_BROWSER, DISPID_DOCUMENTCOMPLETE, OnDocumentComplete, VTS_DISPATCH VTS_PVARIANT)
  ON_EVENT(CLoginActiveDlg, IDC_BROWSER, DISPID_NAVIGATECOMPLETE2, OnNavigateComplete2, VTS_DISPATCH VTS_PVARIANT)
  ON_EVENT(CLoginActiveDlg, IDC_BROWSER, DISPID_BEFORENAVIGATE2, OnBeforeNavigate2,
           VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
END_EVENTSINK_MAP()

BEGIN_DISPATCH_MAP(CLoginActiveDlg, CDialogEx)
  DISP_FUNCTION_ID(CLoginActiveDlg, "HTMLELEMENTEVENTS2_ONCLICK", DISPID_HTMLELEMENTEVENTS2_ONCLICK, OnLinkClick, VT_EMPTY, VTS_DISPATCH)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(CLoginActiveDlg, CDialogEx)
  INTERFACE_PART(CLoginActiveDlg, DIID_HTMLElementEvents2, Dispatch)
END_INTERFACE_MAP()
