// A dialog's units come from its font; measured ahead on another thread,
// they must be the units the dialog would have measured itself.
#include <gtest/gtest.h>

#include "framework/core/app.h"
#include "framework/core/resources.h"
#include "framework/drawing/gdi.h"
#include "framework/windows/dialog_template.h"
#include "framework/windows/window.h"

namespace {

// What a dialog measured before anything was done ahead: the alphabet in a
// font object, through a memory device context.
SIZE UnitsThroughDeviceContext(const wchar_t* face, int pixels, LONG weight) {
  HFONT font = CreateFontForFace(face, pixels, weight);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, font);
  RECT r{0, 0, 10000, 1000};
  DrawTextW(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &r, DT_SINGLELINE | 0x400);
  DeleteDC(dc);
  DeleteObject(font);
  const LONG averageWidth = (r.right - r.left) / 26;
  return SIZE{(averageWidth + 1) / 2, r.bottom - r.top};
}

TEST(DialogUnits, AFontMeasuredAheadGivesTheUnitsTheDialogWouldMeasure) {
  // Fonts no other test's dialog uses, so nothing was measured before.
  static const DialogTemplate bold{WS_POPUP | DS_SETFONT, 0, 0, 0, 100, 50, L"", L"Arial", 11, FW_BOLD, 0, nullptr, 0};
  static const DialogTemplate wide{WS_POPUP | DS_SETFONT, 0, 0, 0, 100, 50, L"", L"宋体", 14, FW_NORMAL, 0, nullptr, 0};
  constexpr UINT kBold = 9701, kWide = 9702;
  RegisterResource(AfxGetInstanceHandle(), RT_DIALOG, kBold, &bold, sizeof bold);
  RegisterResource(AfxGetInstanceHandle(), RT_DIALOG, kWide, &wide, sizeof wide);

  MeasureDialogFontAhead(kBold);
  MeasureDialogFontAhead(kWide);
  MeasureDialogFontAhead(9799);  // no such template: nothing happens

  const SIZE boldUnits = DialogBaseUnits(bold);
  const SIZE expectedBold = UnitsThroughDeviceContext(L"Arial", (11 * 96 + 36) / 72, FW_BOLD);
  EXPECT_EQ(boldUnits.cx, expectedBold.cx);
  EXPECT_EQ(boldUnits.cy, expectedBold.cy);
  const SIZE wideUnits = DialogBaseUnits(wide);
  const SIZE expectedWide = UnitsThroughDeviceContext(L"宋体", (14 * 96 + 36) / 72, FW_NORMAL);
  EXPECT_EQ(wideUnits.cx, expectedWide.cx);
  EXPECT_EQ(wideUnits.cy, expectedWide.cy);
  // Two different fonts, each kept under its own name.
  EXPECT_GT(wideUnits.cy, boldUnits.cy);

  const RECT r = DialogUnitsToPixels(bold, 4, 8, 8, 16);
  EXPECT_EQ(r.left, boldUnits.cx);
  EXPECT_EQ(r.top, boldUnits.cy);
  EXPECT_EQ(r.right - r.left, 2 * boldUnits.cx);
  EXPECT_EQ(r.bottom - r.top, 2 * boldUnits.cy);
}

}  // namespace
