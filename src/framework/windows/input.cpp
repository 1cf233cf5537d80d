/*
 * Routes pointer and key events from a backend to windows of the model, keeping all input state in
 * file-local globals: capture, focus, the last active top-level, the window under the pointer, a
 * framework-driven move, the last press for double-clicks and one mouse-tracking request. A
 * pointer move or button goes first to a running move, then to the capture window, and only
 * otherwise is hit-tested. The top-level is found by its presented pixels, WindowChainAt walks
 * down to the deepest child, and HitTarget asks each window from the deepest outwards with
 * WM_NCHITTEST. PointerEnters keeps g_underPointer current and ends tracking for a window the
 * pointer has left, while SendMouse restarts the hover timer on moves. ForgetWindowInInput clears
 * every global that names a window being forgotten.
 */
#include "framework/windows/input.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "framework/windows/backend.h"
#include "framework/drawing/device_scale.h"
#include "framework/core/runtime.h"
#include "framework/windows/window.h"
#include "framework/windows/window_internal.h"
#include "framework/windows/window_query.h"

namespace {

// While set, this window gets every pointer move and button release, and every press not taken by
// a running move, whatever lies under the pointer.
HWND g_capture = nullptr;
HWND g_focus = nullptr;
// The top-level that last took a button press; InputKey falls back to it when the event names no
// window and nothing is focused.
HWND g_lastActive = nullptr;
HWND g_underPointer = nullptr;  // the window that last got a client mouse move
// Last screen point from a move or button; mouse messages and the hover anchor take their
// coordinates from it.
POINT g_pointer{0, 0};

// The top-level the framework drags after an HTCAPTION press, and the pointer's offset from its
// top-left corner. Example: a press at (120,40) on a window at (100,30) keeps offset (20,10), so
// the pointer at (220,90) puts the window at (200,80).
struct MoveState {
  HWND window = nullptr;
  POINT offset{0, 0};
} g_move;

// The last press that could begin a double-click: window, backend time in ms and screen point.
struct Press {
  HWND window = nullptr;
  uint64_t time = 0;
  POINT at{0, 0};
} g_lastPress;

// A single tracking request at a time. flags holds only the TME_HOVER and TME_LEAVE still pending,
// hoverTimer is 0 when no timer runs, and hoverAnchor is the pointer position when the timer
// started.
struct Tracking {
  HWND window = nullptr;
  DWORD flags = 0;
  DWORD hoverTime = 0;
  TimerId hoverTimer = 0;
  POINT hoverAnchor{0, 0};
} g_tracking;

// A second press counts as a double-click within 500 ms and at most 4 px away on each axis; moving
// more than 4 px from the hover anchor restarts the hover wait.
constexpr uint64_t kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;
constexpr int kHoverDistance = 4;

bool Disabled(HWND top) { return !IsWindowEnabled(top); }

// Most opaque pixel of what the top-level last presented, at window-relative x and y;
// TakesPointerAt reads its top byte as alpha.
uint32_t PresentedPixel(HWND top, int x, int y) {
  return MostOpaquePixelAt(PresentedSurface(top), x, y);
}

// The deepest visible child of the top-level under a screen point, and
// the chain from it up to the top-level.
std::vector<HWND> WindowChainAt(HWND top, POINT p) {
  // The chain is deepest first, top-level last: a point over a button inside a panel gives
  // {button, panel, top}. Children are tried front first and the first that holds the screen point
  // wins, so the frontmost of overlapping siblings is chosen.
  std::vector<HWND> chain{top};
  HWND current = top;
  for (;;) {
    WindowState* s = StateOf(current);
    HWND next = nullptr;
    for (HWND child : s->children) {  // front first
      WindowState* c = StateOf(child);
      // Hidden and disabled children take no pointer input: it goes to
      // the window beneath them.
      if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
      RECT r;
      GetWindowRect(child, &r);
      if (PtInRect(&r, p)) {
        next = child;
        break;
      }
    }
    if (!next) break;
    // Inserting at the front keeps the deepest window first.
    chain.insert(chain.begin(), next);
    current = next;
  }
  return chain;
}

// Hit-tests from the deepest window outwards, skipping windows that answer
// HTTRANSPARENT.
HWND HitTarget(HWND top, POINT p, LRESULT* hit) {
  for (HWND w : WindowChainAt(top, p)) {
    // A hit-test handler may destroy windows; a dead one ends the search with no target.
    if (!IsWindow(w)) return nullptr;
    LRESULT ht = SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    // The point passes outwards to the parent; if every window answers HTTRANSPARENT the result is
    // null with HTNOWHERE.
    if (ht == HTTRANSPARENT) continue;
    *hit = ht;
    return w;
  }
  *hit = HTNOWHERE;
  return nullptr;
}

// Converts a screen point into w's client coordinates, packed as a mouse-message lParam.
LPARAM ClientPoint(HWND w, POINT p) {
  ScreenToClient(w, &p);
  return MAKELPARAM(p.x, p.y);
}

void CancelHoverTimer() {
  if (g_tracking.hoverTimer) CancelTimer(g_tracking.hoverTimer);
  g_tracking.hoverTimer = 0;
}

void StartHoverTimer() {
  CancelHoverTimer();
  g_tracking.hoverAnchor = g_pointer;
  // HOVER_DEFAULT means 400 ms, any other value is the requested ms.
  int delay = g_tracking.hoverTime == HOVER_DEFAULT ? 400 : static_cast<int>(g_tracking.hoverTime);
  g_tracking.hoverTimer = StartTimer(delay, [] {
    // The timer has fired, so it is marked gone before anything else; SendMouse then starts a new
    // one on the next move.
    g_tracking.hoverTimer = 0;
    HWND w = g_tracking.window;
    // Hover is reported only if the tracked window still lives, still wants hover and is still the
    // one under the pointer.
    if (!w || !IsWindow(w) || !(g_tracking.flags & TME_HOVER) || g_underPointer != w) return;
    g_tracking.flags &= ~TME_HOVER;  // hover is reported once per request
    SendMessageW(w, WM_MOUSEHOVER, 0, ClientPoint(w, g_pointer));
  });
}

// Flags are read before the reset so the window gets WM_MOUSELEAVE only if it asked for it;
// resetting first lets its handler track again from empty state.
void LeaveTracked() {
  HWND w = g_tracking.window;
  CancelHoverTimer();
  DWORD flags = g_tracking.flags;
  g_tracking = Tracking{};
  if (w && IsWindow(w) && (flags & TME_LEAVE)) SendMessageW(w, WM_MOUSELEAVE, 0, 0);
}

// Null means the pointer is over no client area. Tracking of any other window ends with its leave
// notice; a repeat call for the same window does nothing.
void PointerEnters(HWND w) {
  if (w == g_underPointer) return;
  g_underPointer = w;
  if (g_tracking.window && g_tracking.window != w) LeaveTracked();
}

void SendMouse(HWND w, UINT message, WPARAM keys) {
  if (!IsWindow(w)) return;
  SendMessageW(w, message, keys, ClientPoint(w, g_pointer));
  // Restarts the hover wait when the pointer strays from the anchor or no timer runs. Example:
  // anchor (100,100), a move to (103,102) keeps the timer, a move to (105,100) restarts it.
  if (message == WM_MOUSEMOVE && g_tracking.window == w && (g_tracking.flags & TME_HOVER)) {
    if (std::abs(g_pointer.x - g_tracking.hoverAnchor.x) > kHoverDistance ||
        std::abs(g_pointer.y - g_tracking.hoverAnchor.y) > kHoverDistance || !g_tracking.hoverTimer)
      StartHoverTimer();
  }
}

// Only button-class windows get WM_LBUTTONDBLCLK; others get every press as WM_LBUTTONDOWN.
bool HasDoubleClicks(HWND w) { return IsButtonClass(StateOf(w)); }

}  // namespace

// The previous capture learns the new one through lParam; setting the same window again sends
// nothing.
HWND SetCapture(HWND hWnd) {
  HWND previous = g_capture;
  g_capture = hWnd;
  if (previous && previous != hWnd) SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  return previous;
}

BOOL ReleaseCapture() {
  HWND previous = g_capture;
  g_capture = nullptr;
  if (previous) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return g_capture; }

// Focus changes before either message, so both handlers see the new focus; the old window gets the
// new one in wParam and the new one gets the old. A button losing focus is invalidated to repaint.
HWND SetFocus(HWND hWnd) {
  HWND previous = g_focus;
  if (previous == hWnd) return previous;
  g_focus = hWnd;
  if (previous && IsWindow(previous)) {
    SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (IsButtonClass(StateOf(previous))) InvalidateRect(previous, nullptr, FALSE);
  }
  if (hWnd && IsWindow(hWnd)) SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus() { return g_focus; }

HWND LastActiveTopLevel() { return g_lastActive; }

// A cancel clears the given flags on the tracked window only and resets once neither hover nor
// leave remains. A window not under the pointer gets a posted leave at once and is not tracked. A
// different window replaces the old tracking with no leave notice; the same window adds flags.
BOOL _TrackMouseEvent(TRACKMOUSEEVENT* request) {
  if (!request || request->cbSize != sizeof(TRACKMOUSEEVENT) || !IsWindow(request->hwndTrack)) return FALSE;
  if (request->dwFlags & TME_CANCEL) {
    if (g_tracking.window == request->hwndTrack) {
      g_tracking.flags &= ~request->dwFlags;
      if (!(g_tracking.flags & (TME_HOVER | TME_LEAVE))) {
        CancelHoverTimer();
        g_tracking = Tracking{};
      }
    }
    return TRUE;
  }
  // A window the pointer is not over gets its leave notification at once.
  if (request->hwndTrack != g_underPointer) {
    if (request->dwFlags & TME_LEAVE) PostMessageW(request->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  if (g_tracking.window != request->hwndTrack) {
    CancelHoverTimer();
    g_tracking = Tracking{};
  }
  g_tracking.window = request->hwndTrack;
  g_tracking.flags |= request->dwFlags & (TME_HOVER | TME_LEAVE);
  g_tracking.hoverTime = request->dwHoverTime;
  if (request->dwFlags & TME_HOVER) StartHoverTimer();
  return TRUE;
}

// No messages are sent; pending hover is cancelled with the tracking.
void ForgetWindowInInput(HWND hWnd) {
  if (g_capture == hWnd) g_capture = nullptr;
  if (g_focus == hWnd) g_focus = nullptr;
  if (g_lastActive == hWnd) g_lastActive = nullptr;
  if (g_underPointer == hWnd) g_underPointer = nullptr;
  if (g_move.window == hWnd) g_move = MoveState{};
  if (g_lastPress.window == hWnd) g_lastPress = Press{};
  if (g_tracking.window == hWnd) {
    CancelHoverTimer();
    g_tracking = Tracking{};
  }
}

// Native child rectangles are window-relative, hence the subtraction of r.left and r.top; a shown
// native child takes the point whatever the presented pixel.
bool TakesPointerAt(HWND top, int x, int y) {
  RECT r;
  GetWindowRect(top, &r);
  POINT p{x, y};
  if (!PtInRect(&r, p)) return false;
  for (const NativeChild& child : NativeChildrenOf(top))
    if (child.shown && x - r.left >= child.rect.left && x - r.left < child.rect.right && y - r.top >= child.rect.top &&
        y - r.top < child.rect.bottom)
      return true;
  return (PresentedPixel(top, x - r.left, y - r.top) >> 24) != 0;
}

HWND TopLevelAtPoint(int x, int y) {
  auto stack = TopLevelWindowsBottomUp();
  // The stack is bottom-up, so walking it in reverse meets the topmost window first. Disabled
  // windows are not skipped.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (TopLevelShown(*it) && TakesPointerAt(*it, x, y)) return *it;
  return nullptr;
}

void InputPointerMove(HWND topLevel, int x, int y) {
  g_pointer = POINT{x, y};
  // During a framework move the window follows the pointer less the offset and no mouse messages
  // are sent.
  if (g_move.window) {
    if (!IsWindow(g_move.window)) {
      g_move = MoveState{};
      return;
    }
    SetWindowPos(g_move.window, nullptr, x - g_move.offset.x, y - g_move.offset.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  if (g_capture) {
    // A captured window gets every move, always with MK_LBUTTON.
    SendMouse(g_capture, WM_MOUSEMOVE, MK_LBUTTON);
    return;
  }
  HWND top = topLevel ? topLevel : TopLevelAtPoint(x, y);
  if (!top || !IsWindow(top)) {
    PointerEnters(nullptr);
    return;
  }
  LRESULT hit;
  HWND target = HitTarget(top, g_pointer, &hit);
  if (!target) {
    PointerEnters(nullptr);
    return;
  }
  // A disabled top-level gets no cursor or move messages, and g_underPointer keeps its value.
  if (Disabled(top)) return;
  // wParam is the target itself; lParam holds the hit code in the low word and WM_MOUSEMOVE in the
  // high word.
  SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<int>(hit), WM_MOUSEMOVE));
  // A non-client hit, or a target destroyed by its cursor handler, counts as no client area under
  // the pointer.
  if (hit != HTCLIENT || !IsWindow(target)) {
    PointerEnters(nullptr);
    return;
  }
  PointerEnters(target);
  SendMouse(target, WM_MOUSEMOVE, 0);
}

void InputPointerLeft(HWND topLevel) {
  // While captured or moving the pointer is still followed, so leaving the window changes nothing.
  if (g_capture || g_move.window) return;
  // Leaving a top-level other than the one holding g_underPointer leaves it as it is.
  if (!topLevel || (g_underPointer && TopLevelOf(g_underPointer) == topLevel)) PointerEnters(nullptr);
}

void InputButton(HWND topLevel, int x, int y, bool press) {
  g_pointer = POINT{x, y};
  Backend* backend = CurrentBackend();
  // Only the left button reaches here. A release first ends a framework move, then goes to the
  // capture window.
  if (!press) {
    if (g_move.window) {
      g_move = MoveState{};
      return;
    }
    if (g_capture) {
      SendMouse(g_capture, WM_LBUTTONUP, 0);
      return;
    }
  }
  if (press && g_capture) {
    SendMouse(g_capture, WM_LBUTTONDOWN, MK_LBUTTON);
    return;
  }
  HWND top = topLevel ? topLevel : TopLevelAtPoint(x, y);
  if (!top || !IsWindow(top) || Disabled(top)) return;
  LRESULT hit;
  HWND target = HitTarget(top, g_pointer, &hit);
  if (!target) return;
  // Set before the caption check, so a press that starts a move also marks its top-level active.
  if (press) g_lastActive = top;
  if (press && hit == HTCAPTION) {
    // The window system's own move where it has one (the window manager's
    // or the compositor's: the only way on Wayland), else the framework's:
    // the top-level follows the pointer until the button is released.
    if (backend->BeginMove(top)) return;
    RECT r;
    GetWindowRect(top, &r);
    g_move.window = top;
    g_move.offset = POINT{x - r.left, y - r.top};
    return;
  }
  // Non-client presses other than the caption, and non-client releases, are dropped.
  if (hit != HTCLIENT) return;
  if (!press) {
    SendMouse(target, WM_LBUTTONUP, 0);
    return;
  }
  uint64_t now = backend->NowMs();
  // Example: a press at t=1000 at (50,50), then one at t=1400 at (53,48) on the same button is a
  // double-click; at t=1600 it is a plain press.
  bool doubleClick = HasDoubleClicks(target) && g_lastPress.window == target && now - g_lastPress.time <= kDoubleClickMs &&
                     std::abs(x - g_lastPress.at.x) <= kDoubleClickDistance &&
                     std::abs(y - g_lastPress.at.y) <= kDoubleClickDistance;
  if (doubleClick) {
    // Reset so a third press starts a new pair.
    g_lastPress = Press{};
    SendMouse(target, WM_LBUTTONDBLCLK, MK_LBUTTON);
  } else {
    g_lastPress = Press{target, now, g_pointer};
    SendMouse(target, WM_LBUTTONDOWN, MK_LBUTTON);
  }
}

void InputKey(HWND topLevel, UINT virtualKey, bool alt) {
  HWND top = topLevel;
  // Window choice: the backend's, else the focus window's top-level, else the last active one.
  if (!top && g_focus) top = TopLevelOf(g_focus);
  if (!top) top = g_lastActive;
  if (!top || !IsWindow(top) || Disabled(top)) return;
  if (alt && virtualKey == VK_F4) {
    SendMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  if (IsDialogClass(StateOf(top))) {
    // Dialog keys: Enter is the default command, Escape is cancel.
    if (virtualKey == VK_RETURN) {
      SendMessageW(top, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return;
    }
    if (virtualKey == VK_ESCAPE) {
      SendMessageW(top, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return;
    }
  }
  // Focus inside another top-level does not get the key; the top-level itself does.
  HWND target = g_focus && TopLevelOf(g_focus) == top ? g_focus : top;
  SendMessageW(target, WM_KEYDOWN, virtualKey, 0);
}

void InputIconicChanged(HWND topLevel, bool iconic) {
  // Acts only when the model disagrees with the window system, so a state already held is not
  // applied again.
  if (!IsWindow(topLevel) || (IsIconic(topLevel) != 0) == iconic) return;
  ShowWindow(topLevel, iconic ? SW_MINIMIZE : SW_RESTORE);
}

void InputCloseRequest(HWND topLevel) {
  // Handled like Alt+F4; ignored while the window is disabled.
  if (!IsWindow(topLevel) || Disabled(topLevel)) return;
  SendMessageW(topLevel, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void InputWindowMoved(HWND topLevel, int x, int y) {
  RECT r;
  if (!IsWindow(topLevel) || !GetWindowRect(topLevel, &r) || (r.left == x && r.top == y)) return;
  // A move the user leads starts with a hit test on the moved window; a
  // window that keeps another one with it learns from that which leads.
  SendMessageW(topLevel, WM_NCHITTEST, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  SetWindowPos(topLevel, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
