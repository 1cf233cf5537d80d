// What the gtk backend keeps for one native window and for the pictures it
// composes. Internal to the gtk_*.cpp files of the backend.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "framework/core/wintypes.h"

class GtkBackend;

// The regions of one top-level's presented surface, in its device pixels.
struct PaneContent {
  PaneContent() = default;
  PaneContent(const PaneContent&) = delete;
  PaneContent& operator=(const PaneContent&) = delete;
  ~PaneContent() { Forget(); }
  void Forget() {
    if (visible) cairo_region_destroy(visible);
    if (solid) cairo_region_destroy(solid);
    visible = solid = nullptr;
  }
  // The pixels with alpha above 0, and those opaque enough to be the
  // window's where no compositing manager blends it.
  cairo_region_t* visible = nullptr;
  cairo_region_t* solid = nullptr;
  // Whether any of its pixels is translucent; until it is known, it may be.
  bool translucent = true;
};

// One native window: a top-level of the model and the windows of its group
// (window_group.h), composed into it.
struct GtkTopLevel {
  HWND hwnd = nullptr;  // the group's host
  GtkBackend* backend = nullptr;
  GtkWidget* window = nullptr;  // the GtkWindow
  GtkWidget* fixed = nullptr;   // holds the native child widgets, then `upper`
  // Draws the group's windows that are stacked over a native child (the
  // confirmation over the page); it has a window of its own above the
  // children's, over those windows' bounds only, shown while there are any.
  GtkWidget* upper = nullptr;

  // The group as last composed, bottom first, and how many of it are drawn
  // by the window itself (the rest by `upper`).
  std::vector<HWND> group;
  size_t lowerCount = 0;
  RECT upperRect{};  // in the native window's pixels

  // Native pixels per logical pixel of the model: below 1 where the
  // picture does not fit on the monitor and is shown scaled down whole.
  double fit = 1;

  // What was last applied, so that unchanged state costs no request.
  bool placed = false;
  RECT rect{};  // the host's rectangle in the model
  int nativeWidth = 0, nativeHeight = 0;
  std::string title;
  bool titleSet = false;
  HICON icon = nullptr;
  GtkWindow* transientFor = nullptr;
  int taskbarEntry = -1;  // -1 unknown, 0 none, 1 has one
  bool iconifyRequested = false;
  uintptr_t cursorId = 0;
  bool drawn = false;  // has drawn a frame
};

// Whether the display is an X11 one (else Wayland).
bool OnX11();
// Whether a window manager runs on the default X screen (it does the
// iconifying; without one an iconic window is simply unmapped). A Wayland
// compositor does both, and counts as one.
bool WindowManagerRunning();
// Whether the X window manager running calls itself name (_NET_WM_NAME):
// i3, and sway's for Xwayland, keep no minimised windows.
bool WindowManagerIs(const char* name);
constexpr const char* kI3 = "i3";
constexpr const char* kWlrootsWm = "wlroots wm";  // sway's, for Xwayland

// Takes the native widgets out of the window, but those in keep; they
// belong to whoever attached them.
void ReleaseNativeWidgets(GtkTopLevel* top, const std::vector<GtkWidget*>* keep);

// Connects the pointer, key, state, configure and close handlers of a new
// native window.
void ConnectTopLevelEvents(GtkTopLevel* top);
