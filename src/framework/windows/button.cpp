/*
 * Reflects WM_DRAWITEM to the button's own DrawItem and claims it; other reflected messages are
 * left unhandled.
 */
#include "framework/windows/button.h"

BOOL CButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return FALSE;
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (pResult) *pResult = TRUE;
  return TRUE;
}
