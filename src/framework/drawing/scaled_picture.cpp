/*
 * Decodes a picture with the caller's decoder, preferring a version made for the display's scale.
 * A scaled resource is found either by module, name and type or from the bytes themselves.
 * DecodeEither tries that version first and stamps the scale on the surface as its device scale.
 * Otherwise it decodes the plain bytes.
 */
#include "framework/drawing/scaled_picture.h"

#include <cairo.h>

#include "framework/drawing/device_scale.h"
#include "framework/core/resources.h"

namespace {

// The scaled version when it decodes, else the picture itself.
cairo_surface_t* DecodeEither(HRSRC scaled, int scale, const void* data, size_t size, PictureDecoder decode) {
  if (scaled) {
    // Scaled versions are loaded with a null module, however the original resource was found.
    const void* bytes = LockResource(LoadResource(nullptr, scaled));
    // A scaled version that fails to decode is not fatal: the plain bytes are tried next, with no
    // device scale set.
    if (cairo_surface_t* surface = decode(bytes, SizeofResource(nullptr, scaled))) {
      cairo_surface_set_device_scale(surface, scale, scale);
      return surface;
    }
  }
  return data ? decode(data, size) : nullptr;
}

// The version of the bytes made for `scale`; none at scale 1.
HRSRC ScaledVersionOfBytes(const void* data, size_t size, int scale) {
  return scale > 1 ? FindScaledVersionOfBytes(data, size, scale) : nullptr;
}

}  // namespace

cairo_surface_t* DecodeResourceAtDisplayScale(HMODULE module, LPCWSTR name, LPCWSTR type, PictureDecoder decode) {
  HRSRC found = FindResourceW(module, name, type);
  const void* bytes = LockResource(LoadResource(module, found));
  if (!bytes) return nullptr;
  const int scale = DisplayScale();
  // At scale 1 no scaled resource is sought, so DecodeEither decodes the found bytes as they are.
  HRSRC scaled = scale > 1 ? FindScaledResource(module, name, type, scale) : nullptr;
  return DecodeEither(scaled, scale, bytes, SizeofResource(module, found), decode);
}

void BytesAtDisplayScale(const void*& data, size_t& size) {
  HRSRC scaled = ScaledVersionOfBytes(data, size, DisplayScale());
  // With no scaled version, data and size are left untouched.
  if (!scaled) return;
  data = LockResource(LoadResource(nullptr, scaled));
  size = SizeofResource(nullptr, scaled);
}

cairo_surface_t* DecodeBytesAtDisplayScale(const void* data, size_t size, PictureDecoder decode) {
  const int scale = DisplayScale();
  return DecodeEither(ScaledVersionOfBytes(data, size, scale), scale, data, size, decode);
}
