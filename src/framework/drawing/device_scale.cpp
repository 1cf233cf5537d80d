/*
 * Converts between logical pixels and the device pixels of cairo image surfaces, keeping each
 * surface's scale as its cairo device scale and nowhere else. Surfaces made here are sized in
 * device pixels (width × scale) and tagged with that scale. The readers divide back by the scale,
 * rounded to a whole number of at least 1.
 */
#include "framework/drawing/device_scale.h"

#include <cairo.h>

#include <cmath>

#include "framework/drawing/image_surface.h"
#include "framework/windows/backend.h"

int DisplayScale() {
  Backend* backend = CurrentBackend();
  int scale = backend ? backend->DeviceScale() : 1;
  // A backend that reports 0 or less still gives 1, so callers can always multiply and divide by
  // the result.
  return scale < 1 ? 1 : scale;
}

cairo_surface_t* CreateLogicalSurface(int width, int height, int scale) {
  cairo_surface_t* surface = CreateImageSurface(CAIRO_FORMAT_ARGB32, width * scale, height * scale);
  if (scale != 1) cairo_surface_set_device_scale(surface, scale, scale);
  return surface;
}

cairo_surface_t* CreateSurfaceLike(cairo_surface_t* model) {
  cairo_surface_t* surface = CreateImageSurface(
      CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(model), cairo_image_surface_get_height(model));
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(model, &sx, &sy);
  cairo_surface_set_device_scale(surface, sx, sy);
  return surface;
}

int SurfaceScale(cairo_surface_t* surface) {
  if (!surface) return 1;
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(surface, &sx, &sy);
  int scale = static_cast<int>(std::lround(sx));
  return scale < 1 ? 1 : scale;
}

int LogicalWidth(cairo_surface_t* surface) {
  // Integer division: a surface 5 device pixels wide at scale 2 counts as 2 logical pixels.
  return surface ? cairo_image_surface_get_width(surface) / SurfaceScale(surface) : 0;
}

int LogicalHeight(cairo_surface_t* surface) {
  return surface ? cairo_image_surface_get_height(surface) / SurfaceScale(surface) : 0;
}

uint32_t MostOpaquePixelAt(cairo_surface_t* surface, int x, int y) {
  if (!surface || x < 0 || y < 0 || x >= LogicalWidth(surface) || y >= LogicalHeight(surface)) return 0;
  // The flush makes pending cairo drawing land in memory before the raw data is read.
  cairo_surface_flush(surface);
  const int scale = SurfaceScale(surface), stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  uint32_t best = 0;
  for (int dy = 0; dy < scale; ++dy) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y * scale + dy) * stride);
    for (int dx = 0; dx < scale; ++dx) {
      uint32_t p = row[x * scale + dx];
      // The first sample is always taken, so a fully transparent block still yields a pixel. A
      // later sample replaces it only with strictly higher alpha, which is the top byte of an
      // ARGB32 pixel.
      if (dx + dy == 0 || (p >> 24) > (best >> 24)) best = p;
    }
  }
  return best;
}
