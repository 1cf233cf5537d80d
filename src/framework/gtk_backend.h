// The desktop backend: each top-level window of the window model is a GTK
// window on X11 that shows the window's presented surface, shaped by its
// alpha, and feeds pointer, key and window-manager events back into the
// model. This header names no toolkit type, so program code may include it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "backend.h"

struct GtkTopLevel;

class GtkBackend : public Backend {
 public:
  GtkBackend();
  ~GtkBackend() override;
  // Starts GTK on X11 in device pixels and makes a new gtk backend current.
  // Answers null, installing nothing, when no display can be opened.
  static GtkBackend* Install();

  const char* Name() const override { return "gtk"; }
  void WaitForEvents(int timeoutMs) override;
  void Wake() override;
  uint64_t NowMs() override;
  int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) override;
  SIZE ScreenSize() override;

  void TopLevelCreated(HWND hwnd) override;
  void TopLevelDestroyed(HWND hwnd) override;
  void TopLevelStateChanged(HWND hwnd) override;
  void TopLevelContentChanged(HWND hwnd) override;
  void NativeChildrenChanged(HWND hwnd) override;
  void StackingChanged() override;
  void SetCursorShape(HWND hwnd, uintptr_t cursorId) override;

  // The toolkit window standing for a top-level (a GtkWindow*), or null.
  void* ToolkitWindowOf(HWND hwnd) const;
  // Re-applies every window's shapes (the compositing manager came or went).
  void RefreshAllShapes();
  // The window manager's stacking list changed (gtk_stacking.cpp).
  void WindowManagerRestacked();
  // The window got the keyboard (gtk_focus.cpp).
  void TopLevelFocused(HWND hwnd);

 private:
  GtkTopLevel* Find(HWND hwnd) const;
  // The nearest window with a toolkit window, walking up from hwnd.
  GtkTopLevel* FindForOwner(HWND hwnd) const;
  void ApplyShapes(GtkTopLevel* top);
  void ApplyStacking();
  void ApplyCursor(GtkTopLevel* top, uintptr_t cursorId);
  void WatchStacking(bool watch);
  // Before the window leaves the screen: the keyboard goes back to the
  // window that had it before, if this one has it.
  void ReturnFocusFrom(GtkTopLevel* top);

  std::map<HWND, std::unique_ptr<GtkTopLevel>> m_windows;
  std::vector<HWND> m_appliedStacking;
  std::vector<unsigned long> m_restackedFor;  // the manager's list last answered with restacks
  std::vector<HWND> m_focusOrder;  // windows that had the keyboard, most recent last
  struct FocusReturn {
    HWND window = nullptr;  // where the keyboard was sent back to
    uint32_t userTime = 0;  // the user's last press then
    int retries = 0;
  } m_focusReturn;
};
