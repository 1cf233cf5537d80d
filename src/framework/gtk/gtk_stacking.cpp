// The gtk backend's stacking under a window manager: the manager raises
// the window the user clicks (or another program's) on its own, which can
// put the main window over the panel it owns. Each change of the
// manager's stacking list is read back, the model takes the order of its
// windows from it, and an owned window that ended up below its owner, or
// apart from it, is restacked at once.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "framework/gtk/gtk_backend.h"
#include "framework/gtk/gtk_toplevel.h"
#include "framework/windows/input.h"
#include "framework/windows/stack_repair.h"
#include "framework/windows/window_query.h"

namespace {

constexpr const char* kStackingList = "_NET_CLIENT_LIST_STACKING";

GdkFilterReturn OnRootEvent(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* event = static_cast<XEvent*>(xevent);
  if (event->type == PropertyNotify &&
      event->xproperty.atom == gdk_x11_get_xatom_by_name_for_display(gdk_display_get_default(), kStackingList))
    static_cast<GtkBackend*>(data)->WindowManagerRestacked();
  return GDK_FILTER_CONTINUE;
}

// The window manager's stacking list, bottom first.
std::vector<unsigned long> ManagedWindowsBottomUp() {
  std::vector<unsigned long> out;
  GdkWindow* root = gdk_get_default_root_window();
  GdkAtom type = GDK_NONE;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  if (gdk_property_get(root, gdk_atom_intern_static_string(kStackingList), gdk_atom_intern_static_string("WINDOW"), 0,
                       1 << 16, FALSE, &type, &format, &length, &data) &&
      format == 32 && data) {
    // Format 32 items come as longs, whatever their width on the wire.
    auto* items = reinterpret_cast<unsigned long*>(data);
    out.assign(items, items + length / sizeof(unsigned long));
  }
  g_free(data);
  return out;
}

}  // namespace

void GtkBackend::WatchStacking(bool watch) {
  GdkWindow* root = gdk_get_default_root_window();
  if (!root) return;
  if (watch) {
    gdk_window_set_events(root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
    gdk_window_add_filter(root, OnRootEvent, this);
  } else {
    gdk_window_remove_filter(root, OnRootEvent, this);
  }
}

void GtkBackend::WindowManagerRestacked() {
  if (!WindowManagerRunning()) return;
  std::vector<unsigned long> managed = ManagedWindowsBottomUp();
  std::vector<HWND> stacking;
  for (unsigned long xid : managed) {
    HWND ours = nullptr;
    for (auto& entry : m_windows) {
      GdkWindow* gdkWindow = gtk_widget_get_window(entry.second->window);
      if (gdkWindow && gtk_widget_get_mapped(entry.second->window) && GDK_WINDOW_XID(gdkWindow) == xid)
        ours = entry.first;
    }
    stacking.push_back(ours);
  }
  StackRepair repair = RepairStacking(stacking, OwnerOf);
  // The model's order first, so that the model's own restack request
  // finds the windows already as they are to be.
  m_appliedStacking = repair.order;
  InputStackingChanged(repair.order);
  // The manager rewrites its list on other occasions too, and one that
  // does not honour a request answers with the same list again: each
  // wrong list is answered once.
  if (repair.restacks.empty()) m_restackedFor.clear();
  if (repair.restacks.empty() || managed == m_restackedFor) return;
  m_restackedFor = managed;
  // i3 does not stack a floating window where it asks to be (it ignores
  // the request); it raises one only as it activates it. sway (through
  // wlroots' window manager) takes neither as a reason to raise a window,
  // but puts one that maps on top.
  const bool i3 = WindowManagerIs(kI3), wlroots = WindowManagerIs(kWlrootsWm);
  for (const Restack& r : repair.restacks) {
    GtkTopLevel* window = Find(r.window);
    GtkTopLevel* sibling = Find(r.sibling);
    if (!window || !sibling) continue;
    GdkWindow* gdkWindow = gtk_widget_get_window(window->window);
    if (!i3 && !wlroots) {
      gdk_window_restack(gdkWindow, gtk_widget_get_window(sibling->window), r.above);
      continue;
    }
    // There the group's top window goes up the only way there is; the
    // windows below it follow it already.
    if (!r.above) continue;
    if (i3) {
      gdk_window_focus(gdkWindow, gdk_x11_get_server_time(gdkWindow));
    } else {
      // Mapped anew, as far as the window manager can tell; the model's
      // window stays shown throughout.
      gtk_widget_hide(window->window);
      gtk_widget_show(window->window);
    }
  }
}
