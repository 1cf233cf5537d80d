// The desktop backend: each top-level window of the window model is a GTK
// window on X11 that shows the window's presented surface, shaped by its
// alpha, and feeds pointer, key and window-manager events back into the
// model. This header names no toolkit type, so program code may include it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/windows/backend.h"

struct GtkTopLevel;

class GtkBackend : public Backend {
 public:
  GtkBackend();
  ~GtkBackend() override;
  // Starts GTK on X11 at the desktop's scale and makes a new gtk backend
  // current: the windows' coordinates are logical pixels, and each is
  // DeviceScale() device pixels each way.
  // Answers null, installing nothing, when no display can be opened.
  // programName, when given, names the program to the desktop: the
  // windows' WM_CLASS (both parts), which task bars match against the
  // desktop entry's StartupWMClass.
  // alongsideTheme, when given, runs once the backend is current and before
  // the theme loads (tens of milliseconds on the main thread): the place to
  // start work for other threads, such as loading fonts and decoding
  // pictures at the display's scale, that would slow the toolkit's own
  // start if begun before it.
  static GtkBackend* Install(const char* programName = nullptr, void (*alongsideTheme)() = nullptr);

  const char* Name() const override { return "gtk"; }
  void WaitForEvents(int timeoutMs) override;
  void Wake() override;
  uint64_t NowMs() override;
  int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) override;
  SIZE ScreenSize() override;
  int DeviceScale() override { return m_scale; }

  void TopLevelCreated(HWND hwnd) override;
  void TopLevelDestroyed(HWND hwnd) override;
  void TopLevelStateChanged(HWND hwnd) override;
  void TopLevelContentChanged(HWND hwnd) override;
  void NativeChildrenChanged(HWND hwnd) override;
  void StackingChanged() override;
  void ActivateTopLevel(HWND hwnd) override;
  bool Minimises() override;
  void SetCursorShape(HWND hwnd, uintptr_t cursorId) override;
  void AccessibleChanged(HWND hwnd) override;  // gtk_accessible.cpp
  void AfterFirstFrame(std::function<void()> task) override;

  // Re-applies every window's shapes (the compositing manager came or went).
  void RefreshAllShapes();
  // Sets a window's input and bounding shapes from its picture.
  void ApplyShapes(GtkTopLevel* top);
  // A top-level drew a frame (its draw handler calls this).
  void TopLevelDrawn(GtkTopLevel* top);
  // The window manager put a top-level on the screen: its owned windows
  // that wait for it show.
  void TopLevelMapped(GtkTopLevel* owner);
  // A press ended (a drag may have), or the window manager moved a window
  // by itself: a moment later the windows take the places the X server has
  // for them (gtk_windows.cpp).
  void VerifyPlacesSoon();
  // The window manager's stacking list changed (gtk_stacking.cpp).
  void WindowManagerRestacked();
  // The window got the keyboard (gtk_focus.cpp).
  void TopLevelFocused(HWND hwnd);

 private:
  GtkTopLevel* Find(HWND hwnd) const;
  // The nearest window with a toolkit window, walking up from hwnd.
  GtkTopLevel* FindForOwner(HWND hwnd) const;
  void ApplyStacking();
  void ApplyCursor(GtkTopLevel* top, uintptr_t cursorId);
  void ScheduleAfterFirstFrame();
  static int RunAfterFirstFrame(void* self);
  static int VerifyPlaces(void* self);
  unsigned m_verifyPlacesSource = 0;

  std::map<HWND, std::unique_ptr<GtkTopLevel>> m_windows;
  std::vector<HWND> m_appliedStacking;
  int m_scale = 1;
  // AfterFirstFrame: the tasks waiting, and whether the first frame is out.
  std::vector<std::function<void()>> m_afterFirstFrame;
  bool m_firstFrameShown = false;
  unsigned m_afterFirstFrameSource = 0;
  void WatchStacking(bool watch);
  // Before the window leaves the screen: the keyboard goes back to the
  // window that had it before, if this one has it.
  void ReturnFocusFrom(GtkTopLevel* top);

  std::vector<unsigned long> m_restackedFor;  // the manager's list last answered with restacks
  std::vector<HWND> m_focusOrder;  // windows that had the keyboard, most recent last
  struct FocusReturn {
    HWND window = nullptr;  // where the keyboard was sent back to
    uint32_t userTime = 0;  // the user's last press then
    int retries = 0;
  } m_focusReturn;
};
