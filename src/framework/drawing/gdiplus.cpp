// Start-up and images. Drawing lives in gdiplus_graphics.cpp, so code that
// only decodes pictures does not pull in the device contexts.
#include "framework/drawing/gdiplus.h"

#include <cairo.h>

#include <algorithm>
#include <set>

#include "framework/drawing/device_scale.h"
#include "framework/drawing/image_decode.h"
#include "framework/drawing/scaled_picture.h"

namespace Gdiplus {

namespace {

bool g_startupFails = false;
// Tokens start at 1 and only grow, so 0, written on any failure after the token check, never names
// a start-up.
ULONG_PTR g_nextToken = 1;

// Holds the tokens not yet shut down; GdiplusActiveStartupCount is its size.
std::set<ULONG_PTR>& ActiveTokens() {
  static std::set<ULONG_PTR> tokens;
  return tokens;
}

// Compared against the first eight bytes before any decoding is tried.
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output) {
  if (!token || !input) return InvalidParameter;
  *token = 0;
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  if (input->SuppressBackgroundThread && !output) return InvalidParameter;
  if (g_startupFails) return GenericError;
  *token = g_nextToken++;
  ActiveTokens().insert(*token);
  return Ok;
}

// An unknown or already shut-down token erases nothing.
void GdiplusShutdown(ULONG_PTR token) { ActiveTokens().erase(token); }

void SetGdiplusStartupFailsForTesting(bool fails) { g_startupFails = fails; }

size_t GdiplusActiveStartupCount() { return ActiveTokens().size(); }

Image::Image(const void* data, size_t size) {
  if (!data) {
    SetStatus(InvalidParameter);
    return;
  }
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  // The size test comes first so std::equal never reads past a buffer shorter than the signature.
  if (size < sizeof kPngSignature || !std::equal(kPngSignature, kPngSignature + sizeof kPngSignature, bytes)) {
    SetStatus(UnknownImageFormat);
    return;
  }
  m_surface = DecodeBytesAtDisplayScale(data, size, DecodePngToSurface);
  if (!m_surface) SetStatus(GenericError);
}

Image::~Image() {
  if (m_surface) cairo_surface_destroy(m_surface);
}

UINT Image::GetWidth() { return static_cast<UINT>(LogicalWidth(m_surface)); }

UINT Image::GetHeight() { return static_cast<UINT>(LogicalHeight(m_surface)); }

// Reading clears the status, so a second call returns Ok unless another failure came in between.
Status Image::GetLastStatus() {
  Status status = m_lastStatus;
  m_lastStatus = Ok;
  return status;
}

Status Image::SetStatus(Status status) {
  // Ok never overwrites, so an earlier failure survives later successes until it is read.
  if (status != Ok) m_lastStatus = status;
  return status;
}

}  // namespace Gdiplus
