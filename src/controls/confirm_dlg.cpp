#include "controls/confirm_dlg.h"

#include "controls/gdiplus_start.h"
#include "framework/windows/accessible.h"
#include "framework/core/resources.h"

const CRuntimeClass CConfirmDlg::classInfo = {"CConfirmDlg"};

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 110;
// The buttons' windows reach past the right edge; each draws one 74 × 26
// frame at its top-left, and cancel lies above confirm where they overlap.
constexpr int kButtonWidth = 256;
constexpr int kButtonHeight = 26;
constexpr int kButtonTop = 72;
constexpr int kConfirmLeft = 40;
constexpr int kCancelLeft = 140;
// The title centred over the question below it.
const RECT kTitleBox = {79, 10, 79 + 100, 10 + 30};
const RECT kTextBox = {28, 34, 28 + 200, 34 + 66};

// Shown instead of the picture when the background bitmap is missing, dark enough
// for the white texts.
const COLORREF kFallbackBackground = RGB(48, 40, 36);
const COLORREF kTextColour = RGB(255, 255, 255);

}  // namespace

CConfirmDlg::CConfirmDlg() : CDialogEx(IDD, nullptr) {}

CConfirmDlg::~CConfirmDlg() = default;

void CConfirmDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_BTN_OK, m_btnOK);
  DDX_Control(pDX, IDC_BTN_CANCEL, m_btnCancel);
  DDX_Control(pDX, IDC_CONFIRM_TITLE, m_stTitle);
  DDX_Control(pDX, IDC_CONFIRM_TEXT, m_stText);
}

BOOL CConfirmDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();

  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(IDB_CONFIRM_BACK), RT_BITMAP);
  m_bmpBack.Attach(LoadBitmapW(module, MAKEINTRESOURCEW(IDB_CONFIRM_BACK)));

  // Loaded last, the cancel button ends up above the confirm button.
  StartGdiplusForButton(m_btnOK);
  m_btnOK.LoadPng(IDB_CONFIRM_OK);
  StartGdiplusForButton(m_btnCancel);
  m_btnCancel.LoadPng(IDB_CONFIRM_CANCEL);

  // Pixels, whatever the template's dialog units came to.
  MoveWindow(0, 0, kWidth, kHeight);
  CenterWindow();

  m_btnOK.MoveWindow(kConfirmLeft, kButtonTop, kButtonWidth, kButtonHeight);
  m_btnCancel.MoveWindow(kCancelLeft, kButtonTop, kButtonWidth, kButtonHeight);

  m_fontTitle.CreatePointFont(120, L"Arial");
  m_stTitle.SetFont(&m_fontTitle, TRUE);

  m_stTitle.SetWindowText(L"关闭游戏");
  m_stText.SetWindowText(L"确定要退出游戏吗?");
  DescribeToScreenReaders();

  m_stTitle.MoveWindow(&kTitleBox);
  m_stText.MoveWindow(&kTextBox);

  return TRUE;  // the confirm button, the first tab stop, takes the focus
}

void CConfirmDlg::DescribeToScreenReaders() {
  // An alert that reads as its title and question; the sprite buttons draw
  // no text, so their texts are their names.
  SetAccessibleRole(m_hWnd, AccessibleRole::Alert);
  SetAccessibleName(m_hWnd, m_stTitle.GetWindowText().GetString());
  SetAccessibleDescription(m_hWnd, m_stText.GetWindowText().GetString());
  m_btnOK.SetWindowText(L"确定");
  m_btnCancel.SetWindowText(L"取消");
}

void CConfirmDlg::OnBnClickedOk() { CDialog::OnOK(); }

void CConfirmDlg::OnBnClickedCancel() { CDialog::OnCancel(); }

void CConfirmDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (!m_bmpBack.GetSafeHandle()) {
    dc.FillSolidRect(&client, kFallbackBackground);
    return;
  }
  CDC memDC;
  memDC.CreateCompatibleDC(&dc);
  HGDIOBJ previous = memDC.SelectObject(m_bmpBack.GetSafeHandle());
  BITMAP bm{};
  GetObjectW(m_bmpBack.GetSafeHandle(), sizeof(bm), &bm);
  dc.StretchBlt(0, 0, client.Width(), client.Height(), &memDC, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  memDC.SelectObject(previous);
  memDC.DeleteDC();
}

void CConfirmDlg::OnClose() { Default(); }  // ends the box as cancel

HBRUSH CConfirmDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH brush = CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
  int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  if (id != IDC_CONFIRM_TITLE && id != IDC_CONFIRM_TEXT) return brush;

  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(kTextColour);
  // Under the text: the box's own pixels, so the picture shows through.
  CRect rc;
  pWnd->GetWindowRect(&rc);
  ScreenToClient(&rc);
  CDC* dialogDC = GetDC();
  pDC->BitBlt(0, 0, rc.Width(), rc.Height(), dialogDC, rc.left, rc.top, SRCCOPY);
  ReleaseDC(dialogDC);
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

BEGIN_MESSAGE_MAP(CConfirmDlg, CDialogEx)
  ON_BN_CLICKED(IDC_BTN_OK, OnBnClickedOk)
  ON_BN_CLICKED(IDC_BTN_CANCEL, OnBnClickedCancel)
  ON_WM_PAINT()
  ON_WM_CLOSE()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()
