// Surfaces at the display's scale. The window model lays out in logical
// pixels; on a scale-2 display each logical pixel is 2 × 2 pixels of its
// surfaces, and the surfaces carry that scale as their cairo device scale,
// so that everything drawing into them keeps using logical coordinates.
#pragma once

#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;

// The backend's scale (Backend::DeviceScale), 1 without a backend.
int DisplayScale();

// A cleared ARGB32 surface of width × height logical pixels at `scale`.
// Answers a surface in an error state when it cannot be made.
cairo_surface_t* CreateLogicalSurface(int width, int height, int scale);
// An ARGB32 surface of the same pixels and scale as `model`.
cairo_surface_t* CreateSurfaceLike(cairo_surface_t* model);

// A surface's device scale as a whole number, at least 1.
int SurfaceScale(cairo_surface_t* surface);
// An image surface's size in logical pixels (0 for null).
int LogicalWidth(cairo_surface_t* surface);
int LogicalHeight(cairo_surface_t* surface);

// Of the device pixels that make up logical pixel (x, y) of an ARGB32
// image surface, the most opaque one: a logical pixel belongs to the
// picture when any part of it does. 0 outside the surface.
uint32_t MostOpaquePixelAt(cairo_surface_t* surface, int x, int y);
