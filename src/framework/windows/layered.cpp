// Layered windows: a per-pixel-alpha picture, or a colour key and
// constant alpha over what the window paints.
#include <cairo.h>

#include "framework/windows/backend.h"
#include "framework/drawing/device_scale.h"
#include "framework/windows/window.h"
#include "framework/windows/window_internal.h"

// Only top-level WS_EX_LAYERED windows qualify. Size comes from psize, else the current window
// size, and an empty size fails, as does a source DC with no readable bitmap.
BOOL UpdateLayeredWindow(HWND hWnd, HDC, POINT* pptDst, SIZE* psize, HDC hdcSrc, POINT* pptSrc, COLORREF,
                         BLENDFUNCTION* pblend, DWORD dwFlags) {
  WindowState* s = StateOf(hWnd);
  if (!s || !IsTopLevel(s) || !(s->exStyle & WS_EX_LAYERED)) return FALSE;
  RECT r;
  GetWindowRect(hWnd, &r);
  int w = psize ? psize->cx : r.right - r.left, h = psize ? psize->cy : r.bottom - r.top;
  if (w <= 0 || h <= 0) return FALSE;
  cairo_surface_t* source = hdcSrc ? BitmapSurfaceToRead(DcSelectedBitmap(hdcSrc)) : nullptr;
  if (hdcSrc && !source) return FALSE;
  POINT src = pptSrc ? *pptSrc : POINT{0, 0};
  // Constant alpha applies only with ULW_ALPHA and a blend below 255.
  const bool constantAlpha = (dwFlags & ULW_ALPHA) && pblend && pblend->SourceConstantAlpha != 255;
  // A whole bitmap shown as it is, the usual case, is shown without a copy;
  // the bitmap copies its pixels before it is drawn into again.
  const bool wholeBitmap = source && src.x == 0 && src.y == 0 && LogicalWidth(source) == w &&
                           LogicalHeight(source) == h && SurfaceScale(source) == DisplayScale();
  // Otherwise a new display-scale surface gets the source region copied with SOURCE, so per-pixel
  // alpha is kept rather than blended.
  cairo_surface_t* picture =
      wholeBitmap && !constantAlpha ? cairo_surface_reference(source) : CreateLogicalSurface(w, h, DisplayScale());
  if (source && picture != source) {
    cairo_t* cr = cairo_create(picture);
    cairo_set_source_surface(cr, source, -src.x, -src.y);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (constantAlpha)
      cairo_paint_with_alpha(cr, pblend->SourceConstantAlpha / 255.0);
    else
      cairo_paint(cr);
    cairo_destroy(cr);
  }
  // The window state owns one reference to its picture; the old one is released.
  if (s->layeredPicture) cairo_surface_destroy(s->layeredPicture);
  s->layeredPicture = picture;
  // A picture replaces any colour-key attributes; the window is then moved and sized to match and
  // the backend woken to present it.
  s->layeredAttributes = false;
  s->presentDirty = true;
  int x = pptDst ? pptDst->x : r.left, y = pptDst ? pptDst->y : r.top;
  SetWindowPos(hWnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  if (Backend* backend = CurrentBackend()) backend->Wake();
  return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hWnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags) {
  WindowState* s = StateOf(hWnd);
  if (!s || !IsTopLevel(s) || !(s->exStyle & WS_EX_LAYERED)) return FALSE;
  // Switches from a given picture to the window painting itself with key and alpha, then repaints
  // all of it and tells the backend.
  if (s->layeredPicture) cairo_surface_destroy(s->layeredPicture);
  s->layeredPicture = nullptr;
  s->layeredAttributes = true;
  s->colorKey = crKey;
  s->constantAlpha = bAlpha;
  s->layeredFlags = dwFlags;
  s->presentDirty = true;
  InvalidateRect(hWnd, nullptr, TRUE);
  if (Backend* backend = CurrentBackend()) backend->TopLevelStateChanged(hWnd);
  return TRUE;
}
