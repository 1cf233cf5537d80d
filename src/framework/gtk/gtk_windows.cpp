// The gtk backend's native windows: one undecorated GtkWindow per window
// group (window_group.h), placed, sized, shown and named as the group's
// host says. The model's changes are gathered and applied once per turn of
// the loop, before GTK lays out and draws: a group moving together passes
// through states where its windows are apart, which must not reach the
// screen.
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/core/text.h"
#include "framework/gtk/gtk_accessible.h"
#include "framework/gtk/gtk_backend.h"
#include "framework/gtk/gtk_fit.h"
#include "framework/gtk/gtk_shape.h"
#include "framework/gtk/gtk_toplevel.h"
#include "framework/windows/native_widget.h"
#include "framework/windows/window.h"
#include "framework/windows/window_group.h"
#include "framework/windows/window_query.h"

namespace {

constexpr uintptr_t kHandCursorId = 32649;

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  top->backend->PaintGroup(top, cr, 0, top->lowerCount);
  top->backend->TopLevelDrawn(top);
  return FALSE;  // native children draw next
}

void SetIconFromModel(GtkTopLevel* top, HICON icon) {
  cairo_surface_t* surface = icon ? IconSurface(icon) : nullptr;
  GdkPixbuf* pixbuf = nullptr;
  if (surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    if (w > 0 && h > 0) {
      // Every pixel of the picture, whatever its scale: the desktop picks
      // the icon size it shows.
      cairo_surface_flush(surface);
      cairo_surface_t* pixels = cairo_image_surface_create_for_data(
          cairo_image_surface_get_data(surface), cairo_image_surface_get_format(surface), w, h,
          cairo_image_surface_get_stride(surface));
      pixbuf = gdk_pixbuf_get_from_surface(pixels, 0, 0, w, h);
      cairo_surface_destroy(pixels);
    }
  }
  gtk_window_set_icon(GTK_WINDOW(top->window), pixbuf);
  if (pixbuf) g_object_unref(pixbuf);
}

// A request with no time (outside any input event, as when another start
// asks) counts as stale to a window manager that prevents focus stealing:
// it then only marks the window as wanting attention. The server's time now
// is what such a request means.
guint32 ActivationTime(GtkWidget* window) {
  guint32 time = gtk_get_current_event_time();
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (time == GDK_CURRENT_TIME && gdkWindow && GDK_IS_X11_WINDOW(gdkWindow)) time = gdk_x11_get_server_time(gdkWindow);
  return time;
}

// The window's size is the program's alone: minimum and maximum size hints
// both at it. A tiling window manager or compositor floats such a window
// at that size instead of tiling it to fill the screen; stacking ones only
// offer no resizing, which the window has none of anyway. The place stays
// the program's too, as it was when the window was made.
void SetFixedSize(GtkWindow* window, int width, int height) {
  GdkGeometry hints{};
  hints.min_width = hints.max_width = width;
  hints.min_height = hints.max_height = height;
  gtk_window_set_geometry_hints(window, nullptr, &hints,
                                static_cast<GdkWindowHints>(GDK_HINT_USER_POS | GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

bool GdkStateIconified(GtkWidget* window) {
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  return gdkWindow && (gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_ICONIFIED);
}

// The share of the monitor's work area the picture may take.
double FitOnMonitor(GtkWidget* window, int width, int height) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  GdkMonitor* monitor = gdkWindow ? gdk_display_get_monitor_at_window(display, gdkWindow) : nullptr;
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return 1;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return ScaleToFit(width, height, area.width, area.height);
}

void OnRealize(GtkWidget* widget, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  // The picture is the whole window: a Wayland compositor is told the
  // program draws its own decorations, so that it draws none around it.
  GdkWindow* gdkWindow = gtk_widget_get_window(widget);
  if (gdkWindow && GDK_IS_WAYLAND_WINDOW(gdkWindow)) gdk_wayland_window_announce_csd(gdkWindow);
  top->backend->Compose(top);
}

gboolean OnUpperDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  cairo_translate(cr, -top->upperRect.left, -top->upperRect.top);
  top->backend->PaintGroup(top, cr, top->lowerCount, top->group.size());
  return FALSE;
}

GtkTopLevel* NewNativeWindow(GtkBackend* backend, HWND hwnd) {
  auto* top = new GtkTopLevel;
  top->hwnd = hwnd;
  top->backend = backend;
  top->window = NewAccessibleTopLevel(hwnd);
  GtkWindow* window = GTK_WINDOW(top->window);
  gtk_window_set_decorated(window, FALSE);
  // The window's place is the program's: a window manager that is not told
  // so places a window by its own rules when it maps.
  GdkGeometry placed{};
  gtk_window_set_geometry_hints(window, nullptr, &placed, GDK_HINT_USER_POS);
  gtk_widget_set_app_paintable(top->window, TRUE);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(top->window)))
    gtk_widget_set_visual(top->window, rgba);
  top->fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(top->window), top->fixed);
  gtk_widget_show(top->fixed);
  top->upper = gtk_drawing_area_new();
  gtk_widget_set_app_paintable(top->upper, TRUE);
  gtk_widget_add_events(top->upper, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                        GDK_LEAVE_NOTIFY_MASK);
  gtk_fixed_put(GTK_FIXED(top->fixed), top->upper, 0, 0);
  g_signal_connect(top->upper, "draw", G_CALLBACK(OnUpperDraw), top);
  g_signal_connect(top->window, "draw", G_CALLBACK(OnDraw), top);
  g_signal_connect_after(top->window, "realize", G_CALLBACK(OnRealize), top);
  ConnectTopLevelEvents(top);
  return top;
}

}  // namespace

void GtkBackend::TopLevelCreated(HWND hwnd) {
  m_content.emplace(hwnd, std::make_unique<PaneContent>());
  // A window without an owner is its group's host: its native window is
  // made at once, so that GTK's share of the work is done before the
  // window shows rather than as it does.
  if (!OwnerOf(hwnd)) m_windows[hwnd].reset(NewNativeWindow(this, hwnd));
  ScheduleReconcile();
}

void GtkBackend::TopLevelDestroyed(HWND hwnd) {
  m_content.erase(hwnd);
  DropNative(hwnd);
  // The group it was drawn in loses it at once: its surface is gone.
  for (auto& entry : m_windows) {
    std::vector<HWND>& group = entry.second->group;
    if (std::find(group.begin(), group.end(), hwnd) != group.end()) {
      group.clear();
      entry.second->lowerCount = 0;
      gtk_widget_queue_draw(entry.second->window);
    }
  }
  ScheduleReconcile();
}

void GtkBackend::TopLevelStateChanged(HWND) { ScheduleReconcile(); }

void GtkBackend::NativeChildrenChanged(HWND) { ScheduleReconcile(); }

void GtkBackend::StackingChanged() { ScheduleReconcile(); }

void GtkBackend::TopLevelContentChanged(HWND hwnd) {
  auto it = m_content.find(hwnd);
  if (it == m_content.end()) return;
  PaneContent& content = *it->second;
  cairo_surface_t* surface = PresentedSurface(hwnd);
  content.Forget();
  PixelRegions regions;
  if (surface && !TopLevelIsShaped(hwnd) && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    cairo_rectangle_int_t all{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
    regions = PixelRegions{cairo_region_create_rectangle(&all), cairo_region_create_rectangle(&all), false};
  } else {
    regions = VisibleAndSolidRegions(surface, kOpaqueEnoughAlpha);
  }
  content.visible = regions.visible;
  content.solid = regions.solid;
  content.translucent = regions.translucent;
  ScheduleReconcile();
}

const PaneContent* GtkBackend::ContentOf(HWND hwnd) const {
  auto it = m_content.find(hwnd);
  return it == m_content.end() ? nullptr : it->second.get();
}

void GtkBackend::ScheduleReconcile() {
  // Before GTK's own layout and drawing at this turn of the loop.
  if (!m_reconcileSource) m_reconcileSource = g_idle_add_full(G_PRIORITY_HIGH_IDLE, &GtkBackend::RunReconcile, this, nullptr);
}

int GtkBackend::RunReconcile(void* self) {
  auto* backend = static_cast<GtkBackend*>(self);
  backend->m_reconcileSource = 0;
  backend->Reconcile();
  return G_SOURCE_REMOVE;
}

void GtkBackend::Reconcile() {
  if (m_reconcileSource) {
    g_source_remove(m_reconcileSource);
    m_reconcileSource = 0;
  }
  std::vector<HWND> hosts;
  for (HWND hwnd : TopLevelWindowsBottomUp()) {
    if (GroupHostOf(hwnd) == hwnd) {
      hosts.push_back(hwnd);
    } else {
      DropNative(hwnd);
    }
  }
  for (HWND hwnd : hosts) SyncNative(hwnd);
  for (auto& entry : m_windows) {
    Compose(entry.second.get());
    AccessibleTopLevelChanged(entry.second->window);
  }
}

void GtkBackend::DropNative(HWND hwnd) {
  auto it = m_windows.find(hwnd);
  if (it == m_windows.end()) return;
  std::unique_ptr<GtkTopLevel> top = std::move(it->second);
  m_windows.erase(it);
  if (m_pendingMove.top == top.get()) CancelMove();
  g_signal_handlers_disconnect_by_data(top->window, top.get());
  g_signal_handlers_disconnect_by_data(top->upper, top.get());
  // Native widgets belong to whoever attached them; they leave the window
  // before it goes rather than being destroyed with it.
  ReleaseNativeWidgets(top.get(), nullptr);
  gtk_widget_destroy(top->window);
}

void GtkBackend::SyncNative(HWND hwnd) {
  GtkTopLevel* top = Find(hwnd);
  const bool wanted = TopLevelShown(hwnd) || (IsWindowVisible(hwnd) && IsIconic(hwnd));
  if (!top) {
    // A native window is made when there is something to show.
    if (!wanted) return;
    top = NewNativeWindow(this, hwnd);
    m_windows[hwnd].reset(top);
  }
  GtkWindow* window = GTK_WINDOW(top->window);

  // Position and size: the model is authoritative. The size is the
  // picture's, scaled down where it does not fit on the monitor.
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  const int width = std::max<int>(1, rect.right - rect.left);
  const int height = std::max<int>(1, rect.bottom - rect.top);
  top->fit = FitOnMonitor(top->window, width, height);
  const int nativeWidth = std::max(1, static_cast<int>(std::lround(width * top->fit)));
  const int nativeHeight = std::max(1, static_cast<int>(std::lround(height * top->fit)));
  if (!top->placed || rect.left != top->rect.left || rect.top != top->rect.top)
    gtk_window_move(window, rect.left, rect.top);
  if (!top->placed || nativeWidth != top->nativeWidth || nativeHeight != top->nativeHeight) {
    SetFixedSize(window, nativeWidth, nativeHeight);
    if (!gtk_widget_get_realized(top->window)) gtk_window_set_default_size(window, nativeWidth, nativeHeight);
    gtk_window_resize(window, nativeWidth, nativeHeight);
    top->nativeWidth = nativeWidth;
    top->nativeHeight = nativeHeight;
  }
  top->placed = true;
  top->rect = rect;

  std::string title = NarrowText(WindowTitle(hwnd));
  if (!top->titleSet || title != top->title) {
    gtk_window_set_title(window, title.c_str());
    top->title = title;
    top->titleSet = true;
  }
  HICON icon = WindowBigIcon(hwnd);
  if (icon != top->icon) {
    SetIconFromModel(top, icon);
    top->icon = icon;
  }

  // An owned window that does not fit inside its owner stays over it.
  GtkTopLevel* owner = OwnerOf(hwnd) ? HostFor(OwnerOf(hwnd)) : nullptr;
  GtkWindow* transientFor = owner && owner != top ? GTK_WINDOW(owner->window) : nullptr;
  if (transientFor != top->transientFor) {
    if (!gtk_widget_get_mapped(top->window))
      gtk_window_set_type_hint(window, transientFor ? GDK_WINDOW_TYPE_HINT_DIALOG : GDK_WINDOW_TYPE_HINT_NORMAL);
    gtk_window_set_transient_for(window, transientFor);
    top->transientFor = transientFor;
  }

  int taskbarEntry = TopLevelHasTaskbarEntry(hwnd) ? 1 : 0;
  if (taskbarEntry != top->taskbarEntry) {
    gtk_window_set_skip_taskbar_hint(window, !taskbarEntry);
    gtk_window_set_skip_pager_hint(window, !taskbarEntry);
    top->taskbarEntry = taskbarEntry;
  }

  const bool visible = gtk_widget_get_visible(top->window);
  if (TopLevelShown(hwnd)) {
    if (top->iconifyRequested || GdkStateIconified(top->window)) gtk_window_deiconify(window);
    top->iconifyRequested = false;
    if (!visible) {
      // A window manager places a window anew each time it is mapped
      // unless told where it goes.
      gtk_window_move(window, rect.left, rect.top);
      gtk_widget_show(top->window);
    }
  } else if (IsWindowVisible(hwnd) && IsIconic(hwnd) && !OwnerOf(hwnd) && WindowManagerRunning()) {
    // The window manager iconifies: the window keeps its task-bar entry.
    if (!top->iconifyRequested) gtk_window_iconify(window);
    top->iconifyRequested = true;
    if (!visible) gtk_widget_show(top->window);
  } else if (visible) {
    // Hidden, or iconic with nobody to iconify it: off the screen.
    gtk_widget_hide(top->window);
    top->iconifyRequested = false;
  }
}

void GtkBackend::AskToMinimise(HWND hwnd) {
  // A Wayland compositor may minimise the window without ever saying so,
  // and shows it again when the player asks; the model's windows stay as
  // they are meanwhile. An X window manager that keeps no minimised
  // windows is not asked.
  if (OnX11()) return;
  Reconcile();
  if (GtkTopLevel* top = HostFor(hwnd)) gtk_window_iconify(GTK_WINDOW(top->window));
}

namespace {

// A window the desktop keeps full-screen, maximised or tiled (a kiosk
// compositor does so with every window) is where the desktop wants it:
// asked to move it, such a compositor ignores the request, and GTK, having
// handed the press over, would wait for a move that never comes.
bool PlacedByDesktop(GtkWidget* window) {
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  return gdkWindow && (gdk_window_get_state(gdkWindow) &
                       (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_TILED));
}

}  // namespace

bool GtkBackend::BeginMove(HWND hwnd) {
  GtkTopLevel* top = HostFor(hwnd);
  if (top && PlacedByDesktop(top->window)) return true;  // nothing moves
  GdkEvent* event = gtk_get_current_event();
  bool pending = false;
  if (top && event && gdk_event_get_event_type(event) == GDK_BUTTON_PRESS) {
    gdouble x = 0, y = 0;
    gdk_event_get_root_coords(event, &x, &y);
    guint button = 1;
    gdk_event_get_button(event, &button);
    m_pendingMove = PendingMove{top, x, y, static_cast<int>(button), gdk_event_get_time(event)};
    pending = true;
  }
  if (event) gdk_event_free(event);
  // A Wayland compositor moves the window from where the pointer is when
  // the move begins, and ends it with the button: there it begins at once,
  // so that the window follows the pointer from the press.
  if (pending && !OnX11()) StartPendingMove();
  return pending;
}

void GtkBackend::StartPendingMove() {
  const PendingMove move = m_pendingMove;
  CancelMove();
  gtk_window_begin_move_drag(GTK_WINDOW(move.top->window), move.button, static_cast<gint>(move.rootX),
                             static_cast<gint>(move.rootY), move.time);
}

bool GtkBackend::ContinueMove(GtkTopLevel* top, double rootX, double rootY, unsigned state) {
  if (m_pendingMove.top != top) return false;
  if (!(state & GDK_BUTTON1_MASK)) {
    CancelMove();
    return false;
  }
  gint threshold = 8;
  g_object_get(gtk_widget_get_settings(top->window), "gtk-dnd-drag-threshold", &threshold, nullptr);
  if (std::hypot(rootX - m_pendingMove.rootX, rootY - m_pendingMove.rootY) >= threshold) StartPendingMove();
  return true;
}

void GtkBackend::ActivateTopLevel(HWND hwnd) {
  Reconcile();
  GtkTopLevel* top = HostFor(hwnd);
  if (!top || !gtk_widget_get_visible(top->window)) return;
  // The window manager may have iconified the window after the last event
  // read here, so it is asked back whatever GDK believes; then it is
  // raised and focused through the window manager (_NET_ACTIVE_WINDOW, or
  // xdg-activation on Wayland where the compositor has it).
  gtk_window_deiconify(GTK_WINDOW(top->window));
  gtk_window_present_with_time(GTK_WINDOW(top->window), ActivationTime(top->window));
}

void GtkBackend::UseActivationToken(const std::string& token) {
  GdkDisplay* display = gdk_display_get_default();
  if (!token.empty() && display && GDK_IS_WAYLAND_DISPLAY(display))
    gdk_wayland_display_set_startup_notification_id(display, token.c_str());
}

void GtkBackend::SetCursorShape(HWND hwnd, uintptr_t cursorId) {
  // Without a window the shape is the pointer's wherever it is over ours.
  if (!hwnd) {
    for (auto& entry : m_windows) ApplyCursor(entry.second.get(), cursorId);
    return;
  }
  if (GtkTopLevel* top = HostFor(hwnd)) ApplyCursor(top, cursorId);
}

void GtkBackend::ApplyCursor(GtkTopLevel* top, uintptr_t cursorId) {
  GdkWindow* gdkWindow = gtk_widget_get_window(top->window);
  if (!gdkWindow || cursorId == top->cursorId) return;
  GdkCursor* cursor =
      gdk_cursor_new_from_name(gdk_window_get_display(gdkWindow), cursorId == kHandCursorId ? "pointer" : "default");
  gdk_window_set_cursor(gdkWindow, cursor);
  if (GdkWindow* upper = gtk_widget_get_window(top->upper)) gdk_window_set_cursor(upper, cursor);
  if (cursor) g_object_unref(cursor);
  top->cursorId = cursorId;
}

// The first frame is out when every mapped window has drawn once. The
// tasks then wait for an idle turn of the loop below redrawing, so that
// they start after the frame has gone to the display server.
void GtkBackend::TopLevelDrawn(GtkTopLevel* top) {
  top->drawn = true;
  if (m_firstFrameShown) return;
  for (const auto& entry : m_windows)
    if (gtk_widget_get_mapped(entry.second->window) && !entry.second->drawn) return;
  m_firstFrameShown = true;
  ScheduleAfterFirstFrame();
}

void GtkBackend::AfterFirstFrame(std::function<void()> task) {
  m_afterFirstFrame.push_back(std::move(task));
  if (m_firstFrameShown) ScheduleAfterFirstFrame();
}

void GtkBackend::ScheduleAfterFirstFrame() {
  if (!m_afterFirstFrameSource && !m_afterFirstFrame.empty())
    m_afterFirstFrameSource = g_idle_add_full(G_PRIORITY_LOW, &GtkBackend::RunAfterFirstFrame, this, nullptr);
}

int GtkBackend::RunAfterFirstFrame(void* self) {
  auto* backend = static_cast<GtkBackend*>(self);
  backend->m_afterFirstFrameSource = 0;
  gdk_display_flush(gdk_display_get_default());
  std::vector<std::function<void()>> tasks = std::move(backend->m_afterFirstFrame);
  backend->m_afterFirstFrame.clear();
  for (auto& task : tasks) task();
  return G_SOURCE_REMOVE;
}

GtkTopLevel* GtkBackend::HostFor(HWND hwnd) {
  HWND topLevel = hwnd ? TopLevelOf(hwnd) : nullptr;
  return topLevel ? Find(GroupHostOf(topLevel)) : nullptr;
}
