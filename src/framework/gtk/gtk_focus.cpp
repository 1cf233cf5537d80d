// The gtk backend's keyboard focus under a window manager: a window that
// had the keyboard and goes (a dialog that closes) gives it back to the
// window of this program that had it before, as the owner of a closing
// dialog expects; window managers would pick a window of their own.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "framework/gtk/gtk_backend.h"
#include "framework/gtk/gtk_toplevel.h"
#include "framework/windows/window_query.h"

namespace {

// The time of the user's last press, key or button.
guint32 UserTime(GtkTopLevel* top) { return gdk_x11_display_get_user_time(gtk_widget_get_display(top->window)); }

void Focus(GtkTopLevel* top) {
  // The server's time now: a manager that focused a window after the
  // user's last input refuses a request dated before that.
  GdkWindow* window = gtk_widget_get_window(top->window);
  gdk_window_focus(window, gdk_x11_get_server_time(window));
}

// How often the window the keyboard went back to is asked again when the
// manager moves it to another window of this program.
constexpr int kFocusRetries = 2;

}  // namespace

void GtkBackend::TopLevelFocused(HWND hwnd) {
  // A manager that handles the closed window after the request may focus
  // a window of its own choice a moment later; that window is taken back
  // from as long as the user has not pressed anything since.
  GtkTopLevel* wanted = Find(m_focusReturn.window);
  if (wanted && UserTime(wanted) == m_focusReturn.userTime && wanted->hwnd != hwnd &&
      m_focusReturn.retries-- > 0 && gtk_widget_get_mapped(wanted->window)) {
    Focus(wanted);
    return;
  }
  m_focusOrder.erase(std::remove(m_focusOrder.begin(), m_focusOrder.end(), hwnd), m_focusOrder.end());
  m_focusOrder.push_back(hwnd);
}

void GtkBackend::ReturnFocusFrom(GtkTopLevel* top) {
  HWND leaving = top->hwnd;
  if (m_focusReturn.window == leaving) m_focusReturn = FocusReturn{};
  m_focusOrder.erase(std::remove(m_focusOrder.begin(), m_focusOrder.end(), leaving), m_focusOrder.end());
  if (!WindowManagerRunning() || !gtk_window_is_active(GTK_WINDOW(top->window))) return;
  for (auto it = m_focusOrder.rbegin(); it != m_focusOrder.rend(); ++it) {
    GtkTopLevel* previous = Find(*it);
    // Not to a window that goes too (the owner being minimised).
    if (!previous || !gtk_widget_get_mapped(previous->window) || !TopLevelShown(previous->hwnd)) continue;
    m_focusReturn = FocusReturn{previous->hwnd, UserTime(previous), kFocusRetries};
    Focus(previous);
    return;
  }
}
