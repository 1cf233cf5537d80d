// How far a window is scaled down to show whole on a monitor.
#pragma once

#include <algorithm>

// Native pixels per logical pixel for a window of width × height logical
// pixels in a work area of areaWidth × areaHeight: 1 where it fits, so the
// picture stays exact pixel for pixel, else the largest factor that keeps
// its proportions and fits it whole. An unknown (empty) area leaves it be.
inline double ScaleToFit(int width, int height, int areaWidth, int areaHeight) {
  if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return 1;
  return std::min({1.0, static_cast<double>(areaWidth) / width, static_cast<double>(areaHeight) / height});
}
