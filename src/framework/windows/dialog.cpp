/*
 * Builds dialogs from RT_DIALOG templates. Dialog units become pixels through base units measured
 * from the template's font and cached per font. The dialog window is made hidden, each item
 * becomes a framework child or goes to the control container hook, then WM_INITDIALOG is sent and
 * the dialog is shown if the template asks. DoModal disables the owner and runs a message loop
 * until EndDialog runs or the window is gone; Create makes a modeless dialog. OnInitDialog and
 * OnOK run DoDataExchange to bind controls and read them back.
 */
#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "framework/core/app.h"
#include "framework/windows/backend.h"
#include "framework/windows/dialog_template.h"
#include "framework/core/resources.h"
#include "framework/core/runtime.h"
#include "framework/windows/window.h"
#include "framework/windows/window_internal.h"
#include "framework/windows/window_query.h"

namespace {

// The hook lives in a function-local static, so it is constructed on first use.
ControlContainerHook& ContainerHook() {
  static ControlContainerHook hook;
  return hook;
}

// Point size to pixel height at 96 pixels per inch.
int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

}  // namespace

void SetControlContainerHook(ControlContainerHook hook) { ContainerHook() = std::move(hook); }

namespace {

using DialogFont = std::tuple<std::wstring, int, int>;  // face, pixel height, weight

// A missing face, size or weight falls back to the default face, 8 points (11 pixels) and
// FW_NORMAL. The resulting tuple is also the cache key.
DialogFont FontOf(const DialogTemplate& t) {
  return DialogFont(t.fontName ? t.fontName : L"MS Shell Dlg", PointsToPixels(t.pointSize ? t.pointSize : 8),
                    t.weight ? t.weight : FW_NORMAL);
}

// The base width is the rounded average width of the 52 letters: the line width over 26 is twice
// the average, plus 1, halved. Example: 312 pixels gives (12+1)/2 = 6. Non-positive results fall
// back to 6 by 13.
SIZE MeasureBaseUnits(const DialogFont& font) {
  static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE text = TextLineSize(std::get<0>(font), std::get<1>(font), std::get<2>(font), kLetters, 52);
  SIZE units{static_cast<LONG>((text.cx / 26 + 1) / 2), text.cy};
  if (units.cx <= 0) units.cx = 6;
  if (units.cy <= 0) units.cy = 13;
  return units;
}

// Measured once per font: every control of every dialog asks again, and
// each measurement lays text out. A measurement asked for ahead runs on a
// thread of its own; any other runs when first needed.
std::shared_future<SIZE> BaseUnitsMeasurement(const DialogTemplate& t, std::launch when) {
  // The mutex guards only the map. The measurement runs either on its own thread or, when
  // deferred, in the first caller that calls get.
  static std::mutex lock;
  static std::map<DialogFont, std::shared_future<SIZE>> measured;
  DialogFont font = FontOf(t);
  std::lock_guard<std::mutex> hold(lock);
  auto found = measured.find(font);
  // Whichever launch policy created the entry wins, and later requests share that future.
  if (found != measured.end()) return found->second;
  std::shared_future<SIZE> measurement = std::async(when, &MeasureBaseUnits, font).share();
  measured.emplace(std::move(font), measurement);
  return measurement;
}

// The template stored as the RT_DIALOG resource of that id, or null.
const DialogTemplate* FindDialogTemplate(UINT templateId) {
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(templateId), RT_DIALOG);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG);
  return static_cast<const DialogTemplate*>(LockResource(LoadResource(module, found)));
}

}  // namespace

// Deferred: a font measured ahead is waited on, and one never measured is measured here on the
// calling thread.
SIZE DialogBaseUnits(const DialogTemplate& t) { return BaseUnitsMeasurement(t, std::launch::deferred).get(); }

// Starts the measurement on a separate thread so it can overlap other start-up work; an unknown
// template id does nothing.
void MeasureDialogFontAhead(UINT templateId) {
  if (const DialogTemplate* t = FindDialogTemplate(templateId)) BaseUnitsMeasurement(*t, std::launch::async);
}

RECT DialogUnitsToPixels(const DialogTemplate& t, short x, short y, short cx, short cy) {
  SIZE u = DialogBaseUnits(t);
  // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
  // height, truncated. Example with base units 6 by 13: x=10 and cx=50 give left 15 and right 90;
  // y=8 gives 13.
  LONG px = x * u.cx / 4, py = y * u.cy / 8;
  return RECT{px, py, px + cx * u.cx / 4, py + cy * u.cy / 8};
}

// ---------------------------------------------------------------------------

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_pParentWnd(parent) {}

// A window still attached is destroyed here, before the CWnd destructor runs.
CDialog::~CDialog() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDialog::CreateFromTemplate(UINT templateId, CWnd* parent, CWnd* owner) {
  const DialogTemplate* t = FindDialogTemplate(templateId);
  if (!t) return FALSE;
  m_nIDHelp = templateId;
  RECT rect = DialogUnitsToPixels(*t, t->x, t->y, t->cx, t->cy);
  // WS_VISIBLE is stripped so the dialog stays hidden while its items are built and initialised.
  // It is shown at the end only if the template had it.
  DWORD style = t->style & ~WS_VISIBLE;
  if (!CreateEx(t->exStyle, L"#32770", t->caption ? t->caption : L"", style, rect, parent, 0, owner)) return FALSE;
  HWND self = m_hWnd;
  const DialogFont face = FontOf(*t);
  // One font is made per dialog window. It is set on the dialog and on each framework child, and
  // deleted by a destroy hook when the dialog window goes.
  HFONT font = CreateFontForFace(std::get<0>(face).c_str(), std::get<1>(face), std::get<2>(face));
  ::SendMessageW(self, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  AddDestroyHook(self, [font] { DeleteObject(font); });
  HWND firstTabStop = nullptr;
  for (size_t i = 0; i < t->itemCount; ++i) {
    const DialogItemTemplate& item = t->items[i];
    RECT r = DialogUnitsToPixels(*t, item.x, item.y, item.cx, item.cy);
    // A class name starting with a brace names an ActiveX control by CLSID. It goes to the hook if
    // one is set, otherwise it is skipped, and it never gets the dialog font. The hook's answer is
    // not checked.
    if (item.className && item.className[0] == L'{') {
      // ActiveX controls are the control container's business.
      if (ContainerHook()) ContainerHook()(this, item, r);
      continue;
    }
    HWND child = CreateFrameworkWindow(item.exStyle, item.className, item.text, item.style | WS_CHILD, r, self, item.id);
    // An item whose window cannot be created is skipped, and the dialog carries on without it.
    if (!child) continue;
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The first item with WS_TABSTOP, in template order, is offered to WM_INITDIALOG.
    if (!firstTabStop && (item.style & WS_TABSTOP)) firstTabStop = child;
  }
  // Item creation and WM_INITDIALOG handlers may destroy the dialog, so it is checked after each.
  if (!IsWindow(self)) return FALSE;
  // A nonzero WM_INITDIALOG answer asks for focus on that first tab stop, if it still exists.
  if (::SendMessageW(self, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), 0) && firstTabStop && IsWindow(firstTabStop))
    ::SetFocus(firstTabStop);
  if (!IsWindow(self)) return FALSE;
  if (t->style & WS_VISIBLE) ::ShowWindow(self, SW_SHOWNORMAL);
  return TRUE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_pParentWnd = parent;
  m_modal = false;
  return CreateFromTemplate(templateId, parent, nullptr);
}

INT_PTR CDialog::DoModal() {
  // The owner: the given parent's top-level window, else the application's
  // main window's most recently used pop-up.
  HWND owner = m_pParentWnd ? TopLevelOf(m_pParentWnd->m_hWnd) : nullptr;
  if (!owner) {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd && app->m_pMainWnd != this && IsWindow(app->m_pMainWnd->m_hWnd)) {
      HWND main = app->m_pMainWnd->m_hWnd;
      HWND last = LastActiveTopLevel();
      owner = main;
      // The most recently active top-level is chosen only if it is visible and the main window is
      // that window or lies in its owner chain; otherwise the main window is the owner.
      for (HWND o = last; o; o = OwnerOf(o))
        if (o == main && ::IsWindowVisible(last)) {
          owner = last;
          break;
        }
    }
  }
  // A pending quit returns -1 before anything is disabled or created.
  if (QuitPending()) return -1;
  // This is true only when this call disables the owner. An owner that was already disabled stays
  // so and is not re-enabled afterwards.
  bool disabledOwner = owner && ::IsWindowEnabled(owner);
  if (disabledOwner) ::EnableWindow(owner, FALSE);
  m_modal = true;
  m_ended = false;
  m_nModalResult = -1;
  // The dialog is created with no parent and the chosen owner as its owner, so it is a top-level.
  if (!CreateFromTemplate(m_nIDHelp, nullptr, CWnd::FromHandle(owner))) {
    if (disabledOwner) ::EnableWindow(owner, TRUE);
    if (m_hWnd) DestroyWindow();
    return -1;
  }
  // The loop stops once EndDialog has run or the window is gone. A false answer from
  // RunMessageLoop makes the result -1.
  bool ended = RunMessageLoop([this] { return m_ended || !m_hWnd; });
  int result = ended ? m_nModalResult : -1;
  if (disabledOwner && IsWindow(owner)) ::EnableWindow(owner, TRUE);
  if (m_hWnd) {
    ::ShowWindow(m_hWnd, SW_HIDE);
    DestroyWindow();
  }
  m_modal = false;
  return result;
}

// A modal dialog only records the result here and wakes the event wait so the loop checks its
// condition again. A modeless one is destroyed at once.
void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  m_ended = true;
  if (!m_modal && m_hWnd) DestroyWindow();
  if (Backend* backend = CurrentBackend()) backend->Wake();
}

// The controls are bound when the dialog starts and read back on OK.
BOOL CDialog::OnInitDialog() {
  // FALSE means loading: DoDataExchange binds controls, with DDX_Control subclassing them, before
  // the dialog is shown.
  CDataExchange bind(this, FALSE);
  DoDataExchange(&bind);
  return TRUE;
}

void CDialog::OnOK() {
  // Data are saved back through DoDataExchange before the dialog ends with IDOK.
  CDataExchange save(this, TRUE);
  DoDataExchange(&save);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Answers OnInitDialog's result, which decides whether focus moves to the first tab stop.
LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

// IDOK and IDCANCEL commands end up in OnOK and OnCancel, including the IDCANCEL that WM_CLOSE
// sends to a dialog.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()
