// Layered windows: a per-pixel-alpha picture given whole, or a colour key
// and constant alpha applied to what the window paints.
#pragma once

#include "framework/drawing/gdi.h"
#include "framework/core/wintypes.h"

BOOL UpdateLayeredWindow(HWND hWnd, HDC hdcDst, POINT* pptDst, SIZE* psize, HDC hdcSrc, POINT* pptSrc, COLORREF crKey,
                         BLENDFUNCTION* pblend, DWORD dwFlags);
BOOL SetLayeredWindowAttributes(HWND hWnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
