// Image surfaces for whole pictures and windows. A picture-sized surface
// is several megabytes, and the first write to each of its pages costs a
// page fault: about a thousand of them for the main window's picture,
// which show in the time to its first frame. Large surfaces are therefore
// made of memory that the kernel may back with huge pages, where it can.
#pragma once

#include <cairo.h>

// Like cairo_image_surface_create: width × height pixels in format, all
// zero. Answers a surface in an error state when it cannot be made.
cairo_surface_t* CreateImageSurface(cairo_format_t format, int width, int height);
