// The gtk backend's input: pointer, key, iconify, configure and close
// events of the native windows, fed into the window model. A point of a
// native window is a point of its group's host in the model, scaled by the
// window's fit; the model's window there is the group's topmost one whose
// picture takes the pointer. Events that belong to a native child widget
// (the browser) are left to it.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cmath>
#include <utility>
#include <vector>

#include "framework/gtk/gtk_backend.h"
#include "framework/gtk/gtk_keys.h"
#include "framework/gtk/gtk_toplevel.h"
#include "framework/windows/input.h"
#include "framework/windows/messages.h"
#include "framework/windows/window.h"
#include "framework/windows/window_group.h"
#include "framework/windows/window_query.h"

namespace {

// The event's point in the model, when it arrived on the native window
// itself or on its upper layer rather than on a native child's window
// propagating up.
bool ModelPoint(GtkTopLevel* top, GdkWindow* eventWindow, double x, double y, POINT* out) {
  if (!eventWindow) return false;
  if (eventWindow == gtk_widget_get_window(top->upper)) {
    x += top->upperRect.left;
    y += top->upperRect.top;
  } else if (eventWindow != gtk_widget_get_window(top->window)) {
    return false;
  }
  *out = POINT{top->rect.left + static_cast<int>(std::floor(x / top->fit)),
               top->rect.top + static_cast<int>(std::floor(y / top->fit))};
  return true;
}

// The handlers copy what they need before calling into the model: the
// model may destroy the window (and this backend's record of it) while it
// handles the input.

gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  // Double and triple presses are GDK's own additions; the model counts
  // clicks itself from the plain presses.
  POINT p;
  if (event->type != GDK_BUTTON_PRESS || event->button != 1 || !ModelPoint(top, event->window, event->x, event->y, &p))
    return FALSE;
  HWND under = GroupWindowAt(top->hwnd, p.x, p.y);
  if (under) InputButton(under, p.x, p.y, true);
  return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  POINT p;
  if (event->button == 1) top->backend->CancelMove();
  if (event->button != 1 || !ModelPoint(top, event->window, event->x, event->y, &p)) return FALSE;
  // The pressed window keeps the pointer until release; which window takes
  // the release (capture, or the one under the pointer) is the model's
  // decision.
  InputButton(nullptr, p.x, p.y, false);
  return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  if (top->backend->ContinueMove(top, event->x_root, event->y_root, event->state)) return TRUE;
  POINT p;
  if (!ModelPoint(top, event->window, event->x, event->y, &p)) return FALSE;
  // While the button is down the model finds the window itself (capture).
  if (event->state & GDK_BUTTON1_MASK) {
    InputPointerMove(nullptr, p.x, p.y);
    return TRUE;
  }
  HWND under = GroupWindowAt(top->hwnd, p.x, p.y);
  if (under)
    InputPointerMove(under, p.x, p.y);
  else
    InputPointerLeft(top->hwnd);
  return TRUE;
}

gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  POINT p;
  if (!ModelPoint(top, event->window, event->x, event->y, &p) || event->mode != GDK_CROSSING_NORMAL) return FALSE;
  if (event->detail == GDK_NOTIFY_INFERIOR) {
    // Into a native child (the browser) or the upper layer: still over
    // this window, but over the child's region now, which takes hover off
    // the controls.
    InputPointerMove(nullptr, p.x, p.y);
  } else {
    for (HWND hwnd : GroupOf(top->hwnd)) InputPointerLeft(hwnd);
  }
  return FALSE;
}

// The group's window the keys go to: the topmost shown one that takes
// input (a modal confirmation over the windows it disabled).
HWND KeyTarget(GtkTopLevel* top) {
  std::vector<HWND> group = GroupOf(top->hwnd);
  for (auto it = group.rbegin(); it != group.rend(); ++it)
    if (TopLevelShown(*it) && IsWindowEnabled(*it)) return *it;
  return top->hwnd;
}

// The group's window whose native child (the browser) has the keyboard
// focus, or null.
HWND NativeFocusOwner(GtkTopLevel* top) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top->window));
  if (!focus || focus == top->upper || !gtk_widget_is_ancestor(focus, top->fixed)) return nullptr;
  for (HWND hwnd : GroupOf(top->hwnd))
    for (const NativeChild& child : NativeChildrenOf(hwnd))
      if (child.widget && (focus == child.widget || gtk_widget_is_ancestor(focus, child.widget))) return hwnd;
  return nullptr;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  UINT vk = WindowKeyFromKeyval(event->keyval);
  const bool alt = (event->state & GDK_MOD1_MASK) != 0;
  HWND target = KeyTarget(top);
  // Alt+F4 is the window's own: its host's, as the window manager's close
  // is, unless a modal window over it (the confirmation) takes the keys.
  if (vk == VK_F4 && alt) {
    InputKey(IsWindowEnabled(top->hwnd) ? top->hwnd : target, vk, alt);
    return TRUE;
  }
  // Keys go to the page while the browser has the focus and its window
  // takes the keys; while a modal window is over it, they go to that one.
  if (NativeFocusOwner(top) == target) return FALSE;
  if (vk) InputKey(target, vk, alt);
  return TRUE;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  if (!(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
  HWND hwnd = top->hwnd;
  const bool iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  if (!iconified) top->iconifyRequested = false;
  if (iconified != (IsIconic(hwnd) != FALSE)) InputIconicChanged(hwnd, iconified);
  return FALSE;
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  // A Wayland client does not know where its window is; the model keeps
  // its own idea of the place, which only relative points depend on.
  if (!OnX11() || !gtk_widget_get_mapped(top->window)) return FALSE;
  const POINT at{event->x, event->y};
  RECT& applied = top->rect;
  if (applied.left == at.x && applied.top == at.y) return FALSE;
  // The window is there already (the window manager placed or moved it,
  // or the player dragged it): the model's window follows, and with it the
  // rest of its group; the move is not sent back.
  const int dx = at.x - applied.left, dy = at.y - applied.top;
  applied = RECT{at.x, at.y, at.x + (applied.right - applied.left), at.y + (applied.bottom - applied.top)};
  // The group moves as one: the windows the host's own move handling did
  // not take along (a confirmation) follow it by as much.
  std::vector<std::pair<HWND, RECT>> before;
  for (HWND member : GroupOf(top->hwnd)) {
    RECT r{};
    if (member != top->hwnd && GetWindowRect(member, &r)) before.emplace_back(member, r);
  }
  InputWindowMoved(top->hwnd, at.x, at.y);
  for (const auto& [member, was] : before) {
    RECT now{};
    if (IsWindow(member) && GetWindowRect(member, &now) && now.left == was.left && now.top == was.top)
      SetWindowPos(member, nullptr, was.left + dx, was.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return FALSE;
}

// A window manager that keeps no minimised windows (i3) answers the
// request to minimise by setting the window's WM_STATE back to normal: the
// window stays on the screen, so the model's window is restored too.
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

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  InputCloseRequest(static_cast<GtkTopLevel*>(data)->hwnd);
  return TRUE;  // the model decides whether the window goes
}

}  // namespace

void ConnectTopLevelEvents(GtkTopLevel* top) {
  gtk_widget_add_events(top->window, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                         GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK | GDK_STRUCTURE_MASK |
                                         GDK_PROPERTY_CHANGE_MASK);
  g_signal_connect(top->window, "button-press-event", G_CALLBACK(OnButtonPress), top);
  g_signal_connect(top->window, "button-release-event", G_CALLBACK(OnButtonRelease), top);
  g_signal_connect(top->window, "motion-notify-event", G_CALLBACK(OnMotion), top);
  g_signal_connect(top->window, "leave-notify-event", G_CALLBACK(OnLeave), top);
  g_signal_connect(top->window, "key-press-event", G_CALLBACK(OnKeyPress), top);
  g_signal_connect(top->window, "window-state-event", G_CALLBACK(OnWindowState), top);
  g_signal_connect(top->window, "configure-event", G_CALLBACK(OnConfigure), top);
  g_signal_connect(top->window, "property-notify-event", G_CALLBACK(OnPropertyNotify), top);
  g_signal_connect(top->window, "delete-event", G_CALLBACK(OnDelete), top);
}
