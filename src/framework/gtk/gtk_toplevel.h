// What the gtk backend keeps for one top-level window. Internal to the
// gtk_*.cpp files of the backend.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "framework/core/wintypes.h"

class GtkBackend;

struct GtkTopLevel {
  GtkTopLevel() = default;
  GtkTopLevel(const GtkTopLevel&) = delete;
  GtkTopLevel& operator=(const GtkTopLevel&) = delete;
  ~GtkTopLevel() { ForgetContent(); }
  // Drops what was derived from the presented surface.
  void ForgetContent() {
    if (visibleRegion) cairo_region_destroy(visibleRegion);
    if (solidRegion) cairo_region_destroy(solidRegion);
    visibleRegion = solidRegion = nullptr;
  }

  HWND hwnd = nullptr;
  GtkBackend* backend = nullptr;
  GtkWidget* window = nullptr;  // the GtkWindow
  GtkWidget* fixed = nullptr;   // holds the native child widgets

  // What was last applied, so that unchanged state costs no X request.
  bool placed = false;
  RECT rect{};
  std::string title;
  bool titleSet = false;
  HICON icon = nullptr;
  GtkWindow* transientFor = nullptr;
  int taskbarEntry = -1;  // -1 unknown, 0 none, 1 has one
  bool iconifyRequested = false;
  bool onScreen = false;  // mapped by the X server (after the window manager placed it)
  uintptr_t cursorId = 0;
  bool drawn = false;  // has drawn a frame
  // The last places asked of the X server or the window manager, oldest
  // first: a configure event at one of them answers this program's own
  // move; one elsewhere is the window manager's.
  std::vector<POINT> recentMoves;

  // The picture's pixels with alpha above 0, and those opaque enough to
  // be the window's where no compositing manager blends it.
  cairo_region_t* visibleRegion = nullptr;
  cairo_region_t* solidRegion = nullptr;
  // Whether any of its pixels is translucent; until it is known, it may be.
  bool translucent = true;
};

// Whether a window manager runs on the default screen (it does the
// iconifying; without one an iconic window is simply unmapped).
bool WindowManagerRunning();
// Whether the window manager running calls itself name (_NET_WM_NAME):
// for the few whose ways the backend follows (i3 keeps no minimised
// windows and stacks floating ones only as it focuses them).
bool WindowManagerIs(const char* name);
// Their names, as they give them.
constexpr const char* kI3 = "i3";
constexpr const char* kKWin = "KWin";
constexpr const char* kWlrootsWm = "wlroots wm";  // sway's, for Xwayland

// Asks for the window at (x, y) and remembers the request.
void RequestMove(GtkTopLevel* top, int x, int y);

// Connects the pointer, key, state, configure, focus and close handlers of
// a new window.
void ConnectTopLevelEvents(GtkTopLevel* top);
