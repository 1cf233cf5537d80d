// The regions of a picture that become a window's X shapes, and its
// unblended colours for a screen without a compositing manager.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/gtk/gtk_shape.h"
#include "framework/gtk/gtk_fit.h"

namespace {

// Whether the region holds exactly the pixels with alpha above 0.
void ExpectRegionMatchesAlpha(cairo_region_t* region, const uint32_t* pixels, int width, int height, int strideWords) {
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bool visible = (pixels[y * strideWords + x] >> 24) != 0;
      if (visible != static_cast<bool>(cairo_region_contains_point(region, x, y)) && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " alpha " << (pixels[y * strideWords + x] >> 24);
    }
  EXPECT_EQ(wrong, 0);
  cairo_rectangle_int_t extents;
  cairo_region_get_extents(region, &extents);
  EXPECT_GE(extents.x, 0);
  EXPECT_GE(extents.y, 0);
  EXPECT_LE(extents.x + extents.width, width);
  EXPECT_LE(extents.y + extents.height, height);
}

struct Surface {
  explicit Surface(cairo_surface_t* s) : surface(s) {}
  ~Surface() { cairo_surface_destroy(surface); }
  cairo_surface_t* surface;
};

struct Region {
  explicit Region(cairo_region_t* r) : region(r) {}
  ~Region() { cairo_region_destroy(region); }
  cairo_region_t* region;
};

TEST(RegionOfVisiblePixels, HoldsExactlyThePixelsWithAlphaAboveZero) {
  // A drawn outline with soft edges, a hole, and single faint pixels
  // (alpha 1 still shows) at the corners and edges.
  const int w = 97, h = 61;
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  cairo_t* cr = cairo_create(s.surface);
  cairo_arc(cr, 48, 30, 27, 0, 6.3);
  cairo_set_source_rgba(cr, 0.9, 0.4, 0.1, 0.8);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr, 40, 22, 9, 7);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s.surface);
  auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s.surface));
  int strideWords = cairo_image_surface_get_stride(s.surface) / 4;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {5, 30}})
    pixels[y * strideWords + x] = 0x01000000u;
  cairo_surface_mark_dirty(s.surface);

  Region r(RegionOfVisiblePixels(s.surface));
  ExpectRegionMatchesAlpha(r.region, pixels, w, h, strideWords);
}

TEST(RegionOfVisiblePixels, ReadsRowsByStrideNotWidth) {
  // Rows padded with opaque garbage beyond the width must not leak into
  // the region, nor shift the rows below.
  const int w = 5, h = 4, strideWords = 8;
  std::vector<uint32_t> data(strideWords * h, 0xFFFFFFFFu);
  const char* rows[] = {"#..#.", ".##..", ".....", "#####"};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) data[y * strideWords + x] = rows[y][x] == '#' ? 0xFF102030u : 0;
  Surface s(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(data.data()), CAIRO_FORMAT_ARGB32, w,
                                                h, strideWords * 4));
  Region r(RegionOfVisiblePixels(s.surface));
  ExpectRegionMatchesAlpha(r.region, data.data(), w, h, strideWords);
}

TEST(RegionOfVisiblePixels, MergesEqualRowsIntoFewRectangles) {
  // A full-size opaque picture is one rectangle; three vertical stripes
  // with a gap row between two bands are six.
  struct Case {
    int width, height;
    int stripes;    // vertical opaque stripes, 0: all opaque
    int gapRow;     // a transparent row, or -1
    int expected;   // rectangles
  };
  for (const Case& c : {Case{1334, 725, 0, -1, 1}, Case{300, 200, 3, -1, 3}, Case{300, 200, 3, 100, 6}}) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.width, c.height));
    cairo_t* cr = cairo_create(s.surface);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    if (c.stripes == 0) {
      cairo_paint(cr);
    } else {
      for (int i = 0; i < c.stripes; ++i) cairo_rectangle(cr, 10 + i * 40, 0, 20, c.height);
      cairo_fill(cr);
    }
    if (c.gapRow >= 0) {
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_rectangle(cr, 0, c.gapRow, c.width, 1);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    Region r(RegionOfVisiblePixels(s.surface));
    EXPECT_EQ(cairo_region_num_rectangles(r.region), c.expected) << c.width << "x" << c.height;
  }
}

TEST(RegionOfVisiblePixels, SurfacesWithoutAlphaOrPixels) {
  Region none(RegionOfVisiblePixels(nullptr));
  EXPECT_TRUE(cairo_region_is_empty(none.region));

  Surface clear(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30));
  Region empty(RegionOfVisiblePixels(clear.surface));
  EXPECT_TRUE(cairo_region_is_empty(empty.region));

  // An opaque format shows every pixel whatever its bytes say.
  Surface rgb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30));
  Region all(RegionOfVisiblePixels(rgb.surface));
  cairo_rectangle_int_t whole{0, 0, 40, 30};
  EXPECT_EQ(cairo_region_contains_rectangle(all.region, &whole), CAIRO_REGION_OVERLAP_IN);
  EXPECT_EQ(cairo_region_num_rectangles(all.region), 1);
}

TEST(RegionOfVisiblePixels, KeepsPixelsFromTheGivenAlphaUp) {
  // One row of a soft edge, premultiplied white: a pixel belongs to the
  // region exactly when its alpha reaches the threshold.
  const uint8_t alphas[] = {0, 1, 3, 100, 127, 128, 144, 254, 255, 64, 0};
  const int w = sizeof alphas;
  std::vector<uint32_t> data;
  for (uint8_t a : alphas) data.push_back(uint32_t{a} << 24 | uint32_t{a} << 16 | uint32_t{a} << 8 | a);
  Surface s(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(data.data()), CAIRO_FORMAT_ARGB32, w,
                                                1, w * 4));
  struct Case {
    int minAlpha;
    const char* expected;  // '#': in the region
  };
  for (const Case& c : {Case{1, ".#########."}, Case{kOpaqueEnoughAlpha, ".....####.."}, Case{255, "........#.."}}) {
    Region r(RegionOfVisiblePixels(s.surface, c.minAlpha));
    std::string got;
    for (int x = 0; x < w; ++x) got += cairo_region_contains_point(r.region, x, 0) ? '#' : '.';
    EXPECT_EQ(got, c.expected) << "from alpha " << c.minAlpha;
  }
}

TEST(VisibleAndSolidRegions, EqualTwoSeparateScans) {
  // Soft outlines give every alpha along their edges; the rings make solid
  // runs that split and rejoin within visible ones from row to row. A plain
  // RGB24 surface is opaque everywhere.
  const int w = 83, h = 57;
  Surface soft(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  cairo_t* cr = cairo_create(soft.surface);
  cairo_set_line_width(cr, 2.5);
  for (double radius : {6.0, 13.5, 24.2}) {
    cairo_arc(cr, 40.3, 27.7, radius, 0, 6.3);
    cairo_set_source_rgba(cr, 0.2, 0.6, 0.9, radius / 25);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  Surface opaque(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 9, 4));
  for (cairo_surface_t* surface : {soft.surface, opaque.surface}) {
    for (int solidAlpha : {1, kOpaqueEnoughAlpha, 255}) {
      PixelRegions both = VisibleAndSolidRegions(surface, solidAlpha);
      Region visible(both.visible), solid(both.solid);
      Region expectedVisible(RegionOfVisiblePixels(surface, 1));
      Region expectedSolid(RegionOfVisiblePixels(surface, solidAlpha));
      EXPECT_TRUE(cairo_region_equal(visible.region, expectedVisible.region)) << "visible, solid from " << solidAlpha;
      EXPECT_TRUE(cairo_region_equal(solid.region, expectedSolid.region)) << "solid from " << solidAlpha;
    }
  }
  EXPECT_GT(cairo_region_num_rectangles(Region(RegionOfVisiblePixels(soft.surface, 200)).region), 0);

  // Translucency: soft edges have it; clear and opaque pixels alone, or no
  // alpha channel, do not.
  Surface keyed(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 12, 5));
  cairo_t* fill = cairo_create(keyed.surface);
  cairo_rectangle(fill, 3, 1, 6, 3);
  cairo_set_source_rgb(fill, 0.5, 0.2, 0.9);
  cairo_fill(fill);
  cairo_destroy(fill);
  for (auto [surface, translucent] : {std::pair{soft.surface, true}, {keyed.surface, false}, {opaque.surface, false}}) {
    PixelRegions both = VisibleAndSolidRegions(surface, kOpaqueEnoughAlpha);
    EXPECT_EQ(both.translucent, translucent);
    cairo_region_destroy(both.visible);
    cairo_region_destroy(both.solid);
  }
}

// What PaintUnblended shows of a picture: painted whole onto an opaque
// surface of the picture's size and scale, first filled with `marker`.
cairo_surface_t* PaintedUnblended(cairo_surface_t* picture, int width, int height, double scale = 1,
                                  uint32_t marker = 0x123456u, const cairo_rectangle_t* clip = nullptr) {
  cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_set_device_scale(screen, scale, scale);
  cairo_t* cr = cairo_create(screen);
  cairo_set_source_rgb(cr, (marker >> 16) / 255.0, (marker >> 8 & 0xFF) / 255.0, (marker & 0xFF) / 255.0);
  cairo_paint(cr);
  if (clip) {
    cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
    cairo_clip(cr);
  }
  PaintUnblended(cr, picture);
  cairo_destroy(cr);
  cairo_surface_flush(screen);
  return screen;
}

uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
  const auto* data = cairo_image_surface_get_data(surface);
  return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface))[x] & 0xFFFFFFu;
}

TEST(PaintUnblended, ShowsEachPixelsOwnColourOpaque) {
  // Colours drawn at several alphas come back as drawn (within the
  // rounding of 8-bit premultiplication), never darkened by the alpha.
  struct Case {
    uint8_t r, g, b, a;
  };
  const Case cases[] = {{124, 152, 220, 144}, {85, 85, 255, 3}, {96, 128, 255, 8}, {0, 0, 255, 128},
                        {192, 142, 54, 255},  {255, 255, 255, 1}, {10, 27, 65, 200}};
  const int w = sizeof cases / sizeof cases[0];
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w + 1, 2));
  cairo_t* cr = cairo_create(s.surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (int x = 0; x < w; ++x) {
    const Case& c = cases[x];
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    cairo_rectangle(cr, x, 0, 1, 2);
    cairo_fill(cr);
  }
  cairo_destroy(cr);  // the last column stays fully transparent

  Surface copy(PaintedUnblended(s.surface, w + 1, 2));
  auto pixel = [&](int x, int y) { return PixelAt(copy.surface, x, y); };
  for (int x = 0; x < w; ++x) {
    const Case& c = cases[x];
    // Premultiplied to 8 bits, a channel keeps about 255 / alpha steps.
    const int tolerance = 1 + 128 / c.a;
    for (int y = 0; y < 2; ++y) {
      uint32_t p = pixel(x, y);
      EXPECT_NEAR(static_cast<int>(p >> 16), c.r, tolerance) << "alpha " << int{c.a};
      EXPECT_NEAR(static_cast<int>(p >> 8 & 0xFF), c.g, tolerance) << "alpha " << int{c.a};
      EXPECT_NEAR(static_cast<int>(p & 0xFF), c.b, tolerance) << "alpha " << int{c.a};
    }
  }
  EXPECT_EQ(pixel(w, 0), 0u);

  // Opaque formats and non-pictures.
  Surface rgb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3, 3));
  cairo_t* fill = cairo_create(rgb.surface);
  cairo_set_source_rgb(fill, 0.2, 0.4, 0.6);
  cairo_paint(fill);
  cairo_destroy(fill);
  Surface rgbCopy(PaintedUnblended(rgb.surface, 3, 3));
  EXPECT_EQ(PixelAt(rgbCopy.surface, 2, 2), 0x336699u);
  Surface nothing(PaintedUnblended(nullptr, 3, 3));
  EXPECT_EQ(PixelAt(nothing.surface, 1, 1), 0x123456u);
}

// Rectangles in device pixels at scale 2 and the logical pixels they
// touch: a half-covered logical pixel belongs to the window, so edges round
// outwards; rectangles left or above the origin keep their signs.
TEST(LogicalRegionCovering, RoundsEachRectangleOutwards) {
  struct Case {
    cairo_rectangle_int_t device;
    int scale;
    cairo_rectangle_int_t logical;
  };
  const Case cases[] = {
      {{0, 0, 2, 2}, 2, {0, 0, 1, 1}},    // one whole logical pixel
      {{1, 1, 1, 1}, 2, {0, 0, 1, 1}},    // a quarter of it
      {{3, 0, 2, 1}, 2, {1, 0, 2, 1}},    // straddles two logical pixels
      {{5, 7, 6, 1}, 2, {2, 3, 4, 1}},    // odd edges both sides
      {{-3, -1, 2, 2}, 2, {-2, -1, 2, 2}},  // left of and above the origin
      {{4, 4, 3, 3}, 3, {1, 1, 2, 2}},    // scale 3
      {{5, 6, 7, 8}, 1, {5, 6, 7, 8}},    // scale 1 changes nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.device.x << "," << c.device.y << " " << c.device.width << "x"
                                    << c.device.height << " at " << c.scale);
    Region device(cairo_region_create_rectangle(&c.device));
    Region logical(LogicalRegionCovering(device.region, c.scale));
    Region expected(cairo_region_create_rectangle(&c.logical));
    EXPECT_TRUE(cairo_region_equal(logical.region, expected.region));
  }
}

TEST(LogicalRegionCovering, PictureAtScaleTwoCoversTheLogicalPixelsWithAnyVisiblePart) {
  // A disc with soft edges at 2x, and the logical pixels any part of which
  // is visible, worked out pixel by pixel.
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 38, 30));
  cairo_t* cr = cairo_create(s.surface);
  cairo_arc(cr, 17.3, 14.6, 11.2, 0, 6.2832);
  cairo_set_source_rgba(cr, 0.5, 0.2, 0.1, 0.8);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s.surface);
  Region device(RegionOfVisiblePixels(s.surface));
  Region logical(LogicalRegionCovering(device.region, 2));
  const auto* data = cairo_image_surface_get_data(s.surface);
  const int stride = cairo_image_surface_get_stride(s.surface);
  int wrong = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 19; ++x) {
      bool any = false;
      for (int d = 0; d < 4; ++d)
        any |= (reinterpret_cast<const uint32_t*>(data + (2 * y + d / 2) * stride)[2 * x + d % 2] >> 24) != 0;
      if (any != static_cast<bool>(cairo_region_contains_point(logical.region, x, y))) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(DeviceRegionOf, MultipliesEveryEdge) {
  cairo_rectangle_int_t rects[] = {{0, 0, 3, 1}, {5, 2, 1, 4}};
  Region logical(cairo_region_create_rectangles(rects, 2));
  Region device(DeviceRegionOf(logical.region, 2));
  cairo_rectangle_int_t scaled[] = {{0, 0, 6, 2}, {10, 4, 2, 8}};
  Region expected(cairo_region_create_rectangles(scaled, 2));
  EXPECT_TRUE(cairo_region_equal(device.region, expected.region));
  // The way back gives the same logical pixels.
  Region back(LogicalRegionCovering(device.region, 2));
  EXPECT_TRUE(cairo_region_equal(back.region, logical.region));
}

// A picture taller than the rows converted at a time, each row its own
// colour: painted whole and through clips that cut bands, every row lands
// where it belongs, at scale 1 and 2, and nothing outside the clip is
// touched.
TEST(PaintUnblended, PaintsEveryRowInPlaceWithinTheClip) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    const int w = 3 * scale, h = 150 * scale;
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    cairo_surface_flush(s.surface);
    auto* data = cairo_image_surface_get_data(s.surface);
    const int stride = cairo_image_surface_get_stride(s.surface);
    // Half-transparent grey levels: premultiplied (y % 128), shown as 2 * (y % 128).
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t v = static_cast<uint32_t>(y % 128);
        reinterpret_cast<uint32_t*>(data + y * stride)[x] = 128u << 24 | v << 16 | v << 8 | v;
      }
    cairo_surface_mark_dirty(s.surface);
    cairo_surface_set_device_scale(s.surface, scale, scale);
    auto shown = [](int y) {
      const uint32_t v = std::min<uint32_t>(255, (static_cast<uint32_t>(y % 128) * 255 + 64) / 128);
      return v << 16 | v << 8 | v;
    };
    struct Clip {
      double y, height;  // logical rows
    } clips[] = {{0, 150}, {60, 10}, {63, 2}, {127, 3}, {140, 40}};
    for (const Clip& c : clips) {
      SCOPED_TRACE(testing::Message() << "rows " << c.y << " +" << c.height);
      cairo_rectangle_t clip{0, c.y, 3, c.height};
      Surface screen(PaintedUnblended(s.surface, w, h, scale, 0x123456u, &clip));
      int wrong = 0;
      for (int y = 0; y < h; ++y) {
        const bool inside = y >= c.y * scale && y < (c.y + c.height) * scale;
        for (int x = 0; x < w; ++x) {
          const uint32_t want = inside ? shown(y) : 0x123456u;
          const uint32_t got = PixelAt(screen.surface, x, y);
          // Division rounds either way by one step.
          const bool near = inside ? std::abs(static_cast<int>(got & 0xFF) - static_cast<int>(want & 0xFF)) <= 1
                                   : got == want;
          if (!near) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

}  // namespace

TEST(ScaleToFit, ExactWhereThePictureFitsElseTheLargestScaleThatShowsItWhole) {
  struct Case {
    int width, height, areaWidth, areaHeight;
    double fit;
  } cases[] = {
      {1334, 725, 1920, 1080, 1.0},         // fits: pixel for pixel
      {1334, 725, 1334, 725, 1.0},          // exactly
      {1334, 725, 1280, 720, 1280.0 / 1334},  // the width decides
      {1334, 725, 1366, 700, 700.0 / 725},  // the height decides (a task bar)
      {1334, 725, 0, 0, 1.0},               // no work area known
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ScaleToFit(c.width, c.height, c.areaWidth, c.areaHeight), c.fit);
}

TEST(ScaledRegionCovering, CoversEveryPixelTheScaledRegionTouches) {
  cairo_rectangle_int_t r{1, 1, 3, 3};
  cairo_region_t* region = cairo_region_create_rectangle(&r);
  cairo_region_t* half = ScaledRegionCovering(region, 0.5);
  cairo_rectangle_int_t extents;
  cairo_region_get_extents(half, &extents);
  // 0.5..2 covers pixels 0 and 1.
  EXPECT_EQ(extents.x, 0);
  EXPECT_EQ(extents.width, 2);
  cairo_region_t* same = ScaledRegionCovering(region, 1);
  EXPECT_TRUE(cairo_region_equal(same, region));
  for (cairo_region_t* x : {region, half, same}) cairo_region_destroy(x);
}
