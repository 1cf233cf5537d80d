/*
 * Turns cairo image surfaces into the regions X shapes take, and paints pictures without blending.
 * ScanSpan finds a row's runs of pixels at or above an alpha threshold, and BandBuilder merges
 * identical runs of consecutive rows into rectangles. RegionWithoutScanning settles the surfaces
 * that need no scan before any pixel is read. PaintUnblended converts premultiplied ARGB32 pixels
 * to their own colours through one reused RGB24 band surface. The region helpers map rectangles
 * between device, logical and fitted pixels, rounding outward so that no touched pixel is lost.
 */
#include "framework/gtk/gtk_shape.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>


namespace {

// A half-open span [x0, x1) of one row.
struct Run {
  int x0;
  int x1;  // exclusive
  bool operator==(const Run& o) const { return x0 == o.x0 && x1 == o.x1; }
};

// Appends the runs of pixels with alpha of at least minAlpha in [x0, x1)
// of one row.
void ScanSpan(const uint32_t* row, int x0, int x1, uint32_t minAlpha, std::vector<Run>* runs) {
  // Alternately skips pixels below the threshold and collects those at or above it; alpha is the
  // top byte of each ARGB32 pixel. Example: alphas 0,200,255,0,130 with minAlpha 128 over [0, 5)
  // give runs [1,3) and [4,5).
  int x = x0;
  while (x < x1) {
    while (x < x1 && (row[x] >> 24) < minAlpha) ++x;
    if (x == x1) break;
    int start = x;
    while (x < x1 && (row[x] >> 24) >= minAlpha) ++x;
    runs->push_back({start, x});
  }
}

// Grows rectangles from rows of runs: equal runs of consecutive rows make
// one band.
class BandBuilder {
 public:
  void AddRow(int y, std::vector<Run>* runs) {
    // A row with the same runs as the open band only lengthens it; any other row closes the band
    // at y and opens a new one. The swap hands the runs over without copying, so callers clear
    // their vector before the next row.
    if (y > 0 && *runs == m_open) return;
    CloseBand(y);
    m_open.swap(*runs);
    m_bandTop = y;
  }
  // Closes the last band at the bottom; called once after every row. Example: rows 0 to 2 with run
  // [2,5) and row 3 with [0,5), height 4, give rectangles (2,0,3,3) and (0,3,5,1).
  cairo_region_t* Finish(int height) {
    CloseBand(height);
    return cairo_region_create_rectangles(m_rects.data(), static_cast<int>(m_rects.size()));
  }

 private:
  void CloseBand(int bandBottom) {
    for (const Run& r : m_open) m_rects.push_back({r.x0, m_bandTop, r.x1 - r.x0, bandBottom - m_bandTop});
  }
  std::vector<cairo_rectangle_int_t> m_rects;
  std::vector<Run> m_open;  // runs of the band being grown
  int m_bandTop = 0;
};

struct ImagePixels {
  const unsigned char* data = nullptr;
  int width = 0, height = 0, stride = 0;
  const uint32_t* Row(int y) const {
    // Rows are found by stride, since cairo may pad a row beyond width × 4 bytes.
    return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
  }
};

// The region every pixel of the surface is in, when it has no alpha
// channel; null when its pixels must be scanned (ARGB32, read into
// `pixels`); an empty region when it has none to scan.
cairo_region_t* RegionWithoutScanning(cairo_surface_t* surface, ImagePixels* pixels) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return cairo_region_create();
  cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format == CAIRO_FORMAT_RGB24) {
    // No alpha channel: every pixel is opaque.
    cairo_rectangle_int_t all{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
    return cairo_region_create_rectangle(&all);
  }
  // Formats such as A8 or A1 give an empty region.
  if (format != CAIRO_FORMAT_ARGB32) return cairo_region_create();
  // Pending drawing is flushed so that the data read reflects it.
  cairo_surface_flush(surface);
  pixels->data = cairo_image_surface_get_data(surface);
  pixels->width = cairo_image_surface_get_width(surface);
  pixels->height = cairo_image_surface_get_height(surface);
  pixels->stride = cairo_image_surface_get_stride(surface);
  if (!pixels->data || pixels->width <= 0 || pixels->height <= 0) return cairo_region_create();
  return nullptr;
}

// A premultiplied channel back to the pixel's own colour, rounded.
uint32_t Unpremultiply(uint32_t channel, uint32_t alpha) {
  // Callers pass alpha from 1 to 254 only; adding alpha/2 rounds to nearest. Example: channel 64,
  // alpha 128 gives (16320 + 64) / 128 = 128. The cap keeps a channel above its alpha within a
  // byte.
  return std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha);
}

}  // namespace

cairo_region_t* RegionOfVisiblePixels(cairo_surface_t* surface, int minAlpha) {
  ImagePixels pixels;
  if (cairo_region_t* region = RegionWithoutScanning(surface, &pixels)) return region;
  // At least 1, so a zero or negative minAlpha never counts fully transparent pixels.
  const uint32_t threshold = static_cast<uint32_t>(std::max(1, minAlpha));
  BandBuilder bands;
  std::vector<Run> runs;
  for (int y = 0; y < pixels.height; ++y) {
    runs.clear();
    ScanSpan(pixels.Row(y), 0, pixels.width, threshold, &runs);
    bands.AddRow(y, &runs);
  }
  return bands.Finish(pixels.height);
}

PixelRegions VisibleAndSolidRegions(cairo_surface_t* surface, int solidAlpha) {
  ImagePixels pixels;
  if (cairo_region_t* region = RegionWithoutScanning(surface, &pixels))
    return {region, cairo_region_copy(region), false};
  const uint32_t threshold = static_cast<uint32_t>(std::max(1, solidAlpha));
  BandBuilder visibleBands, solidBands;
  std::vector<Run> visible, solid;
  bool translucent = false;
  for (int y = 0; y < pixels.height; ++y) {
    const uint32_t* row = pixels.Row(y);
    visible.clear();
    solid.clear();
    ScanSpan(row, 0, pixels.width, 1, &visible);
    // Solid and translucent pixels lie within the visible runs, which the
    // row's pass has just brought into the cache.
    for (const Run& r : visible) {
      ScanSpan(row, r.x0, r.x1, threshold, &solid);
      // Stops testing once one translucent pixel is found; inside a visible run alpha is at least
      // 1, so anything but 255 is translucent.
      for (int x = r.x0; x < r.x1 && !translucent; ++x) translucent = (row[x] >> 24) != 255;
    }
    visibleBands.AddRow(y, &visible);
    solidBands.AddRow(y, &solid);
  }
  return {visibleBands.Finish(pixels.height), solidBands.Finish(pixels.height), translucent};
}

namespace {

// Rows converted at a time: a band of a wide picture stays within a few
// hundred KiB.
constexpr int kUnblendBandRows = 64;

void UnblendRows(const unsigned char* from, int fromStride, unsigned char* to, int toStride, int width, int rows) {
  for (int y = 0; y < rows; ++y) {
    const uint32_t* in = reinterpret_cast<const uint32_t*>(from + static_cast<size_t>(y) * fromStride);
    uint32_t* out = reinterpret_cast<uint32_t*>(to + static_cast<size_t>(y) * toStride);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = in[x], a = p >> 24;
      if (a == 255 || a == 0) {
        // Opaque pixels are already in their own colour, and transparent ones are kept as their
        // stored colour bytes; the alpha byte is cleared.
        out[x] = p & 0x00FFFFFFu;
        continue;
      }
      out[x] = Unpremultiply((p >> 16) & 0xFF, a) << 16 | Unpremultiply((p >> 8) & 0xFF, a) << 8 |
               Unpremultiply(p & 0xFF, a);
    }
  }
}

}  // namespace

void PaintUnblended(cairo_t* cr, cairo_surface_t* surface) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return;
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return;
  }
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const unsigned char* from = cairo_image_surface_get_data(surface);
  const int fromStride = cairo_image_surface_get_stride(surface);
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(surface, &sx, &sy);
  // Only the rows the clip reaches.
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  // The clip's extents are in user space; times the device scale they give surface rows. Example:
  // clip y from 10 to 20.5 at sy 2 gives rows 20 to 41.
  const int first = std::max(0, static_cast<int>(std::floor(y1 * sy)));
  const int end = std::min(height, static_cast<int>(std::ceil(y2 * sy)));
  if (!from || width <= 0 || first >= end) {
    cairo_restore(cr);
    return;
  }
  // At most kUnblendBandRows rows, reused for every band; the copied device scale makes user y /
  // sy land on surface row y.
  cairo_surface_t* band = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, std::min(kUnblendBandRows, end - first));
  cairo_surface_set_device_scale(band, sx, sy);
  unsigned char* to = cairo_image_surface_get_data(band);
  const int toStride = cairo_image_surface_get_stride(band);
  // A band surface without data stops the loop before anything is written.
  for (int y = first; to && y < end; y += kUnblendBandRows) {
    const int rows = std::min(kUnblendBandRows, end - y);
    // Flushed before its data is written directly, as cairo requires.
    cairo_surface_flush(band);
    UnblendRows(from + static_cast<size_t>(y) * fromStride, fromStride, to, toStride, width, rows);
    // Marked dirty: the band is drawn from anew, not from what a backend
    // may keep of its earlier rows.
    cairo_surface_mark_dirty(band);
    cairo_save(cr);
    // Clipped to this band's rows, so that a last, shorter band does not paint rows left from the
    // previous one.
    cairo_rectangle(cr, 0, y / sy, width / sx, rows / sy);
    cairo_clip(cr);
    cairo_set_source_surface(cr, band, 0, y / sy);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  cairo_surface_destroy(band);
  cairo_restore(cr);
}

namespace {

// Each rectangle of `from` mapped by `map`, united.
template <typename Map>
cairo_region_t* MapRectangles(const cairo_region_t* from, Map map) {
  // A null region gives an empty region.
  const int count = from ? cairo_region_num_rectangles(from) : 0;
  std::vector<cairo_rectangle_int_t> rects(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    cairo_region_get_rectangle(from, i, &rects[static_cast<size_t>(i)]);
    map(&rects[static_cast<size_t>(i)]);
  }
  return cairo_region_create_rectangles(rects.data(), count);
}

// C++ division truncates toward zero; this rounds toward negative infinity for a positive b.
// Example: FloorDiv(-3, 2) = -((3 + 1) / 2) = -2.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

cairo_region_t* LogicalRegionCovering(const cairo_region_t* device, int scale) {
  // Kept at least 1, so a zero or negative scale never divides by zero.
  scale = std::max(1, scale);
  return MapRectangles(device, [scale](cairo_rectangle_int_t* r) {
    const int x0 = FloorDiv(r->x, scale), y0 = FloorDiv(r->y, scale);
    // Ceiling as the negated floor of the negation. Example: scale 2, device x 3 width 2 (3 to 5)
    // gives x0 = 1 and x1 = -FloorDiv(-5, 2) = 3, so logical width 2.
    const int x1 = -FloorDiv(-(r->x + r->width), scale), y1 = -FloorDiv(-(r->y + r->height), scale);
    *r = cairo_rectangle_int_t{x0, y0, x1 - x0, y1 - y0};
  });
}

cairo_region_t* DeviceRegionOf(const cairo_region_t* logical, int scale) {
  scale = std::max(1, scale);
  return MapRectangles(logical, [scale](cairo_rectangle_int_t* r) {
    *r = cairo_rectangle_int_t{r->x * scale, r->y * scale, r->width * scale, r->height * scale};
  });
}

cairo_region_t* ScaledRegionCovering(const cairo_region_t* region, double fit) {
  if (!region) return cairo_region_create();
  // At fit 1 the region is copied exactly; otherwise edges round outward. Example: fit 0.5, x 3
  // width 2 gives floor(1.5) = 1 to ceil(2.5) = 3.
  if (fit == 1) return cairo_region_copy(region);
  return MapRectangles(region, [fit](cairo_rectangle_int_t* r) {
    const int x0 = static_cast<int>(std::floor(r->x * fit)), y0 = static_cast<int>(std::floor(r->y * fit));
    const int x1 = static_cast<int>(std::ceil((r->x + r->width) * fit));
    const int y1 = static_cast<int>(std::ceil((r->y + r->height) * fit));
    *r = cairo_rectangle_int_t{x0, y0, x1 - x0, y1 - y0};
  });
}
