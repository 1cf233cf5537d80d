// The gtk backend's process side: start-up on Wayland or X11, the wait for
// events, the clock, the screen and message boxes. Native windows are in
// gtk_windows.cpp, their pictures in gtk_compose.cpp, event handling in
// gtk_events.cpp.
#include "framework/gtk/gtk_backend.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "framework/gtk/gtk_toplevel.h"
#include "framework/core/runtime.h"
#include "framework/core/text.h"
#include "framework/windows/window.h"

namespace {

void OnCompositedChanged(GdkScreen*, gpointer data) { static_cast<GtkBackend*>(data)->RefreshAllShapes(); }

struct WaitTimeout {
  bool fired = false;
};

gboolean OnWaitTimeout(gpointer data) {
  static_cast<WaitTimeout*>(data)->fired = true;
  return G_SOURCE_REMOVE;
}

// Message dialogs no longer show an icon for their type; the error box
// gets one beside its text, as users expect of an error.
void AddErrorIcon(GtkMessageDialog* dialog) {
  GtkWidget* text = gtk_message_dialog_get_message_area(dialog);
  GtkWidget* row = text ? gtk_widget_get_parent(text) : nullptr;
  if (!row || !GTK_IS_BOX(row)) return;
  GtkWidget* image = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(row), image, 0);
}

void OnMessageBoxResponse(GtkDialog*, gint response, gpointer data) { *static_cast<gint*>(data) = response; }

}  // namespace

GtkBackend::GtkBackend() {
  if (GdkScreen* screen = gdk_screen_get_default())
    g_signal_connect(screen, "composited-changed", G_CALLBACK(OnCompositedChanged), this);
  // The desktop's integer scale as GTK has it: GDK_SCALE, or the desktop's
  // own setting read through XSETTINGS. Surfaces made later keep the scale
  // of their making, so it is read once.
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, 0, 0) : nullptr;
  m_scale = monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

GtkBackend::~GtkBackend() {
  if (m_afterFirstFrameSource) g_source_remove(m_afterFirstFrameSource);
  if (m_reconcileSource) g_source_remove(m_reconcileSource);
  if (GdkScreen* screen = gdk_screen_get_default()) g_signal_handlers_disconnect_by_data(screen, this);
  std::vector<HWND> hosts;
  for (auto& entry : m_windows) hosts.push_back(entry.first);
  for (HWND hwnd : hosts) DropNative(hwnd);
}

GtkBackend* GtkBackend::Install(const char* programName, void (*alongsideTheme)()) {
  if (programName) g_set_prgname(programName);
  // Natively on Wayland where the session has it, X11 otherwise and when
  // the Wayland connection fails; GDK_BACKEND=x11 chooses X11 among these.
  gdk_set_allowed_backends("wayland,x11");
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  // GTK's start-up capitalises the class; windows read it when realised.
  if (programName) gdk_set_program_class(programName);
  auto backend = std::make_unique<GtkBackend>();
  GtkBackend* installed = backend.get();
  SetBackend(std::move(backend));
  if (alongsideTheme) alongsideTheme();
  // The first window would load the theme; it loads now.
  gtk_settings_get_default();
  return installed;
}

void GtkBackend::WaitForEvents(int timeoutMs) {
  if (timeoutMs == 0) {
    g_main_context_iteration(nullptr, FALSE);
    return;
  }
  WaitTimeout timeout;
  guint source = 0;
  if (timeoutMs > 0) source = g_timeout_add(static_cast<guint>(timeoutMs), OnWaitTimeout, &timeout);
  g_main_context_iteration(nullptr, TRUE);
  // The source points at this frame's timeout: it must not outlive the call.
  if (source && !timeout.fired) g_source_remove(source);
}

void GtkBackend::Wake() { g_main_context_wakeup(nullptr); }

uint64_t GtkBackend::NowMs() { return static_cast<uint64_t>(g_get_monotonic_time() / 1000); }

SIZE GtkBackend::ScreenSize() {
  // GDK gives the geometry in logical pixels, the window model's unit.
  // Window positions are relative to the monitor at the origin, as the
  // primary monitor's are on the platform the shell was shaped for.
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, 0, 0) : nullptr;
  if (!monitor) return SIZE{0, 0};
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  return SIZE{geometry.width, geometry.height};
}

int GtkBackend::ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
  if (QuitPending()) return IDOK;
  Reconcile();
  GtkTopLevel* parent = owner ? HostFor(owner) : nullptr;
  const bool okCancel = (type & 0xF) == MB_OKCANCEL;
  GtkWidget* dialog = gtk_message_dialog_new(parent ? GTK_WINDOW(parent->window) : nullptr, GTK_DIALOG_MODAL,
                                             (type & MB_ICONERROR) ? GTK_MESSAGE_ERROR : GTK_MESSAGE_OTHER,
                                             okCancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                             NarrowText(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), NarrowText(caption).c_str());
  if (type & MB_ICONERROR) AddErrorIcon(GTK_MESSAGE_DIALOG(dialog));
  gtk_window_set_position(GTK_WINDOW(dialog), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gint response = GTK_RESPONSE_NONE;
  g_signal_connect(dialog, "response", G_CALLBACK(OnMessageBoxResponse), &response);
  gtk_widget_show_all(dialog);
  // The box's own loop also delivers posted messages and timers, and ends
  // at once when a quit request becomes pending.
  RunMessageLoop([&response] { return response != GTK_RESPONSE_NONE; });
  g_signal_handlers_disconnect_by_data(dialog, &response);
  gtk_widget_destroy(dialog);
  if (okCancel && response != GTK_RESPONSE_OK) return IDCANCEL;
  return IDOK;
}

GtkTopLevel* GtkBackend::Find(HWND hwnd) const {
  auto it = m_windows.find(hwnd);
  return it == m_windows.end() ? nullptr : it->second.get();
}

namespace {

const char* WindowManagerName() {
  GdkScreen* screen = gdk_screen_get_default();
  return screen && GDK_IS_X11_SCREEN(screen) ? gdk_x11_screen_get_window_manager_name(screen) : nullptr;
}

}  // namespace

bool OnX11() { return GDK_IS_X11_DISPLAY(gdk_display_get_default()); }

bool WindowManagerRunning() {
  if (!OnX11()) return true;
  const char* name = WindowManagerName();
  return name && g_strcmp0(name, "unknown") != 0;
}

bool WindowManagerIs(const char* name) { return g_strcmp0(WindowManagerName(), name) == 0; }

// Window managers minimise; without one a minimised window is unmapped
// until restored. i3 refuses to (it answers with the normal state), and
// sway, through the window manager of wlroots, keeps a window it marks
// minimised on the screen. A Wayland compositor is asked, but never says
// whether it did.
bool GtkBackend::Minimises() { return OnX11() && !WindowManagerIs(kI3) && !WindowManagerIs(kWlrootsWm); }
