// PNG pictures from the application's resources (type "PNG", numeric id)
// decoded into images: a holder that owns an image, and a loader for
// images the caller owns. An image keeps only its decoded pixels.
#pragma once

#include "framework/drawing/gdiplus.h"
#include "framework/core/wintypes.h"

class CGdiPlusPng {
 public:
  CGdiPlusPng() = default;
  // Deletes the image, if any.
  virtual ~CGdiPlusPng();
  CGdiPlusPng(const CGdiPlusPng&) = delete;
  CGdiPlusPng& operator=(const CGdiPlusPng&) = delete;

  // The image's size in pixels; 0 when there is no image.
  UINT GetWidth() const;
  UINT GetHeight() const;

  Gdiplus::Image* m_pImage = nullptr;
};

// Empty (no image) or loaded with an image that decoded.
class CGdiPlusPngResource : public CGdiPlusPng {
 public:
  // Empties the holder, then decodes PNG resource `id` of `module`. True
  // when an image was decoded; the holder is left empty otherwise.
  bool Load(UINT id, HMODULE module);
  // Deletes the image.
  void Empty();
};

// A new image decoded from PNG resource `id` of `module`, owned by the
// caller; null when the resource is missing or empty, or memory cannot be
// had. Bytes that do not decode still give an image, of size 0 × 0.
Gdiplus::Image* LoadPngImage(HMODULE module, UINT id);

// Starts decoding PNG resource `id` of `module` at the display's scale on
// a thread of its own: a later load of it finds the picture decoded, or
// waits only for the rest. For a large picture whose decoding can overlap
// other start-up work.
void PrefetchPngResource(HMODULE module, UINT id);
