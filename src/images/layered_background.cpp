/*
 * Draws the holder's picture into an off-screen bitmap of the picture's size, then hands that
 * bitmap with its per-pixel alpha to the window through the process-wide layered-window entry, at
 * the window's current top-left corner.
 */
#include "layered_background.h"

#include "framework/drawing/gdi.h"
#include "framework/drawing/gdiplus.h"
#include "framework/windows/window.h"
#include "images/update_layered_tool.h"

void CLayeredBackground::UpdateLayered() {
  if (!m_png.m_pImage || !IsWindow(m_hLayeredWnd)) return;

  HDC windowDC = GetDC(m_hLayeredWnd);
  RECT rc;
  GetWindowRect(m_hLayeredWnd, &rc);
  POINT destination{rc.left, rc.top};
  HDC memoryDC = CreateCompatibleDC(windowDC);
  int w = static_cast<int>(m_png.GetWidth());
  int h = static_cast<int>(m_png.GetHeight());
  HBITMAP bitmap = CreateCompatibleBitmap(windowDC, w, h);
  HGDIOBJ previous = SelectObject(memoryDC, bitmap);

  // The off-screen surface keeps the picture's alpha, premultiplied.
  auto* graphics = new Gdiplus::Graphics(memoryDC);
  // The three points are the destination's top-left, top-right and bottom-left corners, so the
  // picture fills the w × h bitmap at its own pixel size.
  Gdiplus::Point corners[3] = {Gdiplus::Point(0, 0), Gdiplus::Point(w, 0), Gdiplus::Point(0, h)};
  graphics->DrawImage(m_png.m_pImage, corners, 3);

  LONG exStyle = GetWindowLongW(m_hLayeredWnd, GWL_EXSTYLE);
  // The layered call needs WS_EX_LAYERED, and the style is written only when that bit is missing.
  if (!(exStyle & WS_EX_LAYERED)) SetWindowLongW(m_hLayeredWnd, GWL_EXSTYLE, exStyle | static_cast<LONG>(WS_EX_LAYERED));

  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  SIZE size{w, h};
  POINT source{0, 0};
  UpdateLayeredTool::Instance()->m_pfnUpdateLayeredWindow(m_hLayeredWnd, windowDC, &destination, &size, memoryDC,
                                                          &source, 0, &blend, ULW_ALPHA);

  delete graphics;
  // The bitmap is selected out of the memory DC before it is deleted, and the DCs are freed last.
  SelectObject(memoryDC, previous);
  DeleteObject(bitmap);
  DeleteDC(memoryDC);
  ReleaseDC(m_hLayeredWnd, windowDC);
}
