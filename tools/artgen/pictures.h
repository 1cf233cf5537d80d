// The pictures the generator paints. Each answers a new ARGB32 surface;
// at `scale` 2 it has twice the pixels each way, painted anew rather than
// enlarged, for scale-2 displays.
#pragma once

#include <cairo.h>

namespace art {

cairo_surface_t* PaintBackground(int scale);      // PNG 155, 1334 × 725
cairo_surface_t* PaintMinimiseStrip(int scale);   // PNG 162, 39 × 156
cairo_surface_t* PaintCloseStrip(int scale);      // PNG 160, 54 × 216
cairo_surface_t* PaintConfirmStrip(int scale);    // PNG 175, 74 × 104, "确定"
cairo_surface_t* PaintCancelStrip(int scale);     // PNG 176, 74 × 104, "取消"
cairo_surface_t* PaintConfirmBackdrop(int scale); // bitmap 177, 256 × 110, opaque
cairo_surface_t* PaintIcon(int pixels);  // icon 128 at 64 × 64; theme icons at other sizes

}  // namespace art
