/*
 * Stands in for a display so tests can drive the framework. Pointer, button and key input goes
 * straight to the framework's Input* entry points with no target window. A virtual millisecond
 * clock, m_now, replaces real time, and message boxes are recorded and answered by a test
 * callback. AdvanceTime moves that clock one millisecond at a time and fires due timers at each
 * step. ScreenPixel repaints every window, then composes the presented surfaces of the shown
 * top-level windows from the bottom up.
 */
#include "framework/headless/headless_backend.h"

#include <cairo.h>

#include "framework/drawing/device_scale.h"
#include "framework/core/log.h"
#include "framework/windows/input.h"
#include "framework/core/runtime.h"
#include "framework/windows/window.h"
#include "framework/windows/window_internal.h"
#include "framework/windows/window_query.h"

HeadlessBackend::HeadlessBackend(int screenWidth, int screenHeight) : m_screen{screenWidth, screenHeight} {}

HeadlessBackend* HeadlessBackend::Install(int screenWidth, int screenHeight) {
  auto backend = std::make_unique<HeadlessBackend>(screenWidth, screenHeight);
  // The raw pointer is taken before the move, because backend is empty once ownership has passed
  // to SetBackend.
  HeadlessBackend* raw = backend.get();
  SetBackend(std::move(backend));
  return raw;
}

// An idle handler always wins over the timeout. A timeout of 0 or more only jumps the clock ahead
// and fires no timer here. A negative timeout with no handler is logged as an error and returns at
// once.
void HeadlessBackend::WaitForEvents(int timeoutMs) {
  if (m_idle) {
    m_idle();
    return;
  }
  if (timeoutMs >= 0) {
    // Nothing but timers: let virtual time run to the next one.
    m_now += static_cast<uint64_t>(timeoutMs);
    return;
  }
  LogError(LogDomain::kFramework, "a loop of the headless backend waits for input that no test will send");
}

int HeadlessBackend::ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
  // The box is recorded before it is answered, so the answer callback receives the stored record.
  m_boxes.push_back(MessageBoxRecord{owner, text, caption, type});
  return m_answer ? m_answer(m_boxes.back()) : IDOK;
}

void HeadlessBackend::MovePointer(int x, int y) {
  m_pointer = POINT{x, y};
  // A null window lets the framework route the move by screen position. The point is kept so that
  // PressButton and ReleaseButton act where the pointer last went.
  InputPointerMove(nullptr, x, y);
}

void HeadlessBackend::PressButton() {
  m_buttonDown = true;
  InputButton(nullptr, m_pointer.x, m_pointer.y, true);
}

void HeadlessBackend::ReleaseButton() {
  m_buttonDown = false;
  InputButton(nullptr, m_pointer.x, m_pointer.y, false);
}

void HeadlessBackend::Click(int x, int y) {
  MovePointer(x, y);
  PressButton();
  ReleaseButton();
  m_now += 600;  // two clicks in a row are not a double-click
}

void HeadlessBackend::DoubleClick(int x, int y) {
  MovePointer(x, y);
  PressButton();
  ReleaseButton();
  // The second press comes 50 ms after the first release, and the 600 ms that follow keep a later
  // click from pairing with this one.
  m_now += 50;
  PressButton();
  ReleaseButton();
  m_now += 600;
}

void HeadlessBackend::Drag(int fromX, int fromY, int toX, int toY, int steps) {
  MovePointer(fromX, fromY);
  PressButton();
  // Integer steps always end exactly on the target. Going from x=0 to x=10 in 4 steps visits 2, 5,
  // 7 and 10. With steps of 0 or less the pointer never moves, and the button is released where it
  // was pressed.
  for (int i = 1; i <= steps; ++i) MovePointer(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
  ReleaseButton();
}

void HeadlessBackend::Key(UINT virtualKey, bool alt) { InputKey(nullptr, virtualKey, alt); }

void HeadlessBackend::AdvanceTime(int ms) {
  // A negative ms is clamped to 0, and pending work is still pumped.
  uint64_t end = m_now + static_cast<uint64_t>(ms < 0 ? 0 : ms);
  PumpPendingWork();
  // Stepping one millisecond at a time fires timers at their own due times, in order, even when
  // several fall inside one call.
  while (m_now < end) {
    ++m_now;
    FireDueTimers();
  }
  PumpPendingWork();
}

uint32_t HeadlessBackend::ScreenPixel(int x, int y) {
  UpdateAllWindows();
  double r = 0, g = 0, b = 0;  // a black desktop
  for (HWND top : TopLevelWindowsBottomUp()) {
    if (!TopLevelShown(top)) continue;
    RECT wr;
    GetWindowRect(top, &wr);
    if (x < wr.left || y < wr.top || x >= wr.right || y >= wr.bottom) continue;
    cairo_surface_t* s = PresentedSurface(top);
    if (!s) continue;
    int px = x - wr.left, py = y - wr.top;
    // A window rect larger than its surface leaves that part of the window out of the composition.
    if (px >= LogicalWidth(s) || py >= LogicalHeight(s)) continue;
    uint32_t v = MostOpaquePixelAt(s, px, py);
    // For example, premultiplied 50% white (alpha 0x80, red 0x80) over black gives r = 128 + 0 ×
    // (1 − 0.502), which is 128.
    double a = (v >> 24) / 255.0;
    // Premultiplied "over".
    r = ((v >> 16) & 0xFF) + r * (1 - a);
    g = ((v >> 8) & 0xFF) + g * (1 - a);
    b = (v & 0xFF) + b * (1 - a);
  }
  // Values are rounded to the nearest integer and masked to one byte. The result is always fully
  // opaque.
  auto c = [](double v) { return static_cast<uint32_t>(v + 0.5) & 0xFF; };
  return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}
