// The desktop backend: each top-level window of the window model, with the
// windows it owns that lie within its bounds, is one undecorated GTK
// window (on Wayland, or on X11) that shows their presented surfaces
// composed, shaped by their alpha, and feeds pointer, key and
// window-manager events back into the model. This header names no toolkit
// type, so program code may include it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "framework/windows/backend.h"

struct GtkTopLevel;
struct PaneContent;
typedef struct _cairo cairo_t;

class GtkBackend : public Backend {
 public:
  GtkBackend();
  ~GtkBackend() override;
  // Starts GTK at the desktop's scale and makes a new gtk backend current:
  // natively on Wayland where the session has it (WAYLAND_DISPLAY), else
  // on X11, which is also the fallback when the Wayland connection fails;
  // GDK_BACKEND=x11 forces X11. The windows' coordinates are logical
  // pixels, and each is DeviceScale() device pixels each way.
  // Answers null, installing nothing, when no display can be opened.
  // programName, when given, names the program to the desktop: the
  // windows' WM_CLASS (both parts) and Wayland application id, which task
  // bars match against the desktop entry.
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
  void AskToMinimise(HWND hwnd) override;
  bool BeginMove(HWND hwnd) override;
  void SetCursorShape(HWND hwnd, uintptr_t cursorId) override;
  void AccessibleChanged(HWND hwnd) override;  // gtk_accessible.cpp
  void AfterFirstFrame(std::function<void()> task) override;

  // A press on a caption asked to move the window (BeginMove): on X11 the
  // window manager's move begins once the pointer has moved beyond the
  // drag threshold with the button down, so that a plain click leaves no
  // move begun (some managers would otherwise take the next press for the
  // move's end, or follow the pointer). Answers whether the motion went to
  // the move.
  bool ContinueMove(GtkTopLevel* top, double rootX, double rootY, unsigned state);
  void CancelMove() { m_pendingMove = PendingMove{}; }
  // Hands the pending move to the window system.
  void StartPendingMove();

  // The activation token a desktop gave a later start (empty: none), for
  // the next ActivateTopLevel: a Wayland compositor that prevents focus
  // stealing raises a window only with a token it issued.
  void UseActivationToken(const std::string& token);

  // Re-applies every window's shapes (the compositing manager came or went).
  void RefreshAllShapes();
  // The native window's group, native children, shapes and pixels follow
  // the model (gtk_compose.cpp).
  void Compose(GtkTopLevel* top);
  // Draws the group's windows from first to last (gtk_compose.cpp).
  void PaintGroup(GtkTopLevel* top, cairo_t* cr, size_t first, size_t last);
  // A native window drew a frame (its draw handler calls this).
  void TopLevelDrawn(GtkTopLevel* top);
  // The native window that shows hwnd (a top-level, or a window in one).
  GtkTopLevel* HostFor(HWND hwnd);
  // Brings the native windows in line with the model now rather than at
  // the next idle turn.
  void Reconcile();

 private:
  GtkTopLevel* Find(HWND hwnd) const;
  void SyncNative(HWND hwnd);
  void DropNative(HWND hwnd);
  void ScheduleReconcile();
  static int RunReconcile(void* self);
  unsigned m_reconcileSource = 0;
  void ApplyCursor(GtkTopLevel* top, uintptr_t cursorId);
  void ScheduleAfterFirstFrame();
  static int RunAfterFirstFrame(void* self);

  std::map<HWND, std::unique_ptr<GtkTopLevel>> m_windows;  // by host
  std::map<HWND, std::unique_ptr<PaneContent>> m_content;  // every top-level's
  int m_scale = 1;
  // AfterFirstFrame: the tasks waiting, and whether the first frame is out.
  std::vector<std::function<void()>> m_afterFirstFrame;
  bool m_firstFrameShown = false;
  unsigned m_afterFirstFrameSource = 0;
  struct PendingMove {
    GtkTopLevel* top = nullptr;
    double rootX = 0, rootY = 0;
    int button = 0;
    uint32_t time = 0;
  } m_pendingMove;

 public:
  const PaneContent* ContentOf(HWND hwnd) const;
  int Scale() const { return m_scale; }
};
