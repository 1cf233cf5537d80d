// A window's picture as X takes it: the regions for the input and bounding
// shapes, and the colours to show where nothing blends the picture with
// what lies beneath it.
#pragma once

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_region cairo_region_t;
typedef struct _cairo cairo_t;

// Without a compositing manager each pixel on screen is either the
// window's, drawn opaque, or the desktop's. A pixel is the window's from
// half coverage up: rounding coverage to the nearest keeps every pixel
// within half of its contrast with the blended look, and the faint outer
// part of a soft edge goes to the desktop instead of being shown solid.
constexpr int kOpaqueEnoughAlpha = 128;

// The pixels of an ARGB32 image surface whose alpha is at least minAlpha
// (1: every pixel not fully transparent), as a cairo region in the
// surface's coordinates. Rows are scanned into runs and equal runs of
// consecutive rows are merged into one rectangle, so a large picture with
// a smooth outline gives few rectangles. An RGB24 surface is opaque
// everywhere; a null, non-image or other surface gives an empty region.
// The caller destroys the region.
cairo_region_t* RegionOfVisiblePixels(cairo_surface_t* surface, int minAlpha = 1);

// The two regions a window's shapes are made of, from one pass over the
// pixels: alpha of at least 1 and of at least solidAlpha; and whether any
// pixel is translucent (alpha neither 0 nor 255), which is all an
// unblended copy changes. The caller destroys both regions.
struct PixelRegions {
  cairo_region_t* visible;
  cairo_region_t* solid;
  bool translucent;
};
PixelRegions VisibleAndSolidRegions(cairo_surface_t* surface, int solidAlpha);

// Paints an image surface opaquely (operator SOURCE) within cr's clip,
// each pixel in its own colour: the premultiplied colour divided by its
// alpha, so that a translucent pixel is not darkened when shown without
// blending; fully transparent pixels are black. A surface with a device
// scale covers its logical size. The pixels are converted a band of rows
// at a time, as they are painted, so no second copy of a large picture
// is kept. An RGB24 surface is painted as it is; a null or non-image
// surface paints nothing.
void PaintUnblended(cairo_t* cr, cairo_surface_t* surface);

// Regions between device pixels and the logical pixels of a window at
// `scale`. The logical pixels that any pixel of `device` touches (what the
// pointer may reach), and the device pixels of a logical region.
cairo_region_t* LogicalRegionCovering(const cairo_region_t* device, int scale);
cairo_region_t* DeviceRegionOf(const cairo_region_t* logical, int scale);
// The pixels of a window shown at `fit` times its size that any pixel of
// `region` touches.
cairo_region_t* ScaledRegionCovering(const cairo_region_t* region, double fit);
