// The image loaders on any bytes: the PNG and BMP decoders into cairo
// surfaces, and PNG resources through the holder and the loader. Every
// decoded pixel is read (so the sanitizers see the whole buffer), sizes
// and pixels must agree between the paths, and LeakSanitizer checks that
// nothing is left behind.
#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/drawing/image_decode.h"
#include "framework/core/resources.h"
#include "fuzz_check.h"
#include "images/gdiplus_png.h"

namespace {

const HMODULE kModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7E570000));
constexpr UINT kResourceId = 101;

// Reads every byte of a decoded surface; answers its size.
void CheckSurface(cairo_surface_t* surface, int& width, int& height) {
  FUZZ_CHECK(cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS);
  FUZZ_CHECK(cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32);
  width = cairo_image_surface_get_width(surface);
  height = cairo_image_surface_get_height(surface);
  FUZZ_CHECK(width > 0 && height > 0);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned sum = 0;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      // Premultiplied: no colour channel above its alpha.
      const uint32_t p = row[x], a = p >> 24;
      FUZZ_CHECK(((p >> 16) & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && (p & 0xFF) <= a);
      sum += p;
    }
  }
  (void)sum;
}

// Whether two decoded surfaces hold the same pixels.
bool SamePixels(cairo_surface_t* a, cairo_surface_t* b) {
  if (!a || !b) return false;
  const int height = cairo_image_surface_get_height(a);
  const int stride = cairo_image_surface_get_stride(a);
  if (height != cairo_image_surface_get_height(b) || stride != cairo_image_surface_get_stride(b) ||
      cairo_image_surface_get_width(a) != cairo_image_surface_get_width(b))
    return false;
  return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                     static_cast<size_t>(height) * stride) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  FUZZ_CHECK(Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int pngWidth = 0, pngHeight = 0;
  cairo_surface_t* png = DecodePngToSurface(data, size);
  if (png) CheckSurface(png, pngWidth, pngHeight);
  if (cairo_surface_t* bmp = DecodeBmpToSurface(data, size)) {
    int width = 0, height = 0;
    CheckSurface(bmp, width, height);
    // A BMP picture is opaque.
    const uint32_t first = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(bmp));
    FUZZ_CHECK((first >> 24) == 0xFF);
    cairo_surface_destroy(bmp);
  }

  const std::vector<unsigned char> bytes(data, data + size);
  RegisterResource(kModule, L"PNG", kResourceId, bytes.data(), bytes.size());
  {
    CGdiPlusPngResource holder;
    const bool loaded = holder.Load(kResourceId, kModule);
    FUZZ_CHECK(loaded == (pngWidth > 0));
    FUZZ_CHECK(holder.GetWidth() == static_cast<UINT>(pngWidth) && holder.GetHeight() == static_cast<UINT>(pngHeight));
    FUZZ_CHECK(loaded == (holder.m_pImage != nullptr));
    if (loaded) FUZZ_CHECK(SamePixels(holder.m_pImage->Surface(), png));
  }
  if (Gdiplus::Image* image = LoadPngImage(kModule, kResourceId)) {
    FUZZ_CHECK(image->GetWidth() == static_cast<UINT>(pngWidth) && image->GetHeight() == static_cast<UINT>(pngHeight));
    delete image;
  }
  UnregisterResource(kModule, L"PNG", kResourceId);
  if (png) cairo_surface_destroy(png);
  return 0;
}
