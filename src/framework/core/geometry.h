// Point and rectangle helpers.
#pragma once

#include "framework/core/wintypes.h"

class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x_, int y_) : POINT{x_, y_} {}
  explicit CPoint(LPARAM lp) : POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)} {}
};

inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  // Converts implicitly, so any RECT can be passed where a CRect is expected.
  CRect(const RECT& r) : RECT(r) {}
  // Reversed edges give a negative width or height; nothing normalizes them.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CPoint TopLeft() const { return CPoint(left, top); }
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
  bool operator==(const RECT& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
  bool operator!=(const RECT& o) const { return !(*this == o); }
};

// Edges are half-open: left and top count as inside, right and bottom do not. For {0, 0, 10, 10},
// (9, 9) is inside and (10, 5) is not.
inline bool PtInRect(const RECT* r, POINT p) { return p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom; }
