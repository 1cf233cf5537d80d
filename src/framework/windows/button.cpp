#include "framework/windows/button.h"

#include "framework/windows/window_internal.h"

BOOL CButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return FALSE;
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (pResult) *pResult = TRUE;
  return TRUE;
}

UINT CButton::GetState() const {
  WindowState* s = StateOf(m_hWnd);
  return s && s->pushed ? 0x0004 : 0;  // BST_PUSHED
}
