/*
 * Draws the launcher download panel and reports the same state to screen readers. SetDisplay
 * stores a DownloadDisplay, advances the sweep counter and invalidates the window; OnPaint then
 * draws everything from m_display alone, so every update also moves the block of a bar without a
 * size one step. Create must run first, since it makes the fonts OnPaint selects and the window
 * the accessible calls address. Mouse input passes through the panel to the window below.
 */
#include "controls/download_progress_ctrl.h"

#include <algorithm>

#include "framework/windows/accessible.h"

const CRuntimeClass CDownloadProgressCtrl::classInfo = {"CDownloadProgressCtrl"};

namespace {

// The panel's own colours: the night blue of its frames and the gold of
// its lettering and borders.
const COLORREF kBackground = RGB(13, 23, 48);
const COLORREF kFrame = RGB(184, 149, 74);
const COLORREF kTitle = RGB(243, 210, 122);
const COLORREF kText = RGB(232, 217, 168);
const COLORREF kBarTrack = RGB(11, 18, 40);
const COLORREF kBarFill = RGB(226, 172, 62);
const COLORREF kBarLight = RGB(246, 214, 120);

constexpr int kMargin = 14;
constexpr int kBarHeight = 12;
constexpr int kSweepWidth = 60;

// Draws a one-pixel border just inside r by filling its four edges, leaving the inside untouched.
void Frame(CDC& dc, const CRect& r, COLORREF colour) {
  CRect edge(r.left, r.top, r.right, r.top + 1);
  dc.FillSolidRect(&edge, colour);
  edge = CRect(r.left, r.bottom - 1, r.right, r.bottom);
  dc.FillSolidRect(&edge, colour);
  edge = CRect(r.left, r.top, r.left + 1, r.bottom);
  dc.FillSolidRect(&edge, colour);
  edge = CRect(r.right - 1, r.top, r.right, r.bottom);
  dc.FillSolidRect(&edge, colour);
}

void Text(CDC& dc, const std::wstring& text, CRect r, UINT align) {
  dc.DrawText(CString(text.c_str()), &r, align | DT_SINGLELINE | DT_VCENTER);
}

}  // namespace

CDownloadProgressCtrl::CDownloadProgressCtrl() = default;
CDownloadProgressCtrl::~CDownloadProgressCtrl() = default;

BOOL CDownloadProgressCtrl::Create(const RECT& rect, CWnd* parent, UINT id) {
  m_fontTitle.CreatePointFont(110, L"Arial");
  m_fontText.CreatePointFont(90, L"Arial");
  if (!CreateEx(0, L"QuorinDownloadProgress", L"", WS_CHILD, rect, parent, id)) return FALSE;
  SetAccessibleRole(m_hWnd, AccessibleRole::ProgressBar);
  return TRUE;
}

void CDownloadProgressCtrl::SetDisplay(const DownloadDisplay& display) {
  m_display = display;
  // Each update moves the block of a bar without a size 12 pixels along; OnPaint wraps it back to
  // the start of the track.
  m_sweep += 12;
  Invalidate(FALSE);
  // A screen reader reads the bar by what is fetched, how far it is and
  // the lines below it.
  std::wstring text;
  for (const std::wstring* part : {&display.amount, &display.rate, &display.status, &display.timeLeft})
    if (!part->empty()) text += (text.empty() ? L"" : L", ") + *part;
  SetAccessibleName(m_hWnd, display.title);
  SetAccessibleValue(m_hWnd, display.fraction, text);
}

// HTTRANSPARENT sends clicks and hovering to the window underneath, so the panel never takes them.
LRESULT CDownloadProgressCtrl::OnNcHitTest(CPoint) { return HTTRANSPARENT; }

void CDownloadProgressCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kBackground);
  Frame(dc, client, kFrame);
  CRect inner(client.left + 3, client.top + 3, client.right - 3, client.bottom - 3);
  Frame(dc, inner, RGB(92, 74, 37));

  const int left = client.left + kMargin;
  const int right = client.right - kMargin;
  dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(&m_fontTitle);
  dc.SetTextColor(kTitle);
  Text(dc, m_display.title, CRect(left, 8, right, 30), DT_LEFT);

  // The bar: gold up to the fraction done; without a size, a gold block
  // that sweeps along it to show that bytes still arrive.
  CRect track(left, 36, right, 36 + kBarHeight);
  dc.FillSolidRect(&track, kBarTrack);
  Frame(dc, track, kFrame);
  CRect fill(track.left + 2, track.top + 2, track.right - 2, track.bottom - 2);
  const int span = fill.Width();
  if (m_display.fraction >= 0) {
    // For a span of 200 and a fraction of 0.25 this fills 50 pixels; fractions above 1 fill the
    // whole span.
    fill.right = fill.left + static_cast<int>(span * std::min(1.0, m_display.fraction));
  } else if (span > kSweepWidth) {
    // For a span of 200 and m_sweep 156, the offset is 156 % 140 = 16, so the block covers 16 to
    // 76. A track no wider than the block keeps the fill at its full width.
    int offset = m_sweep % (span - kSweepWidth);
    fill.left += offset;
    fill.right = fill.left + kSweepWidth;
  }
  if (fill.right > fill.left) {
    dc.FillSolidRect(&fill, kBarFill);
    CRect shine(fill.left, fill.top, fill.right, fill.top + 3);
    dc.FillSolidRect(&shine, kBarLight);
  }

  dc.SelectObject(&m_fontText);
  dc.SetTextColor(kText);
  const int lineTop = 54;
  Text(dc, m_display.amount, CRect(left, lineTop, right, lineTop + 20), DT_LEFT);
  Text(dc, m_display.rate, CRect(left, lineTop, right, lineTop + 20), DT_RIGHT);
  // The status and the time left share the second line, on the left and the right; the status is
  // drawn in the title's gold, and the text colour is set back afterwards.
  if (!m_display.status.empty()) {
    dc.SetTextColor(kTitle);
    Text(dc, m_display.status, CRect(left, lineTop + 22, right, lineTop + 42), DT_LEFT);
    dc.SetTextColor(kText);
  }
  Text(dc, m_display.timeLeft, CRect(left, lineTop + 22, right, lineTop + 42), DT_RIGHT);
}

BEGIN_MESSAGE_MAP(CDownloadProgressCtrl, CWnd)
  ON_WM_PAINT()
  ON_WM_NCHITTEST()
END_MESSAGE_MAP()
