// The shell on a scale-2 display: the windows keep the layout of scale 1 in
// logical pixels, are drawn from the pictures made at 2x, and take input in
// logical pixels.
#include <cairo.h>

#include "framework/drawing/device_scale.h"
#include "framework/drawing/image_decode.h"
#include "framework/windows/input.h"
#include "framework/core/resources.h"
#include "framework/windows/window_query.h"
#include "shell_fixture.h"

namespace {

constexpr int kWidth = 1334, kHeight = 725;

class ScaledShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    backend->SetDeviceScale(2);
  }
};

uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
}

// The 2x version of a PNG resource, decoded.
cairo_surface_t* ScaleTwoPicture(UINT id) {
  HMODULE module = AfxGetInstanceHandle();
  HRSRC found = FindScaledResource(module, MAKEINTRESOURCEW(id), L"PNG", 2);
  return found ? DecodePngToSurface(LockResource(LoadResource(module, found)), SizeofResource(module, found)) : nullptr;
}

TEST_F(ScaledShellTest, WindowsKeepTheirLayoutAndShowTheScaleTwoPictures) {
  RunShell([&] {
    EXPECT_EQ(MainRect(), CRect(293, 177, 293 + kWidth, 177 + kHeight));
    EXPECT_EQ(PanelRect(), MainRect());
    cairo_surface_t* main = PresentedSurface(MainDialog()->m_hWnd);
    cairo_surface_t* panel = PresentedSurface(Panel()->m_hWnd);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(panel, nullptr);
    for (cairo_surface_t* shown : {main, panel}) {
      EXPECT_EQ(cairo_image_surface_get_width(shown), 2 * kWidth);
      EXPECT_EQ(cairo_image_surface_get_height(shown), 2 * kHeight);
      EXPECT_EQ(SurfaceScale(shown), 2);
    }

    // The main window shows the 2x background pixel for pixel, not the 1x
    // one enlarged.
    cairo_surface_t* background = ScaleTwoPicture(155);
    ASSERT_NE(background, nullptr);
    int differing = 0;
    for (int y = 0; y < 2 * kHeight; y += 3)
      for (int x = 0; x < 2 * kWidth; x += 3)
        if (PixelAt(main, x, y) != PixelAt(background, x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    cairo_surface_destroy(background);

    // The close button's normal frame at its logical place (1208, 115) on
    // the panel, from the 2x strip: its opaque pixels as they are, its
    // clear ones keyed out.
    cairo_surface_t* strip = ScaleTwoPicture(160);
    ASSERT_NE(strip, nullptr);
    differing = 0;
    int opaque = 0;
    for (int y = 0; y < 108; ++y)
      for (int x = 0; x < 108; ++x) {
        uint32_t art = PixelAt(strip, x, y), shown = PixelAt(panel, 2 * 1208 + x, 2 * 115 + y);
        if ((art >> 24) == 0xFF) ++opaque;
        if ((art >> 24) == 0xFF ? shown != art : (shown >> 24) != 0) ++differing;
      }
    EXPECT_GT(opaque, 108 * 108 / 2);
    EXPECT_EQ(differing, 0);
    cairo_surface_destroy(strip);
  });
}

TEST_F(ScaledShellTest, PointerFindsTheWindowWhereAnyPartOfALogicalPixelIsVisible) {
  RunShell([&] {
    cairo_surface_t* main = PresentedSurface(MainDialog()->m_hWnd);
    cairo_surface_t* panel = PresentedSurface(Panel()->m_hWnd);
    CRect r = MainRect();
    auto anyVisible = [](cairo_surface_t* s, int x, int y) {
      for (int d = 0; d < 4; ++d)
        if ((PixelAt(s, 2 * x + d % 2, 2 * y + d / 2) >> 24) != 0) return true;
      return false;
    };
    // Across the soft outline at the top left and along the top edge,
    // where device pixels of one logical pixel differ in alpha.
    int wrong = 0, partly = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 120; ++x) {
        bool expected = anyVisible(main, x, y) || anyVisible(panel, x, y);
        if ((PixelAt(main, 2 * x, 2 * y) >> 24) == 0 && anyVisible(main, x, y)) ++partly;
        if ((TopLevelAtPoint(r.left + x, r.top + y) != nullptr) != expected) ++wrong;
      }
    EXPECT_GT(partly, 0) << "the outline has logical pixels only partly covered";
    EXPECT_EQ(wrong, 0);
  });
}

TEST_F(ScaledShellTest, DraggingThePictureMovesBothWindowsByLogicalPixels) {
  RunShell([&] {
    CRect start = MainRect();
    backend->Drag(start.left + 300, start.top + 400, start.left + 200, start.top + 450, 6);
    EXPECT_EQ(MainRect().TopLeft(), CPoint(start.left - 100, start.top + 50));
    EXPECT_EQ(PanelRect(), MainRect());
  });
}

}  // namespace
