/*
 * Ties CWnd objects to window handles through the per-window state, which records the attached
 * object and whether the framework made it. CreateEx registers a window, sends WM_CREATE and shows
 * it if it was asked to be visible. WindowProc tries the message-map chain and falls back to
 * BuiltInWindowProc. SubclassWindow moves a window to another object, deleting a framework-made
 * one it displaces. The geometry helpers work in the backend's logical pixels.
 */
#include "framework/windows/cwnd.h"

#include <cairo.h>

#include "framework/windows/backend.h"
#include "framework/windows/window_internal.h"

CWnd::CWnd() = default;

// The window is destroyed only if it is still attached to this object. The framework-made mark is
// cleared first, so nothing during teardown treats this object, already being destroyed, as
// framework-owned.
CWnd::~CWnd() {
  if (m_hWnd && IsWindow(m_hWnd)) {
    WindowState* s = StateOf(m_hWnd);
    if (s && s->object == this) {
      s->frameworkObject = false;
      ::DestroyWindow(m_hWnd);
    }
  }
}

// Answers null for an unknown handle and for a window with no object. FromHandle does the same
// lookup and creates nothing.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  WindowState* s = StateOf(hWnd);
  return s ? s->object : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) { return FromHandlePermanent(hWnd); }

// The fresh object is marked framework-made, so it is deleted if another object later subclasses
// the window. If creation fails, the object is deleted and null is returned.
HWND CreateFrameworkWindow(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                           HWND parent, UINT id) {
  CWnd* object = new CWnd;
  if (!object->CreateEx(exStyle, className, windowName, style, rect, CWnd::FromHandle(parent), id)) {
    delete object;
    return nullptr;
  }
  StateOf(object->m_hWnd)->frameworkObject = true;
  return object->m_hWnd;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, CWnd* owner) {
  // A child window needs a live parent; otherwise nothing is registered.
  if ((style & WS_CHILD) && (!parent || !IsWindow(parent->m_hWnd))) return FALSE;
  HWND hWnd = RegisterWindow(this, false, exStyle, className, windowName, style, rect, parent ? parent->m_hWnd : nullptr,
                             id, owner ? owner->m_hWnd : nullptr);
  CREATESTRUCTW cs{};
  cs.hwndParent = parent ? parent->m_hWnd : nullptr;
  cs.x = rect.left;
  cs.y = rect.top;
  cs.cx = rect.right - rect.left;
  cs.cy = rect.bottom - rect.top;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // A WM_CREATE answer of -1 aborts creation and destroys the half-made window. The IsWindow check
  // catches a handler that destroyed the window itself.
  if (::SendMessageW(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    ::DestroyWindow(hWnd);
    return FALSE;
  }
  if (!IsWindow(hWnd)) return FALSE;
  // SW_SHOWNA shows the window without activating it.
  if (style & WS_VISIBLE) ::ShowWindow(hWnd, SW_SHOWNA);
  return TRUE;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

BOOL CWnd::SubclassWindow(HWND hWnd) {
  WindowState* s = StateOf(hWnd);
  // Fails for an unknown handle or when this object already has a window. PreSubclassWindow runs
  // with m_hWnd already set.
  if (!s || m_hWnd) return FALSE;
  CWnd* previous = s->object;
  bool deletePrevious = s->frameworkObject;
  m_hWnd = hWnd;
  PreSubclassWindow();
  // The state is fetched again after the virtual hook. The displaced object is then detached and,
  // if the framework made it, deleted.
  s = StateOf(hWnd);
  s->object = this;
  s->frameworkObject = false;
  if (previous && previous != this) {
    previous->m_hWnd = nullptr;
    if (deletePrevious) delete previous;
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND item = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
  return item ? SubclassWindow(item) : FALSE;
}

// Re-sends the innermost message being handled, taken from the message stack, to the default
// procedure; outside any message it answers 0.
LRESULT CWnd::Default() {
  auto& stack = MessageStack();
  if (stack.empty()) return 0;
  CurrentMessage m = stack.back();
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return BuiltInWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  UINT lookFor = message;
  CtlColorRequest ctl{};
  LPARAM passed = lParam;
  // The whole WM_CTLCOLOR* range is looked up as one WM_CTLCOLOR row. The handler gets a
  // CtlColorRequest whose type is the offset from WM_CTLCOLORMSGBOX, so WM_CTLCOLORSTATIC becomes
  // 6 (CTLCOLOR_STATIC).
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    lookFor = WM_CTLCOLOR;
    ctl = CtlColorRequest{reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message - WM_CTLCOLORMSGBOX};
    passed = reinterpret_cast<LPARAM>(&ctl);
  }
  // Maps are searched from this class towards its bases. Each entry list ends at a null handler,
  // and the first matching row wins. WM_COMMAND rows must match both the id and the notification
  // code.
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      if (e->nMessage != lookFor) continue;
      if (lookFor == WM_COMMAND) {
        if (e->nID != LOWORD(wParam) || e->nCode != HIWORD(wParam)) continue;
      }
      *pResult = e->pfn(this, wParam, passed);
      return TRUE;
    }
    if (!map->pfnGetBaseMap) break;
  }
  // Owner-draw requests go back to the control that is to be drawn.
  if (message == WM_DRAWITEM && lParam) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (CWnd* child = FromHandlePermanent(dis->hwndItem))
      if (child->OnChildNotify(message, wParam, lParam, pResult)) return TRUE;
  }
  return FALSE;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
  return &map;
}

// Answers whatever default processing of the current message gives; for a control-colour message
// that is the shared face brush.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

// For example, a window whose origin is at (100,50) turns the screen rect (110,60,210,160) into
// (10,10,110,110).
void CWnd::ScreenToClient(LPRECT rect) const {
  POINT o = ScreenOrigin(m_hWnd);
  rect->left -= o.x;
  rect->right -= o.x;
  rect->top -= o.y;
  rect->bottom -= o.y;
}

// Answers FALSE without touching the window when the style would not change; the flags argument is
// ignored.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  DWORD style = GetStyle();
  DWORD updated = (style & ~remove) | add;
  if (updated == style) return FALSE;
  ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(updated));
  return TRUE;
}

// A child is centred in, and kept within, its parent's client area. A top-level is centred over
// its owner only when that owner is visible and not minimised, otherwise over the screen, and is
// kept on the screen.
void CWnd::CenterWindow(CWnd* alternateOwner) {
  WindowState* s = StateOf(m_hWnd);
  if (!s) return;
  SIZE screen = CurrentBackend()->ScreenSize();
  RECT area{0, 0, screen.cx, screen.cy};
  RECT center = area;
  if (!IsTopLevel(s)) {
    ::GetClientRect(s->parent, &center);
    area = center;
  } else {
    HWND owner = alternateOwner ? alternateOwner->m_hWnd : s->owner;
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &center);
  }
  int w = s->rect.right - s->rect.left, h = s->rect.bottom - s->rect.top;
  int x = center.left + ((center.right - center.left) - w) / 2;
  int y = center.top + ((center.bottom - center.top) - h) / 2;
  // Keep the window on the screen where it fits.
  if (x + w > area.right) x = area.right - w;
  if (y + h > area.bottom) y = area.bottom - h;
  if (x < area.left) x = area.left;
  if (y < area.top) y = area.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Attaches the member object to the dialog item of that id only once. A control already attached
// is left alone, and loading and saving do the same thing.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (control.m_hWnd) return;
  control.SubclassDlgItem(static_cast<UINT>(id), pDX->m_pDlgWnd);
}
