#include <cairo.h>
#include <gtest/gtest.h>

#include "framework/drawing/gdi.h"
#include "framework/windows/window_query.h"
#include "headless_test.h"

namespace {

uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
}

// Paints the whole bitmap of a memory device context one colour.
void PaintBitmap(HDC memory, double r, double g, double b, double a) {
  cairo_t* cr = DcBeginDraw(memory);
  cairo_set_source_rgba(cr, r, g, b, a);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  DcEndDraw(memory, cr);
}

// Shows the 8 × 4 bitmap of `memory` as the layered window's picture at `at`.
BOOL ShowBitmap(HWND window, HDC screen, HDC memory, POINT at) {
  POINT from{0, 0};
  SIZE size{8, 4};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  return UpdateLayeredWindow(window, screen, &at, &size, memory, &from, 0, &blend, ULW_ALPHA);
}

using LayeredWindow = HeadlessTest;

TEST_F(LayeredWindow, ShowsNothingUntilItGetsALayeredCall) {
  CDialog dialog;
  ASSERT_TRUE(dialog.Create(kTestDialog));
  MakeLayered(dialog.m_hWnd);
  backend->Pump();
  EXPECT_EQ(PresentedSurface(dialog.m_hWnd), nullptr);
}

TEST_F(LayeredWindow, PictureIsShownPremultipliedAtItsOwnSize) {
  CDialog dialog;
  ASSERT_TRUE(dialog.Create(kTestDialog));
  dialog.MoveWindow(10, 20, 50, 50);
  MakeLayered(dialog.m_hWnd);
  HDC screen = GetDC(dialog.m_hWnd);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 4);
  SelectObject(memory, bitmap);
  PaintBitmap(memory, 1, 0, 0, 0.5);  // half-transparent red
  ASSERT_TRUE(ShowBitmap(dialog.m_hWnd, screen, memory, POINT{30, 40}));
  DeleteDC(memory);
  DeleteObject(bitmap);
  ReleaseDC(dialog.m_hWnd, screen);
  CRect r;
  dialog.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(30, 40, 38, 44));
  cairo_surface_t* shown = PresentedSurface(dialog.m_hWnd);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(PixelAt(shown, 3, 2), 0x80800000u);
  // On a black screen, half red.
  EXPECT_EQ(backend->ScreenPixel(33, 42), 0xFF800000u);
}

// The window shows the bitmap's own pixels without copying them; what is
// drawn into the bitmap afterwards, through its device context or into its
// surface, must not reach the window until it is shown again.
TEST_F(LayeredWindow, ABitmapDrawnAgainAfterItIsShownLeavesTheWindowsPictureAlone) {
  CDialog dialog;
  ASSERT_TRUE(dialog.Create(kTestDialog));
  MakeLayered(dialog.m_hWnd);
  HDC screen = GetDC(dialog.m_hWnd);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 4);
  SelectObject(memory, bitmap);
  PaintBitmap(memory, 1, 0, 0, 1);
  ASSERT_TRUE(ShowBitmap(dialog.m_hWnd, screen, memory, POINT{0, 0}));
  EXPECT_EQ(PixelAt(PresentedSurface(dialog.m_hWnd), 1, 1), 0xFFFF0000u);

  PaintBitmap(memory, 0, 0, 1, 1);
  EXPECT_EQ(PixelAt(BitmapSurface(bitmap), 1, 1), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(PresentedSurface(dialog.m_hWnd), 1, 1), 0xFFFF0000u);

  ASSERT_TRUE(ShowBitmap(dialog.m_hWnd, screen, memory, POINT{0, 0}));
  cairo_t* cr = cairo_create(BitmapSurface(bitmap));
  cairo_set_source_rgb(cr, 0, 1, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  EXPECT_EQ(PixelAt(PresentedSurface(dialog.m_hWnd), 1, 1), 0xFF0000FFu);

  // Gone with its device context and object, the bitmap's pixels stay on
  // the window that shows them.
  ASSERT_TRUE(ShowBitmap(dialog.m_hWnd, screen, memory, POINT{0, 0}));
  DeleteDC(memory);
  DeleteObject(bitmap);
  ReleaseDC(dialog.m_hWnd, screen);
  EXPECT_EQ(PixelAt(PresentedSurface(dialog.m_hWnd), 1, 1), 0xFF00FF00u);
}

TEST_F(LayeredWindow, ColourKeyMakesExactlyTheKeyPixelsTransparent) {
  CDialog dialog;
  ASSERT_TRUE(dialog.Create(kTestDialog));
  MakeLayered(dialog.m_hWnd);
  SetLayeredWindowAttributes(dialog.m_hWnd, RGB(240, 240, 240), 255, LWA_COLORKEY | LWA_ALPHA);
  backend->Pump();
  cairo_surface_t* shown = PresentedSurface(dialog.m_hWnd);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(PixelAt(shown, 1, 1), 0u);  // the dialog's face colour is the key
  CRect button;
  dialog.GetDlgItem(kTestDialogOther)->GetWindowRect(&button);
  CRect window;
  dialog.GetWindowRect(&window);
  EXPECT_EQ(PixelAt(shown, button.left - window.left + 2, button.top - window.top + 2) >> 24, 0xFFu);
}

}  // namespace
