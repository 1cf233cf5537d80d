// Push buttons (owner-drawn ones paint themselves) and static texts.
#pragma once

#include "framework/windows/cwnd.h"

class CButton : public CWnd {
 public:
  // Paints an owner-drawn button; called with the parent's WM_DRAWITEM.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CStatic : public CWnd {};
