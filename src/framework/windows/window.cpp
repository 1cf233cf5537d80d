/*
 * Keeps each window's state in a registry keyed by handle and implements the raw window calls over
 * it. Creation registers the state and puts the window either in its parent's child list or in the
 * top-level stack; destruction removes owned windows first, then the window, then its children,
 * and frees the state last. Calls that change a window mark it as needing paint and its top-level
 * as needing presentation. UpdateAllWindows then sends WM_PAINT down each dirty tree into the
 * top-level's backing surface and builds the presented surface, applying a layered colour key and
 * alpha. When a backend is current, it is told of stacking, state, content, accessibility and
 * native-widget changes, and since any sent message can destroy its window, state pointers are
 * looked up again after each send.
 */
#include "framework/windows/window.h"

#include <cairo.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "framework/windows/backend.h"
#include "framework/drawing/device_scale.h"
#include "framework/core/runtime.h"
#include "framework/windows/window_internal.h"
#include "framework/windows/window_query.h"

namespace {

// Owns every WindowState. Erasing an entry frees that state, so a pointer from StateOf is good
// only until the window is destroyed, and any sent message may destroy it.
std::map<HWND, std::unique_ptr<WindowState>>& Registry() {
  static std::map<HWND, std::unique_ptr<WindowState>> registry;
  return registry;
}

// Each registration takes the current value and then steps it by 4, so a destroyed window's handle
// is not handed out again.
uintptr_t g_nextHandle = 0x10010;

// Both notifiers do nothing when no backend is current, so the window model runs without one.
void NotifyBackendState(HWND hWnd) {
  if (Backend* backend = CurrentBackend()) backend->TopLevelStateChanged(hWnd);
}

void NotifyBackendAccessible(HWND hWnd) {
  if (Backend* backend = CurrentBackend()) backend->AccessibleChanged(hWnd);
}

// Invalidation repaints the window and every visible descendant (a parent
// paints over its children). A transparent child is painted over its
// parent's pixels, so its parent repaints first.
void MarkNeedsPaint(WindowState* s, bool erase) {
  s->needsPaint = true;
  // Erase is sticky: once requested, it stays set until PaintTree clears both flags, so a later
  // invalidation without erase cannot cancel it.
  s->needsErase = s->needsErase || erase;
  // Visible children are always marked with erase because the parent's paint covers them. Hidden
  // children are skipped, and ShowWindow marks them when they are shown.
  for (HWND child : s->children)
    if (WindowState* c = StateOf(child))
      if (c->style & WS_VISIBLE) MarkNeedsPaint(c, true);
}

void PaintTree(WindowState* s) {
  // A hidden child skips its whole subtree, but a top-level is painted whether or not it is
  // visible.
  if (!(s->style & WS_VISIBLE) && !IsTopLevel(s)) return;
  if (s->needsPaint) {
    HWND h = s->hwnd;
    SendMessageW(h, WM_PAINT, 0, 0);
    // The WM_PAINT handler may destroy the window, so its state is fetched again and the walk
    // stops if the window is gone.
    s = StateOf(h);
    if (!s) return;
    s->needsPaint = false;
    s->needsErase = false;
  }
  // children is kept front first, so reversing it paints the bottom sibling first and each higher
  // sibling over it. The copy keeps the walk valid if a handler changes the list.
  std::vector<HWND> children(s->children.rbegin(), s->children.rend());  // bottom first
  for (HWND child : children)
    if (WindowState* c = StateOf(child)) PaintTree(c);
}

// Ignores the root's own visibility and descends only into visible children, which matches what
// PaintTree reaches below a top-level.
bool TreeNeedsPaint(const WindowState* s) {
  if (s->needsPaint) return true;
  for (HWND child : s->children)
    if (const WindowState* c = StateOf(child))
      if ((c->style & WS_VISIBLE) && TreeNeedsPaint(c)) return true;
  return false;
}

// Touches only the WS_VISIBLE bit; callers send WM_SHOWWINDOW and tell the backend themselves.
void SetVisibleBit(WindowState* s, bool visible) {
  if (visible)
    s->style |= WS_VISIBLE;
  else
    s->style &= ~WS_VISIBLE;
}

// Shows or hides the owned top-levels of a window that is being minimised
// or restored.
void ShowOwnedWindows(HWND owner, bool show) {
  // Walks a copy of the stack because the WM_SHOWWINDOW handlers may create or destroy top-levels
  // while this runs.
  for (HWND h : std::vector<HWND>(TopLevelStack())) {
    WindowState* s = StateOf(h);
    if (!s || s->owner != owner) continue;
    // hiddenWithOwner records that the hide came from the owner. A later restore reshows only
    // those windows and leaves hidden the ones the program hid itself.
    if (!show && (s->style & WS_VISIBLE)) {
      SendMessageW(h, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
      if ((s = StateOf(h))) {
        SetVisibleBit(s, false);
        s->hiddenWithOwner = true;
        NotifyBackendState(h);
      }
    } else if (show && s->hiddenWithOwner) {
      s->hiddenWithOwner = false;
      SendMessageW(h, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
      if ((s = StateOf(h))) {
        SetVisibleBit(s, true);
        // A reshown window is marked for a full repaint with erase.
        MarkNeedsPaint(s, true);
        NotifyBackendState(h);
      }
    }
  }
}

}  // namespace

// SendMessageW pushes an entry here around each object's WindowProc and pops it afterwards, so the
// last entry is the message currently being handled.
std::vector<CurrentMessage>& MessageStack() {
  static std::vector<CurrentMessage> stack;
  return stack;
}

HWND RegisterWindow(CWnd* object, bool frameworkObject, DWORD exStyle, LPCWSTR className, LPCWSTR windowName,
                    DWORD style, const RECT& rect, HWND parent, UINT id, HWND owner) {
  auto state = std::make_unique<WindowState>();
  HWND hWnd = reinterpret_cast<HWND>(g_nextHandle);
  g_nextHandle += 4;
  state->hwnd = hWnd;
  state->object = object;
  state->frameworkObject = frameworkObject;
  state->className = className ? className : L"";
  state->text = windowName ? windowName : L"";
  // WS_VISIBLE is stripped, so every new window starts hidden; ShowWindow sets the bit later,
  // after sending WM_SHOWWINDOW.
  state->style = style & ~WS_VISIBLE;
  state->exStyle = exStyle;
  // Only child windows keep a control id; top-levels get 0.
  state->id = (style & WS_CHILD) ? id : 0;
  state->rect = rect;
  if (style & WS_CHILD) {
    state->parent = parent;
  } else {
    // A pop-up's owner is the top-level window of whatever it was given.
    HWND o = owner ? owner : parent;
    // For example, a pop-up given a button as owner is owned by that button's top-level, because
    // TopLevelOf climbs parents until it reaches a window without WS_CHILD.
    state->owner = o ? TopLevelOf(o) : nullptr;
  }
  WindowState* s = state.get();
  // The state is registered before the object receives the handle and before any stacking or
  // backend call, so StateOf finds the window from this point on.
  Registry()[hWnd] = std::move(state);
  if (object) object->m_hWnd = hWnd;
  if (s->style & WS_CHILD) {
    // If the parent handle is unknown, the child is still registered but sits in no child list, so
    // no paint walk reaches it.
    if (WindowState* p = StateOf(parent)) p->children.push_back(hWnd);  // new children go to the bottom
    NotifyBackendAccessible(hWnd);
  } else {
    TopLevelStack().push_back(hWnd);
    // Raising also tells the backend that the stacking changed. A brand-new top-level owns nothing
    // yet, so no owned windows move with it.
    RaiseTopLevel(hWnd);
    if (Backend* backend = CurrentBackend()) backend->TopLevelCreated(hWnd);
  }
  return hWnd;
}

// ---------------------------------------------------------------------------
// Registry and geometry helpers.

WindowState* StateOf(HWND hWnd) {
  // A null, unknown or already destroyed handle gives null, and most calls below begin with this
  // check.
  if (!hWnd) return nullptr;
  auto it = Registry().find(hWnd);
  return it == Registry().end() ? nullptr : it->second.get();
}

bool IsTopLevel(const WindowState* s) { return s && !(s->style & WS_CHILD); }
// The dialog class name is compared exactly, while the button and static names are compared
// ignoring case.
bool IsDialogClass(const WindowState* s) { return s && s->className == L"#32770"; }
bool IsButtonClass(const WindowState* s) { return s && EqualsIgnoringCase(s->className.c_str(), L"Button"); }
bool IsStaticClass(const WindowState* s) { return s && EqualsIgnoringCase(s->className.c_str(), L"Static"); }

// Climbs parent links to the first window without WS_CHILD. If the parent chain breaks before
// that, the result is null.
HWND TopLevelOf(HWND hWnd) {
  WindowState* s = StateOf(hWnd);
  while (s && !IsTopLevel(s)) s = StateOf(s->parent);
  return s ? s->hwnd : nullptr;
}

// Sums rect offsets from the window up to and including its top-level, whose rect is already in
// screen pixels. For example, a child at (10,20) in a top-level at (100,50) has its screen origin
// at (110,70).
POINT ScreenOrigin(HWND hWnd) {
  POINT p{0, 0};
  for (WindowState* s = StateOf(hWnd); s; s = IsTopLevel(s) ? nullptr : StateOf(s->parent)) {
    p.x += s->rect.left;
    p.y += s->rect.top;
  }
  return p;
}

// Does the same sum but stops before the top-level. A top-level therefore gives (0,0), and the
// child in the example above gives (10,20).
POINT OriginInTopLevel(HWND hWnd) {
  POINT p{0, 0};
  for (WindowState* s = StateOf(hWnd); s && !IsTopLevel(s); s = StateOf(s->parent)) {
    p.x += s->rect.left;
    p.y += s->rect.top;
  }
  return p;
}

RECT VisibleRectInTopLevel(HWND hWnd) {
  WindowState* s = StateOf(hWnd);
  if (!s) return RECT{0, 0, 0, 0};
  POINT o = OriginInTopLevel(hWnd);
  RECT r{o.x, o.y, o.x + (s->rect.right - s->rect.left), o.y + (s->rect.bottom - s->rect.top)};
  // Intersects the rectangle with each ancestor's rectangle in top-level pixels, taking the
  // top-level's own rect at (0,0) and stopping after it. For example, a 50x50 child at (40,40) in
  // a 60x60 top-level gives (40,40)-(60,60).
  for (WindowState* p = StateOf(s->parent); p && !IsTopLevel(s); s = p, p = StateOf(p->parent)) {
    POINT po = IsTopLevel(p) ? POINT{0, 0} : OriginInTopLevel(p->hwnd);
    RECT pr{po.x, po.y, po.x + (p->rect.right - p->rect.left), po.y + (p->rect.bottom - p->rect.top)};
    r.left = std::max(r.left, pr.left);
    r.top = std::max(r.top, pr.top);
    r.right = std::min(r.right, pr.right);
    r.bottom = std::min(r.bottom, pr.bottom);
    if (IsTopLevel(p)) break;
  }
  // An empty intersection collapses to zero width or height at its left or top edge instead of
  // staying inverted.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Bottom first, so the last element is the topmost top-level.
std::vector<HWND>& TopLevelStack() {
  static std::vector<HWND> stack;
  return stack;
}

// Moves the window to the top, then raises each window it owns from lowest to highest, each
// followed by its own owned windows. After the call the window's owned windows sit above it in
// their previous relative order. A handle not in the stack, such as a child's, is ignored without
// telling the backend.
void RaiseTopLevel(HWND hWnd) {
  auto& stack = TopLevelStack();
  auto it = std::find(stack.begin(), stack.end(), hWnd);
  if (it == stack.end()) return;
  stack.erase(it);
  stack.push_back(hWnd);
  // Owned windows stay above their owners.
  for (HWND h : std::vector<HWND>(stack)) {
    WindowState* s = StateOf(h);
    if (s && s->owner == hWnd) RaiseTopLevel(h);
  }
  if (Backend* backend = CurrentBackend()) backend->StackingChanged();
}

cairo_surface_t* BackingSurface(HWND topLevel) {
  WindowState* s = StateOf(topLevel);
  if (!s) return nullptr;
  // Both sizes are clamped to at least 1, so a window of zero size still gets a surface.
  int w = std::max<LONG>(1, s->rect.right - s->rect.left), h = std::max<LONG>(1, s->rect.bottom - s->rect.top);
  const int scale = DisplayScale();
  // An existing surface is kept only while its logical size and scale still match the window and
  // the display; a change in either makes a new one.
  if (s->backing &&
      (LogicalWidth(s->backing) != w || LogicalHeight(s->backing) != h || SurfaceScale(s->backing) != scale)) {
    cairo_surface_destroy(s->backing);
    s->backing = nullptr;
  }
  if (!s->backing) s->backing = CreateLogicalSurface(w, h, scale);
  return s->backing;
}

void MarkPresentDirty(HWND topLevel) {
  if (WindowState* s = StateOf(topLevel)) s->presentDirty = true;
}

namespace {

// Builds what the screen shows of a top-level window.
void Present(WindowState* s) {
  // The presented picture is rebuilt from scratch on each call, and the previous one is released
  // first.
  s->presentDirty = false;
  if (s->presented) cairo_surface_destroy(s->presented);
  s->presented = nullptr;
  if (s->exStyle & WS_EX_LAYERED) {
    // UpdateLayeredWindow content takes precedence over SetLayeredWindowAttributes and is shared
    // by reference rather than copied.
    if (s->layeredPicture) {
      s->presented = cairo_surface_reference(s->layeredPicture);
    } else if (s->layeredAttributes) {
      cairo_surface_t* src = BackingSurface(s->hwnd);
      cairo_surface_flush(src);
      int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
      cairo_surface_t* out = CreateSurfaceLike(src);
      cairo_surface_flush(out);
      const unsigned char* sp = cairo_image_surface_get_data(src);
      unsigned char* dp = cairo_image_surface_get_data(out);
      int ss = cairo_image_surface_get_stride(src), ds = cairo_image_surface_get_stride(out);
      // Builds the colour key in the pixel layout used here (alpha in the top byte, then red,
      // green and blue), so it can be compared with whole pixels. For example, the key
      // RGB(255,0,255) becomes 0xFFFF00FF.
      uint32_t key = 0xFF000000u | (static_cast<uint32_t>(GetRValue(s->colorKey)) << 16) |
                     (static_cast<uint32_t>(GetGValue(s->colorKey)) << 8) | GetBValue(s->colorKey);
      bool useKey = s->layeredFlags & LWA_COLORKEY;
      unsigned alpha = (s->layeredFlags & LWA_ALPHA) ? s->constantAlpha : 255;
      for (int y = 0; y < h; ++y) {
        auto* srow = reinterpret_cast<const uint32_t*>(sp + y * ss);
        auto* drow = reinterpret_cast<uint32_t*>(dp + y * ds);
        for (int x = 0; x < w; ++x) {
          uint32_t px = srow[x] | 0xFF000000u;  // painted content is opaque
          // The key is tested before alpha, so keyed pixels are fully transparent whatever the
          // constant alpha is.
          if (useKey && px == key) {
            drow[x] = 0;
          } else if (alpha == 255) {
            drow[x] = px;
          } else {
            // Other pixels take the constant alpha, and each colour is scaled by it. For example,
            // alpha 128 on pure red 0xFFFF0000 gives red 255*128/255 = 128, which is stored as
            // 0x80800000.
            uint32_t a = alpha, r = ((px >> 16) & 0xFF) * a / 255, g = ((px >> 8) & 0xFF) * a / 255, b = (px & 0xFF) * a / 255;
            drow[x] = (a << 24) | (r << 16) | (g << 8) | b;
          }
        }
      }
      cairo_surface_mark_dirty(out);
      s->presented = out;
    }
    // A layered window that received no layered call shows nothing.
  } else {
    // An ordinary window shows its backing surface directly, shared by reference.
    s->presented = cairo_surface_reference(BackingSurface(s->hwnd));
  }
  if (Backend* backend = CurrentBackend()) backend->TopLevelContentChanged(s->hwnd);
}

}  // namespace

bool UpdateAllWindows() {
  bool did = false;
  // Walks a copy of the stack because painting can create or destroy top-levels.
  for (HWND top : std::vector<HWND>(TopLevelStack())) {
    WindowState* s = StateOf(top);
    if (!s) continue;
    if (TreeNeedsPaint(s)) {
      PaintTree(s);
      did = true;
      // A repaint always forces a new presentation, because the presented surface may be a
      // separate layered copy of the old backing.
      if ((s = StateOf(top))) s->presentDirty = true;
    }
    if (s && s->presentDirty) {
      Present(s);
      did = true;
    }
  }
  return did;
}

cairo_surface_t* PresentedSurface(HWND topLevel) {
  WindowState* s = StateOf(topLevel);
  if (!s) return nullptr;
  // When this window is out of date, every dirty top-level is brought up to date, not only this
  // one.
  if (s->presentDirty) UpdateAllWindows();
  return s->presented;
}

cairo_surface_t* PaintedSurface(HWND topLevel) {
  WindowState* s = StateOf(topLevel);
  if (!s || !IsTopLevel(s)) return nullptr;
  // Finishes all pending paint before handing out the backing surface. A child window gets null.
  UpdateAllWindows();
  return BackingSurface(topLevel);
}

// ---------------------------------------------------------------------------
// Raw window API.

BOOL IsWindow(HWND hWnd) { return StateOf(hWnd) != nullptr; }

// Unknown handles answer 0. A window without an object goes to the built-in procedure and is not
// recorded on the message stack; otherwise the message stays on the stack for the duration of
// WindowProc.
LRESULT SendMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState* s = StateOf(hWnd);
  if (!s) return 0;
  CWnd* object = s->object;
  if (!object) return BuiltInWindowProc(hWnd, message, wParam, lParam);
  MessageStack().push_back({hWnd, message, wParam, lParam});
  LRESULT result = object->WindowProc(message, wParam, lParam);
  MessageStack().pop_back();
  return result;
}

// Only the style, extended style and id are stored, and every other index reads 0.
LONG GetWindowLongW(HWND hWnd, int index) {
  WindowState* s = StateOf(hWnd);
  if (!s) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(s->style);
    case GWL_EXSTYLE: return static_cast<LONG>(s->exStyle);
    case GWL_ID: return static_cast<LONG>(s->id);
    default: return 0;
  }
}

// An unknown index changes nothing and answers 0. A style change neither repaints nor notifies the
// backend; only extended-style changes have side effects.
LONG SetWindowLongW(HWND hWnd, int index, LONG value) {
  WindowState* s = StateOf(hWnd);
  if (!s) return 0;
  LONG old = GetWindowLongW(hWnd, index);
  switch (index) {
    case GWL_STYLE: s->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: {
      DWORD was = s->exStyle;
      s->exStyle = static_cast<DWORD>(value);
      if ((was & WS_EX_LAYERED) && !(s->exStyle & WS_EX_LAYERED)) {
        // Leaving the layered mode drops the layered content.
        if (s->layeredPicture) cairo_surface_destroy(s->layeredPicture);
        s->layeredPicture = nullptr;
        s->layeredAttributes = false;
        MarkNeedsPaint(s, true);
      }
      // Any change to a top-level's extended style re-presents it and tells the backend, since the
      // layered, tool-window and app-window flags decide how it is shown.
      if (IsTopLevel(s) && was != s->exStyle) {
        s->presentDirty = true;
        NotifyBackendState(hWnd);
      }
      break;
    }
    case GWL_ID: s->id = static_cast<UINT>(value); break;
    default: return 0;
  }
  return old;
}

BOOL GetWindowRect(HWND hWnd, RECT* rect) {
  WindowState* s = StateOf(hWnd);
  if (!s || !rect) return FALSE;
  POINT o = ScreenOrigin(hWnd);
  *rect = RECT{o.x, o.y, o.x + (s->rect.right - s->rect.left), o.y + (s->rect.bottom - s->rect.top)};
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* rect) {
  WindowState* s = StateOf(hWnd);
  if (!s || !rect) return FALSE;
  *rect = RECT{0, 0, s->rect.right - s->rect.left, s->rect.bottom - s->rect.top};
  return TRUE;
}

// Subtracts the window's screen origin. For the child at screen origin (110,70), the screen point
// (115,75) becomes the client point (5,5).
BOOL ScreenToClient(HWND hWnd, POINT* point) {
  if (!StateOf(hWnd) || !point) return FALSE;
  POINT o = ScreenOrigin(hWnd);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WindowState* s = StateOf(hWnd);
  if (!s) return FALSE;
  RECT old = s->rect;
  if (flags & SWP_NOMOVE) {
    x = old.left;
    y = old.top;
  }
  if (flags & SWP_NOSIZE) {
    cx = old.right - old.left;
    cy = old.bottom - old.top;
  }
  // Negative sizes are clamped to 0, so the stored rect is never inverted.
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;
  s->rect = RECT{x, y, x + cx, y + cy};
  bool moved = old.left != x || old.top != y;
  bool sized = (old.right - old.left) != cx || (old.bottom - old.top) != cy;

  // Only a null insertAfter reorders. A top-level is then raised with its owned windows, and a
  // child moves to the front of its parent's children; any other insertAfter leaves the z-order as
  // it was.
  if (!(flags & SWP_NOZORDER) && !insertAfter) {
    if (IsTopLevel(s)) {
      RaiseTopLevel(hWnd);
    } else if (WindowState* p = StateOf(s->parent)) {
      auto& siblings = p->children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), hWnd), siblings.end());
      siblings.insert(siblings.begin(), hWnd);
    }
  }
  if (sized && IsTopLevel(s)) {
    // The content no longer fits: paint it anew at the new size.
    if (s->backing) cairo_surface_destroy(s->backing);
    s->backing = nullptr;
    MarkNeedsPaint(s, true);
    s->presentDirty = true;
  }
  // A moved or resized child repaints its whole top-level, since the area it left must be redrawn
  // as well.
  if (!IsTopLevel(s) && (moved || sized) && !(flags & SWP_NOREDRAW)) {
    if (WindowState* top = StateOf(TopLevelOf(hWnd))) MarkNeedsPaint(top, true);
  }
  // A z-order request also notifies the backend about a top-level even when nothing moved.
  if (IsTopLevel(s) && (moved || sized || !(flags & SWP_NOZORDER))) NotifyBackendState(hWnd);
  if (!IsTopLevel(s) && s->nativeWidget)
    if (Backend* backend = CurrentBackend()) backend->NativeChildrenChanged(TopLevelOf(hWnd));
  // Messages go out after the state and the backend are updated, so handlers see the new
  // rectangle. WM_SIZE is skipped if the WM_MOVE handler destroyed the window.
  if (moved) SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(x, y));
  if (sized && StateOf(hWnd)) SendMessageW(hWnd, WM_SIZE, 0, MAKELPARAM(cx, cy));
  // The show and hide flags go through ShowWindow, so WM_SHOWWINDOW and repaints follow. SW_SHOWNA
  // shows without restoring an iconic window.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hWnd, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
  return TRUE;
}

BOOL SetForegroundWindow(HWND hWnd) {
  WindowState* s = StateOf(hWnd);
  // Only top-levels can be brought forward; a child answers FALSE.
  if (!s || !IsTopLevel(s)) return FALSE;
  RaiseTopLevel(hWnd);
  if (Backend* backend = CurrentBackend()) backend->ActivateTopLevel(hWnd);
  return TRUE;
}

// A repaint of FALSE becomes SWP_NOREDRAW, which only suppresses the repaint of a moved child's
// top-level. A resized top-level is repainted regardless.
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Returns whether the window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND hWnd, int command) {
  WindowState* s = StateOf(hWnd);
  if (!s) return FALSE;
  bool wasVisible = (s->style & WS_VISIBLE) != 0;
  bool top = IsTopLevel(s);
  switch (command) {
    case SW_HIDE:
      // Hiding a window that is already hidden sends nothing.
      if (!wasVisible) break;
      SendMessageW(hWnd, WM_SHOWWINDOW, FALSE, 0);
      if (!(s = StateOf(hWnd))) return FALSE;
      SetVisibleBit(s, false);
      // A hidden top-level needs only a backend update, while a hidden child leaves an area that
      // its top-level must repaint.
      if (top)
        NotifyBackendState(hWnd);
      else if (WindowState* t = StateOf(TopLevelOf(hWnd)))
        MarkNeedsPaint(t, true);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      // When the backend reports Minimises() as false, a visible top-level is handed to it to
      // minimise, and the model's iconic state is left unchanged.
      if (top && wasVisible && CurrentBackend() && !CurrentBackend()->Minimises()) {
        CurrentBackend()->AskToMinimise(hWnd);
        break;
      }
      // Minimising a hidden window shows it first.
      if (!wasVisible) {
        SendMessageW(hWnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(s = StateOf(hWnd))) return FALSE;
        SetVisibleBit(s, true);
      }
      // Only top-levels become iconic, and a top-level's owned windows hide along with it.
      if (top && !s->iconic) {
        s->iconic = true;
        s->style |= WS_MINIMIZE;
        ShowOwnedWindows(hWnd, false);
        if ((s = StateOf(hWnd))) {
          MarkNeedsPaint(s, true);
          NotifyBackendState(hWnd);
        }
      }
      break;
    default: {  // the showing commands
      // SW_SHOW, SW_SHOWNA and SW_SHOWNOACTIVATE show a minimised top-level without restoring it;
      // any other showing command un-minimises it.
      bool restore = top && s->iconic && command != SW_SHOWNA && command != SW_SHOW && command != SW_SHOWNOACTIVATE;
      if (!wasVisible) {
        SendMessageW(hWnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(s = StateOf(hWnd))) return FALSE;
        SetVisibleBit(s, true);
        // Showing a window directly clears hiddenWithOwner, so a later restore of its owner will
        // not show it again.
        s->hiddenWithOwner = false;
        MarkNeedsPaint(s, true);
        if (!top)
          if (WindowState* t = StateOf(TopLevelOf(hWnd))) MarkNeedsPaint(t, true);
      }
      if (restore) {
        s->iconic = false;
        s->style &= ~WS_MINIMIZE;
        MarkNeedsPaint(s, true);
        ShowOwnedWindows(hWnd, true);
      }
      if (top && (!wasVisible || restore)) {
        // Only a window going from hidden to shown is raised; restoring a minimised window that is
        // already visible keeps its place.
        if (!wasVisible) RaiseTopLevel(hWnd);
        if (StateOf(hWnd)) NotifyBackendState(hWnd);
      }
      break;
    }
  }
  // Any show command on a child with a native widget makes the backend place that child's widgets
  // again.
  if ((s = StateOf(hWnd)) && !top && s->nativeWidget)
    if (Backend* backend = CurrentBackend()) backend->NativeChildrenChanged(TopLevelOf(hWnd));
  // Accessibility is told only when a child's visible bit actually flipped.
  if (s && !top && wasVisible != ((s->style & WS_VISIBLE) != 0)) NotifyBackendAccessible(hWnd);
  return wasVisible ? TRUE : FALSE;
}

// A window counts as visible only if it and every ancestor up to its top-level have WS_VISIBLE;
// the iconic state is not considered.
BOOL IsWindowVisible(HWND hWnd) {
  for (WindowState* s = StateOf(hWnd); s; s = IsTopLevel(s) ? nullptr : StateOf(s->parent))
    if (!(s->style & WS_VISIBLE)) return FALSE;
  return StateOf(hWnd) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
  WindowState* s = StateOf(hWnd);
  return s && s->iconic ? TRUE : FALSE;
}

// Returns the previous disabled state, and WM_ENABLE is sent only on a change. For example,
// disabling an enabled window sends WM_ENABLE(0) and returns FALSE; disabling it again sends
// nothing and returns TRUE.
BOOL EnableWindow(HWND hWnd, BOOL enable) {
  WindowState* s = StateOf(hWnd);
  if (!s) return FALSE;
  BOOL wasDisabled = (s->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable)
    s->style &= ~WS_DISABLED;
  else
    s->style |= WS_DISABLED;
  if (wasDisabled == !enable) return wasDisabled;
  SendMessageW(hWnd, WM_ENABLE, enable, 0);
  NotifyBackendAccessible(hWnd);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
  WindowState* s = StateOf(hWnd);
  return s && !(s->style & WS_DISABLED) ? TRUE : FALSE;
}

// The rectangle argument is ignored, so the whole window and its visible descendants are marked. A
// transparent child marks its parent instead.
BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL erase) {
  WindowState* s = StateOf(hWnd);
  if (!s) return FALSE;
  if (!IsTopLevel(s) && (s->exStyle & WS_EX_TRANSPARENT))
    if (WindowState* p = StateOf(s->parent)) {
      MarkNeedsPaint(p, true);
      return TRUE;
    }
  MarkNeedsPaint(s, erase != 0);
  if (Backend* backend = CurrentBackend()) backend->Wake();
  return TRUE;
}

// For a top-level this is its owner, and for a child its parent.
HWND GetParent(HWND hWnd) {
  WindowState* s = StateOf(hWnd);
  if (!s) return nullptr;
  return IsTopLevel(s) ? s->owner : s->parent;
}

HWND OwnerOf(HWND hWnd) {
  WindowState* s = StateOf(hWnd);
  return s ? s->owner : nullptr;
}

// Searches only direct children, front first, so when ids are duplicated the topmost child wins.
HWND GetDlgItem(HWND dialog, int id) {
  WindowState* s = StateOf(dialog);
  if (!s) return nullptr;
  for (HWND child : s->children)
    if (WindowState* c = StateOf(child))
      if (static_cast<int>(c->id) == id) return child;
  return nullptr;
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR text) {
  if (!StateOf(hWnd)) return FALSE;
  // Does not write the stored text itself; it sends WM_SETTEXT and passes null as an empty string.
  SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L""));
  return TRUE;
}

std::wstring GetWindowTextString(HWND hWnd) {
  WindowState* s = StateOf(hWnd);
  return s ? s->text : std::wstring();
}

std::wstring WindowTitle(HWND hWnd) { return GetWindowTextString(hWnd); }

// Falls back to the small icon when no big icon is set.
HICON WindowBigIcon(HWND topLevel) {
  WindowState* s = StateOf(topLevel);
  return s ? (s->bigIcon ? s->bigIcon : s->smallIcon) : nullptr;
}

// Returns a copy, so callers may iterate over it while windows are raised or destroyed.
std::vector<HWND> TopLevelWindowsBottomUp() { return TopLevelStack(); }

// Shown means visible, not minimised and not hidden along with its owner.
bool TopLevelShown(HWND topLevel) {
  WindowState* s = StateOf(topLevel);
  return s && IsTopLevel(s) && (s->style & WS_VISIBLE) && !s->iconic && !s->hiddenWithOwner;
}

bool TopLevelIsShaped(HWND topLevel) {
  WindowState* s = StateOf(topLevel);
  return s && (s->exStyle & WS_EX_LAYERED);
}

bool TopLevelHasTaskbarEntry(HWND topLevel) {
  WindowState* s = StateOf(topLevel);
  if (!s) return false;
  // WS_EX_APPWINDOW forces a taskbar entry. Otherwise only unowned windows that are not tool
  // windows get one.
  if (s->exStyle & WS_EX_APPWINDOW) return true;
  return !s->owner && !(s->exStyle & WS_EX_TOOLWINDOW);
}

BOOL DestroyWindow(HWND hWnd) {
  WindowState* s = StateOf(hWnd);
  if (!s) return FALSE;
  // Owned windows go first, then the window, then its children.
  if (IsTopLevel(s))
    for (HWND h : std::vector<HWND>(TopLevelStack()))
      if (WindowState* o = StateOf(h))
        if (o->owner == hWnd) DestroyWindow(h);
  // Each handler call below can destroy the window re-entrantly; when that happens, this call
  // stops and reports success.
  if (!(s = StateOf(hWnd))) return TRUE;
  // The window is marked hidden before WM_DESTROY, and the backend is told while its state still
  // exists.
  if (s->style & WS_VISIBLE) SetVisibleBit(s, false);
  if (IsTopLevel(s)) NotifyBackendState(hWnd);
  SendMessageW(hWnd, WM_DESTROY, 0, 0);
  if (!(s = StateOf(hWnd))) return TRUE;
  // Children are destroyed after WM_DESTROY, walking a copy because each child removes itself from
  // this list.
  for (HWND child : std::vector<HWND>(s->children)) DestroyWindow(child);
  if (!(s = StateOf(hWnd))) return TRUE;
  ForgetWindowInInput(hWnd);
  bool top = IsTopLevel(s);
  if (top) {
    auto& stack = TopLevelStack();
    stack.erase(std::remove(stack.begin(), stack.end(), hWnd), stack.end());
    if (Backend* backend = CurrentBackend()) backend->TopLevelDestroyed(hWnd);
  } else if (WindowState* p = StateOf(s->parent)) {
    p->children.erase(std::remove(p->children.begin(), p->children.end(), hWnd), p->children.end());
    if (s->nativeWidget)
      if (Backend* backend = CurrentBackend()) backend->NativeChildrenChanged(p->hwnd);
    MarkNeedsPaint(p, true);
    NotifyBackendAccessible(p->hwnd);
  }
  // Destroy hooks run after the children are gone and the window has left its list, but while its
  // state still exists. They run from a copy.
  for (auto& hook : std::vector<std::function<void()>>(s->destroyHooks)) hook();
  if (!(s = StateOf(hWnd))) return TRUE;
  // The state is moved out before its registry entry is erased so that its surfaces and object can
  // still be released afterwards. Only framework-made objects are deleted; other objects just lose
  // their handle.
  std::unique_ptr<WindowState> owned = std::move(Registry()[hWnd]);
  Registry().erase(hWnd);
  CWnd* object = owned->object;
  if (object) {
    object->m_hWnd = nullptr;
    if (owned->frameworkObject) delete object;
  }
  if (owned->presented) cairo_surface_destroy(owned->presented);
  if (owned->layeredPicture) cairo_surface_destroy(owned->layeredPicture);
  if (owned->backing) cairo_surface_destroy(owned->backing);
  return TRUE;
}

void AddDestroyHook(HWND hWnd, std::function<void()> hook) {
  if (WindowState* s = StateOf(hWnd)) s->destroyHooks.push_back(std::move(hook));
}

std::vector<NativeChild> NativeChildrenOf(HWND topLevel) {
  std::vector<NativeChild> out;
  for (auto& entry : Registry()) {
    WindowState* s = entry.second.get();
    // Walks the whole registry, so the order follows the handle values, not the z-order. Each
    // entry carries the child's clipped rectangle and whether the child is truly visible.
    if (!s->nativeWidget || IsTopLevel(s) || TopLevelOf(s->hwnd) != topLevel) continue;
    out.push_back(NativeChild{s->hwnd, s->nativeWidget, VisibleRectInTopLevel(s->hwnd), IsWindowVisible(s->hwnd) != 0});
  }
  return out;
}

void AttachNativeWidget(HWND child, GtkWidget* widget) {
  WindowState* s = StateOf(child);
  if (!s) return;
  // Replaces any widget already attached, then asks the backend to place the top-level's native
  // children again.
  s->nativeWidget = widget;
  if (Backend* backend = CurrentBackend()) backend->NativeChildrenChanged(TopLevelOf(child));
}
