// Image surfaces of huge-page memory: they behave as cairo's own (zeroed,
// the asked size and format, drawable), large ones start on a huge-page
// boundary, and their memory goes back when the surface goes.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/drawing/image_surface.h"

namespace {

// Whether some mapping of this process begins at address.
bool MappedAt(const void* address) {
  std::ifstream maps("/proc/self/maps");
  std::ostringstream start;
  start << std::hex << reinterpret_cast<uintptr_t>(address) << "-";
  for (std::string line; std::getline(maps, line);)
    if (line.rfind(start.str(), 0) == 0) return true;
  return false;
}

TEST(ImageSurface, SurfacesOfEverySizeAreCairosOwnZeroedAndDrawable) {
  const struct {
    cairo_format_t format;
    int width, height;
    bool hugePageAligned;
  } cases[] = {
      {CAIRO_FORMAT_ARGB32, 1, 1, false},
      {CAIRO_FORMAT_ARGB32, 631, 446, false},    // about 1.1 MB
      {CAIRO_FORMAT_ARGB32, 1334, 725, true},    // the main picture, just under 4 MB
      {CAIRO_FORMAT_RGB24, 1334, 725, true},
      {CAIRO_FORMAT_ARGB32, 2668, 1450, true},   // the same at scale 2
      {CAIRO_FORMAT_ARGB32, 1100, 500, false},   // 2.1 MB: rounding up would waste almost half
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    cairo_surface_t* surface = CreateImageSurface(c.format, c.width, c.height);
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_format(surface), c.format);
    EXPECT_EQ(cairo_image_surface_get_width(surface), c.width);
    EXPECT_EQ(cairo_image_surface_get_height(surface), c.height);
    const int stride = cairo_image_surface_get_stride(surface);
    EXPECT_EQ(stride, cairo_format_stride_for_width(c.format, c.width));
    unsigned char* data = cairo_image_surface_get_data(surface);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % (2u << 20) == 0, c.hugePageAligned);
    bool zero = true;
    for (size_t i = 0; i < static_cast<size_t>(stride) * c.height && zero; ++i) zero = data[i] == 0;
    EXPECT_TRUE(zero);
    // Drawn over whole, the last pixel too.
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const auto* last = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(stride) * (c.height - 1));
    EXPECT_EQ(last[c.width - 1], 0xFFFF0000u);
    cairo_surface_destroy(surface);
    if (c.hugePageAligned) {
      EXPECT_FALSE(MappedAt(data)) << "the surface's memory outlived it";
    }
  }
}

TEST(ImageSurface, SizesAreAcceptedOrRefusedAsCairoDoes) {
  for (int side : {0, -1, 32767, 32768, 1 << 20}) {
    cairo_surface_t* ours = CreateImageSurface(CAIRO_FORMAT_ARGB32, side, 10);
    cairo_surface_t* cairos = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, 10);
    EXPECT_EQ(cairo_surface_status(ours), cairo_surface_status(cairos)) << side;
    cairo_surface_destroy(ours);
    cairo_surface_destroy(cairos);
  }
}

}  // namespace
