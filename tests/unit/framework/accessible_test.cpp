#include "framework/windows/accessible.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "headless_test.h"

namespace {

using Accessible = HeadlessTest;

TEST_F(Accessible, WindowsAreDescribedByTheirKindAndText) {
  CDialog owner(kTestDialog), owned(kTestDialog);
  ASSERT_TRUE(owner.Create(kTestDialog));
  ASSERT_TRUE(owned.Create(kTestDialog, &owner));
  owner.SetWindowText(L"Owner");
  owned.SetWindowText(L"");

  AccessibleInfo top = DescribeAccessible(owner.m_hWnd);
  EXPECT_EQ(top.role, AccessibleRole::Frame);
  EXPECT_EQ(top.name, L"Owner");
  // Without a title of its own a window is named as its owner.
  EXPECT_EQ(DescribeAccessible(owned.m_hWnd).name, L"Owner");
  EXPECT_EQ(DescribeAccessible(owned.m_hWnd).role, AccessibleRole::Frame);

  HWND ok = owner.GetDlgItem(IDOK)->m_hWnd, other = owner.GetDlgItem(kTestDialogOther)->m_hWnd;
  std::vector<HWND> controls = AccessibleChildren(owner.m_hWnd);
  std::sort(controls.begin(), controls.end());
  std::vector<HWND> expected{ok, other};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(controls, expected);
  EXPECT_EQ(DescribeAccessible(ok).role, AccessibleRole::PushButton);
  EXPECT_EQ(DescribeAccessible(ok).name, L"OK");
  EXPECT_FALSE(DescribeAccessible(ok).hasValue);

  // What a window sets wins over what it is.
  SetAccessibleRole(owned.m_hWnd, AccessibleRole::Alert);
  SetAccessibleName(owned.m_hWnd, L"Question");
  SetAccessibleDescription(owned.m_hWnd, L"Really?");
  SetAccessibleValue(other, 0.25, L"a quarter");
  AccessibleInfo alert = DescribeAccessible(owned.m_hWnd);
  EXPECT_EQ(alert.role, AccessibleRole::Alert);
  EXPECT_EQ(alert.name, L"Question");
  EXPECT_EQ(alert.description, L"Really?");
  AccessibleInfo bar = DescribeAccessible(other);
  EXPECT_TRUE(bar.hasValue);
  EXPECT_DOUBLE_EQ(bar.value, 0.25);
  EXPECT_EQ(bar.valueText, L"a quarter");
  // A name set explicitly stays through the window's text changing.
  owned.SetWindowText(L"Other title");
  EXPECT_EQ(DescribeAccessible(owned.m_hWnd).name, L"Question");
}

TEST_F(Accessible, ClickIsTheMouseClickRunFromTheLoop) {
  ClickCountingDialog dialog;
  ASSERT_TRUE(dialog.Create(kTestDialog));
  backend->Pump();
  HWND other = dialog.GetDlgItem(kTestDialogOther)->m_hWnd;

  ASSERT_TRUE(AccessibleClick(other));
  EXPECT_EQ(dialog.clicks, 0);  // not while the caller waits
  backend->Pump();
  EXPECT_EQ(dialog.clicks, 1);
  // A press as the mouse makes it: the button took the keyboard.
  EXPECT_EQ(GetFocus(), other);

  // Where a mouse click does nothing, neither does this one.
  ::EnableWindow(other, FALSE);
  EXPECT_FALSE(AccessibleClick(other));
  ::EnableWindow(other, TRUE);
  dialog.EnableWindow(FALSE);  // a modal run over it
  EXPECT_FALSE(AccessibleClick(other));
  dialog.EnableWindow(TRUE);
  dialog.ShowWindow(SW_HIDE);
  EXPECT_FALSE(AccessibleClick(other));
  backend->Pump();
  EXPECT_EQ(dialog.clicks, 1);
  EXPECT_FALSE(AccessibleClick(dialog.m_hWnd));  // not a button
}

}  // namespace
