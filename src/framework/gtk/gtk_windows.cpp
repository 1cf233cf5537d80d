// The gtk backend's windows: one undecorated GtkWindow per top-level,
// placed, shown, stacked and shaped as the window model says, showing the
// model's presented surface.
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "framework/gtk/gtk_accessible.h"
#include "framework/gtk/gtk_backend.h"
#include "framework/gtk/gtk_shape.h"
#include "framework/gtk/gtk_toplevel.h"
#include "framework/windows/input.h"
#include "framework/windows/native_widget.h"
#include "framework/core/text.h"
#include "framework/windows/window.h"
#include "framework/windows/window_query.h"

namespace {

constexpr uintptr_t kHandCursorId = 32649;

bool Composited(GtkWidget* window) { return gdk_screen_is_composited(gtk_widget_get_screen(window)); }

gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  cairo_surface_t* surface = PresentedSurface(top->hwnd);
  // Without a compositing manager the screen shows the colour channels as
  // stored, and premultiplied translucent pixels would come out darkened;
  // the pixels inside the shape show their own colour instead.
  // Where no pixel is translucent that would be the same picture.
  if (surface && top->translucent && !Composited(widget)) {
    PaintUnblended(cr, surface);
    top->backend->TopLevelDrawn(top);
    return FALSE;  // native children draw next
  }
  cairo_save(cr);
  // The surface replaces what was there: translucent pixels must not
  // accumulate over earlier frames.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (surface)
    cairo_set_source_surface(cr, surface, 0, 0);
  else
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  top->backend->TopLevelDrawn(top);
  return FALSE;  // native children draw next
}

// The pixels of the window's presented surface with alpha above 0 and
// those opaque enough to show without blending; all of a window that is not
// shaped.
PixelRegions RegionsOfWindowPixels(HWND hwnd, cairo_surface_t* surface) {
  if (surface && !TopLevelIsShaped(hwnd) && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    cairo_rectangle_int_t all{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
    return {cairo_region_create_rectangle(&all), cairo_region_create_rectangle(&all), true};
  }
  return VisibleAndSolidRegions(surface, kOpaqueEnoughAlpha);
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
// both at it. A tiling window manager (i3, sway) floats such a window at
// that size instead of tiling it to fill the screen; stacking ones only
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

// X takes shapes in device pixels, and GDK multiplies a region by the
// window's scale, so a picture's outline would come out in steps of a
// logical pixel: on a scaled display the bounding shape goes to X as it is.
// Null clears it. Unrealized windows get it when realized.
void SetDeviceBoundingShape(GtkWidget* window, const cairo_region_t* device) {
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (!gdkWindow) return;
  Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
  const Window xid = GDK_WINDOW_XID(gdkWindow);
  if (!device) {
    XShapeCombineMask(display, xid, ShapeBounding, 0, 0, None, ShapeSet);
    return;
  }
  const int count = cairo_region_num_rectangles(device);
  std::vector<XRectangle> rects(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(device, i, &r);
    rects[static_cast<size_t>(i)] = XRectangle{static_cast<short>(r.x), static_cast<short>(r.y),
                                               static_cast<unsigned short>(r.width),
                                               static_cast<unsigned short>(r.height)};
  }
  // Regions are kept in bands of rows sorted by x, as YXBanded promises.
  XShapeCombineRectangles(display, xid, ShapeBounding, 0, 0, rects.data(), count, ShapeSet, YXBanded);
}

void OnRealize(GtkWidget*, gpointer data) {
  auto* top = static_cast<GtkTopLevel*>(data);
  top->backend->ApplyShapes(top);
}

void RemoveNativeWidgets(GtkTopLevel* top, const std::vector<NativeChild>* keep) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(top->fixed));
  for (GList* it = children; it; it = it->next) {
    auto* widget = static_cast<GtkWidget*>(it->data);
    bool listed = keep && std::any_of(keep->begin(), keep->end(),
                                      [widget](const NativeChild& c) { return c.widget == widget; });
    if (!listed) gtk_container_remove(GTK_CONTAINER(top->fixed), widget);
  }
  g_list_free(children);
}

}  // namespace

void GtkBackend::TopLevelCreated(HWND hwnd) {
  if (Find(hwnd)) return;
  auto top = std::make_unique<GtkTopLevel>();
  top->hwnd = hwnd;
  top->backend = this;
  top->window = NewAccessibleTopLevel(hwnd);
  GtkWindow* window = GTK_WINDOW(top->window);
  gtk_window_set_decorated(window, FALSE);
  // Every window's place is the program's: a window manager that is not
  // told so places a window by its own rules when it maps. GTK says so only
  // when the place changed after the window was realized, which an owned
  // window, realized early to name its owner, would miss.
  GdkGeometry placed{};
  gtk_window_set_geometry_hints(window, nullptr, &placed, GDK_HINT_USER_POS);
  gtk_widget_set_app_paintable(top->window, TRUE);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(top->window)))
    gtk_widget_set_visual(top->window, rgba);
  top->visibleRegion = cairo_region_create();
  top->solidRegion = cairo_region_create();
  top->fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(top->window), top->fixed);
  gtk_widget_show(top->fixed);
  g_signal_connect(top->window, "draw", G_CALLBACK(OnDraw), top.get());
  if (m_scale > 1) g_signal_connect_after(top->window, "realize", G_CALLBACK(OnRealize), top.get());
  ConnectTopLevelEvents(top.get());
  m_windows[hwnd] = std::move(top);
}

void GtkBackend::TopLevelDestroyed(HWND hwnd) {
  auto it = m_windows.find(hwnd);
  if (it == m_windows.end()) return;
  std::unique_ptr<GtkTopLevel> top = std::move(it->second);
  m_windows.erase(it);
  m_appliedStacking.erase(std::remove(m_appliedStacking.begin(), m_appliedStacking.end(), hwnd),
                          m_appliedStacking.end());
  ReturnFocusFrom(top.get());
  g_signal_handlers_disconnect_by_data(top->window, top.get());
  // Native widgets belong to whoever attached them; they leave the window
  // before it goes rather than being destroyed with it.
  RemoveNativeWidgets(top.get(), nullptr);
  gtk_widget_destroy(top->window);
}

void GtkBackend::TopLevelStateChanged(HWND hwnd) {
  GtkTopLevel* top = Find(hwnd);
  if (!top) return;
  GtkWindow* window = GTK_WINDOW(top->window);

  // Position and size: the model is authoritative. Moves go out directly
  // so that two windows moving together stay together.
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  int width = std::max<int>(1, rect.right - rect.left);
  int height = std::max<int>(1, rect.bottom - rect.top);
  if (!top->placed || rect.left != top->rect.left || rect.top != top->rect.top)
    RequestMove(top, rect.left, rect.top);
  if (!top->placed || width != std::max<int>(1, top->rect.right - top->rect.left) ||
      height != std::max<int>(1, top->rect.bottom - top->rect.top)) {
    SetFixedSize(window, width, height);
    if (!gtk_widget_get_realized(top->window)) gtk_window_set_default_size(window, width, height);
    gtk_window_resize(window, width, height);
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

  GtkTopLevel* owner = FindForOwner(OwnerOf(hwnd));
  GtkWindow* transientFor = owner && owner != top ? GTK_WINDOW(owner->window) : nullptr;
  if (transientFor != top->transientFor) {
    // What the window manager is told of an owned window before it maps
    // it: its kind, its owner and the owner's group. One that comes over a
    // disabled owner is a modal dialog, which takes the keyboard when it
    // maps; any other is a utility window that goes with its owner. KWin
    // hides utility windows while another program is active, so there it
    // is a normal window kept over its owner.
    const GdkWindowTypeHint owned = WindowManagerIs(kKWin) ? GDK_WINDOW_TYPE_HINT_NORMAL : GDK_WINDOW_TYPE_HINT_UTILITY;
    if (!gtk_widget_get_mapped(top->window))
      gtk_window_set_type_hint(window, !transientFor                      ? GDK_WINDOW_TYPE_HINT_NORMAL
                                       : IsWindowEnabled(OwnerOf(hwnd)) ? owned
                                                                          : GDK_WINDOW_TYPE_HINT_DIALOG);
    // The owner's X window must exist when this one maps, or the window
    // manager learns the relation only afterwards.
    if (transientFor) gtk_widget_realize(GTK_WIDGET(transientFor));
    gtk_window_set_transient_for(window, transientFor);
    if (transientFor) {
      gtk_widget_realize(top->window);
      gdk_window_set_group(gtk_widget_get_window(top->window), gtk_widget_get_window(GTK_WIDGET(transientFor)));
    }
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
    // An owned window maps once the window manager has put its owner on
    // the screen: one that places windows itself (a tiling one) would
    // otherwise place both at once, each somewhere of its own, and the two
    // would chase each other's places. TopLevelMapped shows it then.
    const bool ownerPending = transientFor && owner && !owner->onScreen && WindowManagerRunning();
    if (!visible && !ownerPending) {
      // A window manager places a window anew each time it is mapped
      // unless told where it goes.
      RequestMove(top, rect.left, rect.top);
      gtk_widget_show(top->window);
      m_appliedStacking.clear();
    }
    ApplyStacking();
  } else if (IsWindowVisible(hwnd) && IsIconic(hwnd) && !OwnerOf(hwnd) && WindowManagerRunning()) {
    // The window manager iconifies: the window keeps its task-bar entry.
    if (!top->iconifyRequested) gtk_window_iconify(window);
    top->iconifyRequested = true;
    if (!visible) gtk_widget_show(top->window);
  } else if (visible) {
    // Hidden, or iconic with nobody to iconify it: off the screen.
    ReturnFocusFrom(top);
    gtk_widget_hide(top->window);
    top->iconifyRequested = false;
  }
  // The title names the window, and its controls show with it.
  AccessibleTopLevelChanged(top->window);
}

void GtkBackend::TopLevelMapped(GtkTopLevel* owner) {
  std::vector<HWND> waiting;
  for (auto& entry : m_windows)
    if (entry.second->transientFor == GTK_WINDOW(owner->window) && !gtk_widget_get_visible(entry.second->window))
      waiting.push_back(entry.first);
  for (HWND hwnd : waiting) TopLevelStateChanged(hwnd);
}

// How long a window manager has to answer the last moves of a drag.
constexpr guint kPlacesSettleMs = 300;

// A window manager may answer a move with a place this program asked for
// earlier: sway keeps floating windows centred and answers every move with
// the centre, which the configure handler takes for the late answer to
// the first request. Once a drag is over and the manager has answered,
// the places the X server has are the windows' own.
void GtkBackend::VerifyPlacesSoon() {
  if (!m_verifyPlacesSource && WindowManagerRunning())
    m_verifyPlacesSource = g_timeout_add(kPlacesSettleMs, &GtkBackend::VerifyPlaces, this);
}

int GtkBackend::VerifyPlaces(void* self) {
  auto* backend = static_cast<GtkBackend*>(self);
  backend->m_verifyPlacesSource = 0;
  std::vector<std::pair<HWND, POINT>> misplaced;
  for (auto& entry : backend->m_windows) {
    GtkTopLevel* top = entry.second.get();
    GdkWindow* gdkWindow = gtk_widget_get_window(top->window);
    if (!gdkWindow || !gtk_widget_get_mapped(top->window)) continue;
    gint x = 0, y = 0;
    gdk_window_get_origin(gdkWindow, &x, &y);
    if (x != top->rect.left || y != top->rect.top) misplaced.emplace_back(entry.first, POINT{x, y});
  }
  for (const auto& [hwnd, at] : misplaced) {
    GtkTopLevel* top = backend->Find(hwnd);
    if (!top) continue;
    // The window is there already: the model's move is not sent back.
    top->rect = RECT{at.x, at.y, at.x + (top->rect.right - top->rect.left), at.y + (top->rect.bottom - top->rect.top)};
    InputWindowMoved(hwnd, at.x, at.y);
  }
  return G_SOURCE_REMOVE;
}

void GtkBackend::TopLevelContentChanged(HWND hwnd) {
  GtkTopLevel* top = Find(hwnd);
  if (!top) return;
  cairo_surface_t* surface = PresentedSurface(hwnd);
  top->ForgetContent();
  PixelRegions regions = RegionsOfWindowPixels(hwnd, surface);
  top->visibleRegion = regions.visible;
  top->solidRegion = regions.solid;
  top->translucent = regions.translucent;
  ApplyShapes(top);
  gtk_widget_queue_draw(top->window);
}

void GtkBackend::ApplyShapes(GtkTopLevel* top) {
  // What the pointer reaches: the pixels with alpha above 0 and the shown
  // native children (which draw their own pixels over transparent ones).
  // Without a compositing manager the screen shows the opaque enough
  // pixels and the children; X then also keeps the pointer within those.
  // The pixel regions are in device pixels, the children and the input
  // shape in logical ones.
  cairo_region_t* children = cairo_region_create();
  for (const NativeChild& child : NativeChildrenOf(top->hwnd)) {
    if (!child.shown || !child.widget) continue;
    cairo_rectangle_int_t r{child.rect.left, child.rect.top, child.rect.right - child.rect.left,
                            child.rect.bottom - child.rect.top};
    if (r.width > 0 && r.height > 0) cairo_region_union_rectangle(children, &r);
  }
  cairo_region_t* input = LogicalRegionCovering(top->visibleRegion, m_scale);
  cairo_region_union(input, children);
  gtk_widget_input_shape_combine_region(top->window, input);
  cairo_region_destroy(input);
  // With a compositing manager the alpha channel gives the outline.
  cairo_region_t* bounding = nullptr;
  if (!Composited(top->window)) {
    bounding = DeviceRegionOf(children, m_scale);
    cairo_region_union(bounding, top->solidRegion);
  }
  cairo_region_destroy(children);
  if (m_scale > 1)
    SetDeviceBoundingShape(top->window, bounding);
  else
    gtk_widget_shape_combine_region(top->window, bounding);
  if (bounding) cairo_region_destroy(bounding);
}

void GtkBackend::RefreshAllShapes() {
  for (auto& entry : m_windows) {
    ApplyShapes(entry.second.get());
    gtk_widget_queue_draw(entry.second->window);
  }
}

void GtkBackend::NativeChildrenChanged(HWND hwnd) {
  // hwnd may be the child's parent rather than its top-level.
  GtkTopLevel* top = FindForOwner(hwnd);
  if (!top) return;
  std::vector<NativeChild> children = NativeChildrenOf(top->hwnd);
  RemoveNativeWidgets(top, &children);
  GtkFixed* fixed = GTK_FIXED(top->fixed);
  for (const NativeChild& child : children) {
    GtkWidget* widget = child.widget;
    if (!widget) continue;
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (parent == top->fixed) {
      gtk_fixed_move(fixed, widget, child.rect.left, child.rect.top);
    } else {
      g_object_ref(widget);
      if (parent) gtk_container_remove(GTK_CONTAINER(parent), widget);
      gtk_fixed_put(fixed, widget, child.rect.left, child.rect.top);
      g_object_unref(widget);
    }
    gtk_widget_set_size_request(widget, std::max<int>(0, child.rect.right - child.rect.left),
                                std::max<int>(0, child.rect.bottom - child.rect.top));
    if (child.shown)
      gtk_widget_show(widget);
    else
      gtk_widget_hide(widget);
  }
  ApplyShapes(top);
}

void GtkBackend::StackingChanged() { ApplyStacking(); }

void GtkBackend::ActivateTopLevel(HWND hwnd) {
  GtkTopLevel* top = Find(hwnd);
  if (!top || !gtk_widget_get_visible(top->window)) return;
  // The window manager may have iconified the window after the last event
  // read here, so it is asked back whatever GDK believes. Then it is raised
  // and focused through the window manager where there is one
  // (_NET_ACTIVE_WINDOW); the model's order puts owned windows back on top.
  gtk_window_deiconify(GTK_WINDOW(top->window));
  gtk_window_present_with_time(GTK_WINDOW(top->window), ActivationTime(top->window));
  m_appliedStacking.clear();
  ApplyStacking();
}

void GtkBackend::ApplyStacking() {
  // Each shown window goes directly above the shown one below it in the
  // model's order; windows already in that order are left as they are.
  std::vector<HWND> order;
  for (HWND hwnd : TopLevelWindowsBottomUp()) {
    GtkTopLevel* top = Find(hwnd);
    if (top && gtk_widget_get_mapped(top->window) && gtk_widget_get_window(top->window)) order.push_back(hwnd);
  }
  if (order == m_appliedStacking) return;
  for (size_t i = 1; i < order.size(); ++i)
    gdk_window_restack(gtk_widget_get_window(Find(order[i])->window), gtk_widget_get_window(Find(order[i - 1])->window),
                       TRUE);
  m_appliedStacking = order;
}

void GtkBackend::SetCursorShape(HWND hwnd, uintptr_t cursorId) {
  // Without a window the shape is the pointer's wherever it is over ours.
  if (!hwnd) {
    for (auto& entry : m_windows) ApplyCursor(entry.second.get(), cursorId);
    return;
  }
  if (GtkTopLevel* top = FindForOwner(hwnd)) ApplyCursor(top, cursorId);
}

void GtkBackend::ApplyCursor(GtkTopLevel* top, uintptr_t cursorId) {
  GdkWindow* gdkWindow = gtk_widget_get_window(top->window);
  if (!gdkWindow || cursorId == top->cursorId) return;
  GdkCursor* cursor =
      gdk_cursor_new_from_name(gdk_window_get_display(gdkWindow), cursorId == kHandCursorId ? "pointer" : "default");
  gdk_window_set_cursor(gdkWindow, cursor);
  if (cursor) g_object_unref(cursor);
  top->cursorId = cursorId;
}

// The first frame is out when every mapped window has drawn once. The
// tasks then wait for an idle turn of the loop below redrawing, so that
// they start after the frame has gone to the X server.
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
