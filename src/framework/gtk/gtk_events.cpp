// The gtk backend's input: pointer, key, iconify, configure, focus and
// close events of the top-level windows, fed into the window model. Events
// that belong to a native child widget (the browser) are left to it.
#include <gtk/gtk.h>

#include <algorithm>

#include "framework/core/geometry.h"
#include "framework/gtk/gtk_backend.h"
#include "framework/gtk/gtk_keys.h"
#include "framework/gtk/gtk_toplevel.h"
#include "framework/windows/input.h"
#include "framework/windows/messages.h"
#include "framework/windows/window.h"
#include "framework/windows/window_query.h"

namespace {

// Whether the event arrived on the top-level's own window rather than on a
// native child's window propagating up.
bool OnOwnWindow(GtkTopLevel* top, GdkWindow* eventWindow) {
  return eventWindow && eventWindow == gtk_widget_get_window(top->window);
}

bool OverShownNativeChild(GtkTopLevel* top, double x, double y) {
  for (const NativeChild& child : NativeChildrenOf(top->hwnd)) {
    if (child.shown && child.widget && x >= child.rect.left && x < child.rect.right && y >= child.rect.top &&
        y < child.rect.bottom)
      return true;
  }
  return false;
}

int Round(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// The handlers copy what they need before calling into the model: the
// model may destroy the window (and this backend's record of it) while it
// handles the input.

gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  // Double and triple presses are GDK's own additions; the model counts
  // clicks itself from the plain presses.
  if (event->type != GDK_BUTTON_PRESS || event->button != 1) return FALSE;
  if (!OnOwnWindow(top, event->window) || OverShownNativeChild(top, event->x, event->y)) return FALSE;
  InputButton(top->hwnd, Round(event->x_root), Round(event->y_root), true);
  return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  if (event->button != 1 || !OnOwnWindow(top, event->window)) return FALSE;
  // X keeps delivering to the pressed window until release; which window
  // takes the release (capture, or the one under the pointer) is the
  // model's decision.
  InputButton(nullptr, Round(event->x_root), Round(event->y_root), false);
  top->backend->VerifyPlacesSoon();
  return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  if (!OnOwnWindow(top, event->window)) return FALSE;
  // The X server knows the real stacking (a window manager may have raised
  // a window), so the window it reports is the one under the pointer;
  // while the button is down it reports the pressed window instead, and
  // the model finds the window itself.
  HWND under = (event->state & GDK_BUTTON1_MASK) ? nullptr : top->hwnd;
  InputPointerMove(under, Round(event->x_root), Round(event->y_root));
  return TRUE;
}

gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  if (!OnOwnWindow(top, event->window) || event->mode != GDK_CROSSING_NORMAL) return FALSE;
  if (event->detail == GDK_NOTIFY_INFERIOR) {
    // Into a native child (the browser): still over this window, but over
    // the child's region now, which takes hover off the controls.
    InputPointerMove(nullptr, Round(event->x_root), Round(event->y_root));
  } else {
    InputPointerLeft(top->hwnd);
  }
  return FALSE;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  UINT vk = WindowKeyFromKeyval(event->keyval);
  if (!vk) return FALSE;
  const bool alt = (event->state & GDK_MOD1_MASK) != 0;
  // Keys go to the page while the browser has the focus; Alt+F4 is the
  // window's own.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top->window));
  const bool browserFocused = focus && gtk_widget_is_ancestor(focus, top->fixed);
  if (browserFocused && !(vk == VK_F4 && alt)) return FALSE;
  InputKey(top->hwnd, vk, alt);
  return TRUE;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  if (!(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
  HWND hwnd = top->hwnd;
  // Owned windows hide and show with their owner in the model; the window
  // manager iconifying them along with it is no news.
  if (OwnerOf(hwnd)) return FALSE;
  const bool iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  if (!iconified) top->iconifyRequested = false;
  if (iconified != (IsIconic(hwnd) != FALSE)) InputIconicChanged(hwnd, iconified);
  return FALSE;
}

// Enough for the reports still under way while the window is dragged.
constexpr size_t kMovesRemembered = 16;

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  const POINT at{event->x, event->y};
  // Without a window manager only this program moves its windows.
  if (!WindowManagerRunning() || !gtk_widget_get_mapped(top->window)) return FALSE;
  RECT& applied = top->rect;
  if (applied.left == at.x && applied.top == at.y) return FALSE;
  // A place this program asked for is the late answer to its own move: a
  // window manager reports a window's place again whenever it handles a
  // request for it, and a reparented window's place is read only when its
  // event is handled, so reports come late, twice, and out of order.
  const std::vector<POINT>& asked = top->recentMoves;
  if (std::find(asked.begin(), asked.end(), at) != asked.end()) return FALSE;
  // The window is there already: the model's move must not be sent back.
  applied = RECT{at.x, at.y, at.x + (applied.right - applied.left), at.y + (applied.bottom - applied.top)};
  InputWindowMoved(top->hwnd, at.x, at.y);
  // Such a report may also be a passing one: while i3 reparents a window it
  // reports places the window never settles at. Once the manager is done,
  // the places the X server has are the windows' own.
  top->backend->VerifyPlacesSoon();
  return FALSE;
}

gboolean OnMapEvent(GtkWidget*, GdkEvent*, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  top->onScreen = true;
  top->backend->TopLevelMapped(top);
  return FALSE;
}

gboolean OnUnmapEvent(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkTopLevel*>(data)->onScreen = false;
  return FALSE;
}

// A window manager that keeps no minimised windows (i3) answers the
// request to minimise by setting the window's WM_STATE back to normal: the
// window stays on the screen, so the model's window is restored too, and
// its owned windows show again.
gboolean OnPropertyNotify(GtkWidget*, GdkEventProperty* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  if (!top->iconifyRequested || event->state != GDK_PROPERTY_NEW_VALUE ||
      event->atom != gdk_atom_intern_static_string("WM_STATE"))
    return FALSE;
  GdkAtom type = GDK_NONE;
  gint format = 0, length = 0;
  guchar* value = nullptr;
  constexpr long kNormalState = 1;
  bool normal = gdk_property_get(event->window, event->atom, event->atom, 0, 1, FALSE, &type, &format, &length,
                                 &value) &&
                format == 32 && length >= static_cast<gint>(sizeof(long)) && value &&
                *reinterpret_cast<long*>(value) == kNormalState;
  g_free(value);
  HWND hwnd = top->hwnd;
  if (normal && IsIconic(hwnd)) {
    top->iconifyRequested = false;
    InputIconicChanged(hwnd, false);
  }
  return FALSE;
}

gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  top->backend->TopLevelFocused(top->hwnd);
  return FALSE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  InputCloseRequest(static_cast<GtkTopLevel*>(data)->hwnd);
  return TRUE;  // the model decides whether the window goes
}

}  // namespace

void RequestMove(GtkTopLevel* top, int x, int y) {
  std::vector<POINT>& asked = top->recentMoves;
  if (asked.size() >= kMovesRemembered) asked.erase(asked.begin());
  asked.push_back(POINT{x, y});
  gtk_window_move(GTK_WINDOW(top->window), x, y);
}

void ConnectTopLevelEvents(GtkTopLevel* top) {
  gtk_widget_add_events(top->window, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                         GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK | GDK_STRUCTURE_MASK |
                                         GDK_FOCUS_CHANGE_MASK | GDK_PROPERTY_CHANGE_MASK);
  g_signal_connect(top->window, "button-press-event", G_CALLBACK(OnButtonPress), top);
  g_signal_connect(top->window, "button-release-event", G_CALLBACK(OnButtonRelease), top);
  g_signal_connect(top->window, "motion-notify-event", G_CALLBACK(OnMotion), top);
  g_signal_connect(top->window, "leave-notify-event", G_CALLBACK(OnLeave), top);
  g_signal_connect(top->window, "key-press-event", G_CALLBACK(OnKeyPress), top);
  g_signal_connect(top->window, "window-state-event", G_CALLBACK(OnWindowState), top);
  g_signal_connect(top->window, "configure-event", G_CALLBACK(OnConfigure), top);
  g_signal_connect(top->window, "focus-in-event", G_CALLBACK(OnFocusIn), top);
  g_signal_connect(top->window, "map-event", G_CALLBACK(OnMapEvent), top);
  g_signal_connect(top->window, "unmap-event", G_CALLBACK(OnUnmapEvent), top);
  g_signal_connect(top->window, "property-notify-event", G_CALLBACK(OnPropertyNotify), top);
  g_signal_connect(top->window, "delete-event", G_CALLBACK(OnDelete), top);
}
