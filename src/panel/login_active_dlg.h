// The login panel: a colour-keyed pop-up laid exactly over the main
// window, carrying the browser with the operator's login page and the
// minimise and close buttons. It receives the browser's events, keeps the
// click hooks on the page's links and takes the page's login payload. It
// shows the launcher download while one runs.
#pragma once

#include <map>

#include "controls/download_progress_ctrl.h"
#include "controls/png_button.h"
#include "framework/core/app_services.h"
#include "framework/automation/automation.h"
#include "framework/core/text.h"
#include "framework/windows/window.h"
#include "launch/download_watch.h"
#include "launch/imp_idispatch.h"
#include "panel/panel_owner.h"
#include "panel/web_browser2.h"
#include "res/resource.h"

// One connection from a link element's events to the panel.
struct LinkHook {
  IUnknown* pSource;  // the hooked anchor, with a reference held
  IID iidEvents;
  DWORD dwCookie;
  CString strHref;
};

class CLoginActiveDlg : public CDialogEx, public DownloadView, public LoginPayloadReceiver {
 public:
  explicit CLoginActiveDlg(PanelOwner* pMainDlg);
  ~CLoginActiveDlg() override;

  static const CRuntimeClass classInfo;
  enum { IDD = IDD_LOGIN_ACTIVE };

  // Disconnects every link hook and empties the map.
  void ClearLinkHooks();
  // The page's login payload (a JSON text), from the script bridge.
  void OnAppLogin(CString strPayload) override;

  CBrush m_brKey;
  COLORREF m_clrKey;
  PanelOwner* m_pMainDlg;
  CString m_strLoginUrl;
  CWebBrowser2 m_wndBrowser;
  CPngButton m_btnMin;
  CPngButton m_btnClose;
  std::map<CString, LinkHook> m_mapLinkHooks;
  CDownloadProgressCtrl m_wndDownload;
  bool m_bDownloading = false;

  // DownloadView: while a download runs, the main window takes no input
  // and the panel cannot be dragged; the buttons still work.
  void BeginDownload() override;
  void ShowDownload(const DownloadDisplay& display) override;
  void EndDownload() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  void InitButtons();
  // The main window while it has one, else null.
  CWnd* MainWindow() const;
  void OnMove(int x, int y);
  LRESULT OnNcHitTest(CPoint point);
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnBnClickedMin();
  void OnBnClickedClose();

  // Browser events.
  void OnDocumentComplete(IDispatch* pDisp, VARIANT* URL);
  void OnNavigateComplete2(IDispatch* pDisp, VARIANT* URL);
  void OnBeforeNavigate2(IDispatch* pDisp, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                         VARIANT* Headers, VARIANT_BOOL* Cancel);
  // A click on a hooked link.
  void OnLinkClick(IDispatch* pEventObject);

  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()
  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()
};
