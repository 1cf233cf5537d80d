// The display side of the platform layer. The window model talks to the
// screen, the pointer and the clock only through this interface; "headless"
// (tests) and "gtk" (the real desktop) implement it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/core/wintypes.h"

typedef struct _cairo_surface cairo_surface_t;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;

  // Waits up to timeoutMs (-1: until something happens) for input and
  // feeds what arrived into the window model. Posted messages wake it.
  virtual void WaitForEvents(int timeoutMs) = 0;
  virtual void Wake() = 0;
  // Milliseconds of a monotonic clock (virtual in the headless backend).
  virtual uint64_t NowMs() = 0;

  // A modal message box; answers IDOK / IDCANCEL. It must return at once
  // when a quit request is pending (see QuitPending()).
  virtual int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) = 0;

  // In logical pixels, the window model's unit.
  virtual SIZE ScreenSize() = 0;
  // Device pixels per logical pixel each way (2 on a scale-2 display).
  // Surfaces the model draws into are made with this many pixels per
  // logical pixel; it is read when they are made.
  virtual int DeviceScale() { return 1; }

  // Top-level window life; the backend keeps whatever it needs per window.
  virtual void TopLevelCreated(HWND) {}
  virtual void TopLevelDestroyed(HWND) {}
  // Visibility, iconic state, position, size, title or icon changed.
  virtual void TopLevelStateChanged(HWND) {}
  // New pixels to show: the window's surface as presented (ARGB32,
  // premultiplied, key colour already made transparent).
  virtual void TopLevelContentChanged(HWND) {}
  // A native child widget of the window was attached, moved, shown or
  // hidden (see NativeChildrenOf).
  virtual void NativeChildrenChanged(HWND) {}
  // Stacking order among top-levels changed.
  virtual void StackingChanged() {}
  // The user should see this top-level now: on top, with the keyboard.
  virtual void ActivateTopLevel(HWND) {}
  // Whether a minimised window leaves the screen, as far as the program
  // can tell. A desktop that keeps no minimised windows (a tiling window
  // manager), or one that never says whether it minimised a window (a
  // Wayland compositor), answers false, and a window asked to minimise
  // there stays as it is in the model; the desktop is still asked
  // (AskToMinimise).
  virtual bool Minimises() { return true; }
  virtual void AskToMinimise(HWND) {}
  // A press on a top-level's caption: the window system moves the window
  // itself while the button is down (the window manager's or compositor's
  // interactive move) and answers true, or answers false for the
  // framework to move it.
  virtual bool BeginMove(HWND) { return false; }
  // Pointer shape for the window under the pointer (a system cursor id).
  virtual void SetCursorShape(HWND, uintptr_t /*cursorId*/) {}
  // What assistive technologies are told of the window changed: a child
  // came, went, showed, hid or was renamed, or its accessible role, name or
  // value was set (see accessible.h).
  virtual void AccessibleChanged(HWND) {}

  // Runs task from the GUI loop once the windows shown so far are on
  // screen, for work that must not hold up their first frame. Without a
  // screen (headless) that is the next turn of the loop.
  virtual void AfterFirstFrame(std::function<void()> task);
};

// The backend in use. Set once at start-up (or by a test).
Backend* CurrentBackend();
void SetBackend(std::unique_ptr<Backend> backend);
