// Pictures at the display's scale. Where a picture has a version made for
// the display's scale, that version is decoded instead and carries the
// scale as its device scale: it covers the same logical pixels with the
// display's own pixels. Elsewhere the picture is decoded as it is and is
// scaled up smoothly where it is drawn.
#pragma once

#include <cstddef>

#include "framework/core/wintypes.h"

typedef struct _cairo_surface cairo_surface_t;

using PictureDecoder = cairo_surface_t* (*)(const void* data, size_t size);

// A picture resource; null when it is missing or does not decode.
cairo_surface_t* DecodeResourceAtDisplayScale(HMODULE module, LPCWSTR name, LPCWSTR type, PictureDecoder decode);
// Picture bytes, which may be a copy of a registered resource's.
cairo_surface_t* DecodeBytesAtDisplayScale(const void* data, size_t size, PictureDecoder decode);

// The bytes DecodeBytesAtDisplayScale decodes first for these: the
// version made for the display's scale where there is one, else the same.
void BytesAtDisplayScale(const void*& data, size_t& size);
