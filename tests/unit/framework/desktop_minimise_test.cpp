#include <gtest/gtest.h>

#include "headless_test.h"

namespace {

using DesktopMinimise = HeadlessTest;

// A tiling window manager has nowhere to put a minimised window: the
// window and those it owns stay as they are.
TEST_F(DesktopMinimise, DoesNothingWhereTheDesktopKeepsNoMinimisedWindows) {
  CDialog owner(kTestDialog), owned(kTestDialog);
  ASSERT_TRUE(owner.Create(kTestDialog));
  ASSERT_TRUE(owned.Create(kTestDialog, &owner));
  backend->SetMinimises(false);
  owner.ShowWindow(SW_MINIMIZE);
  EXPECT_FALSE(owner.IsIconic());
  EXPECT_TRUE(owned.IsWindowVisible());
}

}  // namespace
