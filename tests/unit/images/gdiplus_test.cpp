// Start-up of the image library and drawing images into device contexts.
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>

#include "framework/drawing/gdi.h"
#include "framework/drawing/device_scale.h"
#include "framework/drawing/gdiplus.h"
#include "framework/headless/headless_backend.h"
#include "images/gdiplus_png.h"
#include "test_resources.h"

namespace {

using namespace Gdiplus;

// Covers refused arguments, a forced failure that must leave nothing counted, and two real
// start-ups that each count once until shut down.
TEST(GdiplusStartupTest, ArgumentsVersionAndTheFailureHook) {
  GdiplusStartupInput plain;
  GdiplusStartupInput version2;
  version2.GdiplusVersion = 2;
  GdiplusStartupInput noThread(nullptr, TRUE, FALSE);
  ULONG_PTR token = 77;

  EXPECT_EQ(GdiplusStartup(nullptr, &plain, nullptr), InvalidParameter);
  EXPECT_EQ(GdiplusStartup(&token, nullptr, nullptr), InvalidParameter);
  // Version 2 is refused, and the token that held 77 is zeroed on the way out.
  EXPECT_EQ(GdiplusStartup(&token, &version2, nullptr), UnsupportedGdiplusVersion);
  EXPECT_EQ(token, 0u);
  // The second constructor argument asks to suppress the background thread; with no output
  // argument given, that start-up is refused.
  EXPECT_EQ(GdiplusStartup(&token, &noThread, nullptr), InvalidParameter);

  size_t active = GdiplusActiveStartupCount();
  // While this hook is set even good arguments fail, so it is cleared before the real start-ups.
  SetGdiplusStartupFailsForTesting(true);
  EXPECT_EQ(GdiplusStartup(&token, &plain, nullptr), GenericError);
  EXPECT_EQ(token, 0u);
  SetGdiplusStartupFailsForTesting(false);
  EXPECT_EQ(GdiplusActiveStartupCount(), active);

  ULONG_PTR first = 0, second = 0;
  ASSERT_EQ(GdiplusStartup(&first, &plain, nullptr), Ok);
  ASSERT_EQ(GdiplusStartup(&second, &plain, nullptr), Ok);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second) << "each start-up has its own token";
  EXPECT_EQ(GdiplusActiveStartupCount(), active + 2);
  GdiplusShutdown(first);
  GdiplusShutdown(second);
  EXPECT_EQ(GdiplusActiveStartupCount(), active);
}

// Cairo's PNG writer calls this for each chunk; the closure is the vector being filled, and
// returning success lets the writer finish.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::vector<unsigned char>*>(closure)->insert(static_cast<std::vector<unsigned char>*>(closure)->end(),
                                                             data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A 6 × 16 strip of four 6 × 4 frames, each one colour (frame k: blue 50k,
// alpha 255 except frame 1, which is half transparent red); at `scale` 2
// the same strip with twice the pixels each way.
std::vector<unsigned char> StripPng(int scale = 1) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 6 * scale, 16 * scale);
  cairo_t* cr = cairo_create(s);
  // Scaling the context keeps the frame rectangles below in logical units, so at scale 2 each
  // frame covers 12 × 8 device pixels in the same place.
  cairo_scale(cr, scale, scale);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (int k = 0; k < 4; ++k) {
    // Frame k has blue 50k out of 255: 0 for frame 0, 100 (0x64) for frame 2 and 150 (0x96) for
    // frame 3.
    if (k == 1)
      cairo_set_source_rgba(cr, 1, 0, 0, 128 / 255.0);
    else
      cairo_set_source_rgba(cr, 0, 0, 50 * k / 255.0, 1);
    cairo_rectangle(cr, 0, 4 * k, 6, 4);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  std::vector<unsigned char> png;
  cairo_surface_write_to_png_stream(s, AppendBytes, &png);
  cairo_surface_destroy(s);
  return png;
}

// Reads one premultiplied ARGB32 pixel in native byte order; flushing first makes pending drawing
// visible, and rows are stepped by the stride.
uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

// Loads the strip as PNG resource 700 and draws into a 10 × 20 bitmap selected into a memory
// device context, whose cairo surface Target returns.
class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_png = StripPng();
    m_resource = std::make_unique<ScopedPngResource>(700, m_png);
    m_image.reset(LoadPngImage(TestModule(), 700));
    ASSERT_NE(m_image, nullptr);
    ASSERT_EQ(m_image->GetHeight(), 16u);
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateCompatibleBitmap(m_dc, 10, 20);
    // The previous object is kept so TearDown can select it back before the bitmap is deleted.
    m_previous = SelectObject(m_dc, m_bitmap);
  }
  void TearDown() override {
    SelectObject(m_dc, m_previous);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  cairo_surface_t* Target() { return BitmapSurface(m_bitmap); }
  // The SOURCE operator replaces every pixel, so alpha 0 gives a fully transparent target rather
  // than leaving it unchanged.
  void FillTarget(double r, double g, double b, double a) {
    cairo_t* cr = cairo_create(Target());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_paint(cr);
    cairo_destroy(cr);
  }

  std::vector<unsigned char> m_png;
  std::unique_ptr<ScopedPngResource> m_resource;
  std::unique_ptr<Image> m_image;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_previous = nullptr;
};

TEST_F(GraphicsTest, ThreePointFormCopiesThePremultipliedPixelsUnscaled) {
  FillTarget(0, 0, 0, 0);
  Graphics graphics(m_dc);
  // Upper-left, upper-right and lower-left corners spanning 6 × 16, the image's own size, so
  // source pixel (x, y) lands at (x + 2, y + 1).
  Point corners[3] = {Point(2, 1), Point(8, 1), Point(2, 17)};
  ASSERT_EQ(graphics.DrawImage(m_image.get(), corners, 3), Ok);
  cairo_surface_t* source = m_image->Surface();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(PixelAt(Target(), x + 2, y + 1), PixelAt(source, x, y)) << x << "," << y;
  // (1, 1) lies left of the picture, (8, 5) on its exclusive right edge and (2, 17) just below it.
  EXPECT_EQ(PixelAt(Target(), 1, 1), 0u) << "nothing outside the parallelogram";
  EXPECT_EQ(PixelAt(Target(), 8, 5), 0u);
  EXPECT_EQ(PixelAt(Target(), 2, 17), 0u);
  // Target (2, 5) maps to source (0, 4), the first row of frame 1, whose red 255 scaled by alpha
  // 128 stores as 0x80.
  EXPECT_EQ(PixelAt(Target(), 2, 5), 0x80800000u) << "frame 1: half-transparent red, premultiplied";

  EXPECT_EQ(graphics.DrawImage(m_image.get(), corners, 4), InvalidParameter);
  EXPECT_EQ(graphics.DrawImage(nullptr, corners, 3), InvalidParameter);
  // The last status reports the refused call once and then reads Ok again.
  EXPECT_EQ(graphics.GetLastStatus(), InvalidParameter);
  EXPECT_EQ(graphics.GetLastStatus(), Ok);
}

// Over a blank bitmap of its size, a whole picture is shared rather than
// painted; the picture must keep its pixels when the bitmap is drawn into
// again, and that second drawing must blend as any other.
TEST_F(GraphicsTest, AWholePictureOverABlankBitmapIsThePictureAndStaysItsOwn) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP same = CreateCompatibleBitmap(dc, 6, 16);
  HGDIOBJ previous = SelectObject(dc, same);
  Graphics graphics(dc);
  Point corners[3] = {Point(0, 0), Point(6, 0), Point(0, 16)};
  ASSERT_EQ(graphics.DrawImage(m_image.get(), corners, 3), Ok);
  cairo_surface_t* picture = m_image->Surface();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(PixelAt(BitmapSurface(same), x, y), PixelAt(picture, x, y)) << x << "," << y;

  // Drawing into the bitmap again must not write through to the picture's own surface, and must
  // blend over what the first drawing left.
  ASSERT_EQ(graphics.DrawImage(m_image.get(), corners, 3), Ok);
  EXPECT_EQ(PixelAt(picture, 2, 5), 0x80800000u) << "the picture is untouched";
  // Half-transparent red over itself: alpha 128 + 128 * 127 / 255, rounded.
  EXPECT_EQ(PixelAt(BitmapSurface(same), 2, 5), 0xC0C00000u) << "the bitmap blends the second drawing";
  SelectObject(dc, previous);
  DeleteObject(same);
  DeleteDC(dc);
  EXPECT_EQ(PixelAt(picture, 2, 5), 0x80800000u);
}

TEST_F(GraphicsTest, SourceRectangleDrawsOneFrameOverWhatIsThere) {
  struct Case {
    int frame;
    uint32_t expected;  // over opaque green
  };
  // Frame 1 is red at alpha 128: OVER green gives red 128, green 255 * 127 / 255.
  const Case cases[] = {{0, 0xFF000000u}, {1, 0xFF807F00u}, {2, 0xFF000064u}, {3, 0xFF000096u}};
  // Opaque frames simply replace the green: frame 0 is opaque black, frames 2 and 3 opaque blue
  // 0x64 and 0x96.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    FillTarget(0, 1, 0, 1);
    Graphics graphics(m_dc);
    // The 6 × 4 destination at (1, 2) equals the source rectangle, rows 4k to 4k + 3 of the strip,
    // so one frame is copied without scaling.
    ASSERT_EQ(graphics.DrawImage(m_image.get(), Rect(1, 2, 6, 4), 0, 4 * c.frame, 6, 4, UnitPixel), Ok);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 10; ++x) {
        bool inside = x >= 1 && x < 7 && y >= 2 && y < 6;
        uint32_t want = inside ? c.expected : 0xFF00FF00u;
        ASSERT_EQ(PixelAt(Target(), x, y), want) << x << "," << y;
      }
  }
}

TEST_F(GraphicsTest, ScaledFrameNeverBlendsInNeighbouringFrames) {
  FillTarget(0, 0, 0, 0);
  std::unique_ptr<Graphics> graphics(Graphics::FromHDC(m_dc));
  ASSERT_NE(graphics, nullptr);
  // Frame 2 stretched to 10 × 20: every pixel is frame 2's colour.
  ASSERT_EQ(graphics->DrawImage(m_image.get(), Rect(0, 0, 10, 20), 0, 8, 6, 4, UnitPixel), Ok);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(PixelAt(Target(), x, y), 0xFF000064u) << x << "," << y;
  EXPECT_EQ(graphics->DrawImage(m_image.get(), Rect(0, 0, 1, 1), 0, 0, 1, 1, UnitPoint), InvalidParameter);
}

// On a scale-2 display bitmaps have 2 × 2 pixels for each logical one. A
// picture with a 2x version is drawn from it pixel for pixel; one without
// is enlarged smoothly, so the edge between two frames is blended.
TEST(GraphicsAtScaleTwo, DrawsTheScaleTwoVersionExactlyAndEnlargesOthersSmoothly) {
  // Device scale 2 is set on a freshly installed headless backend, cleared again by
  // SetBackend(nullptr) at the end.
  HeadlessBackend::Install()->SetDeviceScale(2);
  std::vector<unsigned char> png = StripPng(), png2x = StripPng(2);
  ScopedPngResource resource(701, png);
  for (bool withVersion : {false, true}) {
    SCOPED_TRACE(withVersion ? "with a 2x version" : "without");
    // The 2x version is registered only on the second pass, so the first load finds just the 6 ×
    // 16 PNG.
    if (withVersion) RegisterScaledResource(TestModule(), L"PNG", 701, 2, png2x.data(), png2x.size());
    std::unique_ptr<Image> image(LoadPngImage(TestModule(), 701));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 6u);
    EXPECT_EQ(image->GetHeight(), 16u);
    EXPECT_EQ(cairo_image_surface_get_width(image->Surface()), withVersion ? 12 : 6);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 10, 20);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    cairo_surface_t* target = BitmapSurface(bitmap);
    EXPECT_EQ(cairo_image_surface_get_width(target), 20);
    EXPECT_EQ(LogicalWidth(target), 10);
    Graphics graphics(dc);
    Point corners[3] = {Point(2, 1), Point(8, 1), Point(2, 17)};
    ASSERT_EQ(graphics.DrawImage(image.get(), corners, 3), Ok);
    // Frames 2 (blue 100) and 3 (blue 150) meet at logical row 13, device
    // row 26; device column 7 lies inside the picture.
    EXPECT_EQ(PixelAt(target, 7, 22), 0xFF000064u);
    EXPECT_EQ(PixelAt(target, 7, 30), 0xFF000096u);
    // Rows 22 to 30 sit four device rows either side of the frame edge at 26; any blue there other
    // than 100 or 150 is a blend of the two frames.
    int blended = 0;
    for (int y = 22; y <= 30; ++y) {
      uint32_t blue = PixelAt(target, 7, y) & 0xFF;
      blended += blue != 100 && blue != 150;
    }
    // The 2x version is copied pixel for pixel, so no in-between values appear; the enlarged 1x
    // picture must show at least one.
    if (withVersion)
      EXPECT_EQ(blended, 0);
    else
      EXPECT_GT(blended, 0);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  SetBackend(nullptr);
}

}  // namespace
