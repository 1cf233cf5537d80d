// The gtk backend's composition: the windows of a group drawn into their
// native window, each at its place relative to the group's host, with the
// native children (the browser) of each placed over it; the input and
// bounding shapes made of all of them; the whole scaled by the window's
// fit where the picture is shown smaller than it is.
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/gtk/gtk_backend.h"
#include "framework/gtk/gtk_shape.h"
#include "framework/gtk/gtk_toplevel.h"
#include "framework/windows/window.h"
#include "framework/windows/window_group.h"
#include "framework/windows/window_query.h"

namespace {

bool Composited(GtkWidget* window) { return gdk_screen_is_composited(gtk_widget_get_screen(window)); }

POINT OffsetInHost(const GtkTopLevel* top, HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return POINT{r.left - top->rect.left, r.top - top->rect.top};
}

RECT Offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

int Scaled(double v, double fit) { return static_cast<int>(std::lround(v * fit)); }

RECT ScaledRect(const RECT& r, double fit) {
  return RECT{Scaled(r.left, fit), Scaled(r.top, fit), Scaled(r.right, fit), Scaled(r.bottom, fit)};
}

// X takes shapes in device pixels, and GDK multiplies a region by the
// window's scale, so a picture's outline would come out in steps of a
// logical pixel: on a scaled display the bounding shape goes to X as it is.
// Null clears it.
void SetDeviceBoundingShape(GtkWidget* window, const cairo_region_t* device) {
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow)) return;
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

// The group's shown native children, each in the native window's pixels.
struct PlacedChild {
  GtkWidget* widget;
  RECT rect;
  bool shown;
};

std::vector<PlacedChild> PlaceChildren(const GtkTopLevel* top, size_t* lowerCount) {
  std::vector<PlacedChild> placed;
  *lowerCount = top->group.size();
  for (size_t i = 0; i < top->group.size(); ++i) {
    HWND hwnd = top->group[i];
    const POINT at = OffsetInHost(top, hwnd);
    for (const NativeChild& child : NativeChildrenOf(hwnd)) {
      if (!child.widget) continue;
      const bool shown = child.shown && TopLevelShown(hwnd);
      placed.push_back(PlacedChild{child.widget, ScaledRect(Offset(child.rect, at.x, at.y), top->fit), shown});
      // The windows stacked over a shown child are drawn over it.
      if (shown) *lowerCount = i + 1;
    }
  }
  return placed;
}

// GTK draws a container's children in the order they were added: the
// upper layer stays the last, over every native child.
void KeepUpperLast(GtkTopLevel* top) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(top->fixed));
  GList* last = g_list_last(children);
  const bool isLast = last && last->data == top->upper;
  g_list_free(children);
  if (!isLast) {
    g_object_ref(top->upper);
    gtk_container_remove(GTK_CONTAINER(top->fixed), top->upper);
    gtk_fixed_put(GTK_FIXED(top->fixed), top->upper, top->upperRect.left, top->upperRect.top);
    g_object_unref(top->upper);
  }
  if (GdkWindow* window = gtk_widget_get_window(top->upper)) gdk_window_raise(window);
}

void ApplyChildren(GtkTopLevel* top, const std::vector<PlacedChild>& children) {
  std::vector<GtkWidget*> keep{top->upper};
  for (const PlacedChild& c : children) keep.push_back(c.widget);
  ReleaseNativeWidgets(top, &keep);
  GtkFixed* fixed = GTK_FIXED(top->fixed);
  for (const PlacedChild& c : children) {
    GtkWidget* parent = gtk_widget_get_parent(c.widget);
    if (parent == top->fixed) {
      gtk_fixed_move(fixed, c.widget, c.rect.left, c.rect.top);
    } else {
      g_object_ref(c.widget);
      if (parent) gtk_container_remove(GTK_CONTAINER(parent), c.widget);
      gtk_fixed_put(fixed, c.widget, c.rect.left, c.rect.top);
      g_object_unref(c.widget);
    }
    gtk_widget_set_size_request(c.widget, std::max<int>(0, c.rect.right - c.rect.left),
                                std::max<int>(0, c.rect.bottom - c.rect.top));
    // A page shown smaller is zoomed out with it, so that it lays out as
    // at full size.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(c.widget), "zoom-level")) {
      gdouble zoom = 1;
      g_object_get(c.widget, "zoom-level", &zoom, nullptr);
      if (std::fabs(zoom - top->fit) > 1e-6) g_object_set(c.widget, "zoom-level", top->fit, nullptr);
    }
    if (c.shown)
      gtk_widget_show(c.widget);
    else
      gtk_widget_hide(c.widget);
  }
  KeepUpperLast(top);
}

// The logical pixels of the group's windows that take the pointer, and
// (for a screen without compositing) the device pixels opaque enough to
// show, both in the native window's unscaled pixels.
void GroupRegions(GtkBackend* backend, const GtkTopLevel* top, cairo_region_t* input, cairo_region_t* solid) {
  const int scale = backend->Scale();
  for (HWND hwnd : top->group) {
    const PaneContent* content = backend->ContentOf(hwnd);
    if (!content || !content->visible || !TopLevelShown(hwnd)) continue;
    const POINT at = OffsetInHost(top, hwnd);
    cairo_region_t* logical = LogicalRegionCovering(content->visible, scale);
    cairo_region_translate(logical, at.x, at.y);
    cairo_region_union(input, logical);
    cairo_region_destroy(logical);
    cairo_region_t* device = cairo_region_copy(content->solid);
    cairo_region_translate(device, at.x * scale, at.y * scale);
    cairo_region_union(solid, device);
    cairo_region_destroy(device);
  }
}

cairo_region_t* ChildrenRegion(const std::vector<PlacedChild>& children) {
  cairo_region_t* region = cairo_region_create();
  for (const PlacedChild& c : children) {
    cairo_rectangle_int_t r{c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top};
    if (c.shown && r.width > 0 && r.height > 0) cairo_region_union_rectangle(region, &r);
  }
  return region;
}

void ApplyShapes(GtkBackend* backend, GtkTopLevel* top, const std::vector<PlacedChild>& children) {
  const int scale = backend->Scale();
  cairo_region_t* input = cairo_region_create();
  cairo_region_t* solid = cairo_region_create();
  GroupRegions(backend, top, input, solid);
  // Native children draw their own pixels over transparent ones; they are
  // placed in scaled pixels already, and join once the rest is scaled.
  cairo_region_t* childRegion = ChildrenRegion(children);
  cairo_region_t* scaledInput = ScaledRegionCovering(input, top->fit);
  cairo_region_union(scaledInput, childRegion);
  gtk_widget_input_shape_combine_region(top->window, scaledInput);
  // With a compositing manager (and always on Wayland) the alpha channel
  // gives the outline; without one the opaque enough pixels and the
  // children do.
  cairo_region_t* bounding = nullptr;
  if (!Composited(top->window)) {
    bounding = ScaledRegionCovering(solid, top->fit);
    cairo_region_t* childDevice = DeviceRegionOf(childRegion, scale);
    cairo_region_union(bounding, childDevice);
    cairo_region_destroy(childDevice);
  }
  // GTK keeps the shape it was given and applies it again as the window
  // changes, so at scale 1 it is given to GTK, cleared shape included.
  if (scale > 1)
    SetDeviceBoundingShape(top->window, bounding);
  else
    gtk_widget_shape_combine_region(top->window, bounding);
  for (cairo_region_t* r : {input, solid, childRegion, scaledInput, bounding})
    if (r) cairo_region_destroy(r);
}

// The upper layer covers the windows drawn over the native children.
void PlaceUpper(GtkTopLevel* top) {
  RECT bounds{};
  bool any = false;
  for (size_t i = top->lowerCount; i < top->group.size(); ++i) {
    HWND hwnd = top->group[i];
    if (!TopLevelShown(hwnd)) continue;
    RECT r{};
    GetWindowRect(hwnd, &r);
    r = ScaledRect(Offset(r, -top->rect.left, -top->rect.top), top->fit);
    bounds = any ? Union(bounds, r) : r;
    any = true;
  }
  top->upperRect = bounds;
  if (!any) {
    gtk_widget_hide(top->upper);
    return;
  }
  gtk_fixed_move(GTK_FIXED(top->fixed), top->upper, bounds.left, bounds.top);
  gtk_widget_set_size_request(top->upper, bounds.right - bounds.left, bounds.bottom - bounds.top);
  gtk_widget_show(top->upper);
  gtk_widget_queue_draw(top->upper);
}

// The surface's colours unblended, at its own size and scale.
cairo_surface_t* UnblendedCopy(cairo_surface_t* surface) {
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(surface, &sx, &sy);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_set_device_scale(copy, sx, sy);
  cairo_t* cr = cairo_create(copy);
  PaintUnblended(cr, surface);
  cairo_destroy(cr);
  return copy;
}

// Clips cr to a region of device pixels at the given scale.
void ClipToDeviceRegion(cairo_t* cr, const cairo_region_t* region, int scale) {
  const int count = cairo_region_num_rectangles(region);
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    cairo_rectangle(cr, static_cast<double>(r.x) / scale, static_cast<double>(r.y) / scale,
                    static_cast<double>(r.width) / scale, static_cast<double>(r.height) / scale);
  }
  cairo_clip(cr);
}

}  // namespace

void GtkBackend::Compose(GtkTopLevel* top) {
  top->group = GroupOf(top->hwnd);
  size_t lowerCount = 0;
  std::vector<PlacedChild> children = PlaceChildren(top, &lowerCount);
  top->lowerCount = lowerCount;
  ApplyChildren(top, children);
  PlaceUpper(top);
  if (gtk_widget_get_realized(top->window)) ApplyShapes(this, top, children);
  gtk_widget_queue_draw(top->window);
}

void GtkBackend::PaintGroup(GtkTopLevel* top, cairo_t* cr, size_t first, size_t last) {
  const bool unblended = !Composited(top->window);
  cairo_save(cr);
  cairo_scale(cr, top->fit, top->fit);
  if (first == 0) {
    // The host's pixels replace what was there: translucent pixels must
    // not accumulate over earlier frames.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  for (size_t i = first; i < last && i < top->group.size(); ++i) {
    HWND hwnd = top->group[i];
    cairo_surface_t* surface = TopLevelShown(hwnd) ? PresentedSurface(hwnd) : nullptr;
    const PaneContent* content = ContentOf(hwnd);
    if (!surface || !content) continue;
    const POINT at = OffsetInHost(top, hwnd);
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    if (unblended && content->translucent) {
      // Without a compositing manager the screen shows the colour
      // channels as stored, and premultiplied translucent pixels would
      // come out darkened: the pixels inside the shape show their own
      // colour instead.
      // A window over the host shows within its own outline only; the
      // host's outline is the window's bounding shape.
      if (i > 0 && content->solid) ClipToDeviceRegion(cr, content->solid, m_scale);
      if (top->fit == 1) {
        PaintUnblended(cr, surface);
      } else {
        // Painted band by band through a scale, the bands' edges would fall
        // between pixels and show as seams: the colours are made at full
        // size first, then scaled as one picture.
        cairo_surface_t* colours = UnblendedCopy(surface);
        cairo_set_source_surface(cr, colours, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(colours);
      }
    } else {
      cairo_set_source_surface(cr, surface, 0, 0);
      cairo_paint(cr);
    }
    cairo_restore(cr);
  }
  cairo_restore(cr);
}

void GtkBackend::RefreshAllShapes() {
  for (auto& entry : m_windows) Compose(entry.second.get());
}

void ReleaseNativeWidgets(GtkTopLevel* top, const std::vector<GtkWidget*>* keep) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(top->fixed));
  for (GList* it = children; it; it = it->next) {
    auto* widget = static_cast<GtkWidget*>(it->data);
    if (widget == top->upper) continue;
    if (!keep || std::find(keep->begin(), keep->end(), widget) == keep->end())
      gtk_container_remove(GTK_CONTAINER(top->fixed), widget);
  }
  g_list_free(children);
}
