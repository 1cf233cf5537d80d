#include "framework/windows/window_group.h"

#include <gtest/gtest.h>

#include "framework/windows/input.h"
#include "headless_test.h"

namespace {

using WindowGroup = HeadlessTest;

// A host with an owned window inside it, one of that window's own inside
// it too, and an owned window that reaches past the host's edge.
struct Group {
  CDialog host, inside, nested, outside;
  Group() {
    EXPECT_TRUE(host.Create(kTestDialog));
    EXPECT_TRUE(inside.Create(kTestDialog, &host));
    EXPECT_TRUE(nested.Create(kTestDialog, &inside));
    EXPECT_TRUE(outside.Create(kTestDialog, &host));
    host.MoveWindow(100, 100, 400, 300);
    inside.MoveWindow(100, 100, 400, 300);
    nested.MoveWindow(250, 200, 100, 60);
    outside.MoveWindow(450, 350, 100, 100);
    for (CDialog* d : {&host, &inside, &nested, &outside}) d->ShowWindow(SW_SHOW);
  }
};

TEST_F(WindowGroup, OwnedWindowsWithinTheirOwnersShareItsNativeWindowAndOthersKeepTheirOwn) {
  Group g;
  EXPECT_EQ(GroupHostOf(g.host.m_hWnd), g.host.m_hWnd);
  EXPECT_EQ(GroupHostOf(g.inside.m_hWnd), g.host.m_hWnd);
  EXPECT_EQ(GroupHostOf(g.nested.m_hWnd), g.host.m_hWnd);
  EXPECT_EQ(GroupHostOf(g.outside.m_hWnd), g.outside.m_hWnd);
  EXPECT_EQ(GroupOf(g.host.m_hWnd), (std::vector<HWND>{g.host.m_hWnd, g.inside.m_hWnd, g.nested.m_hWnd}));
  EXPECT_EQ(GroupOf(g.outside.m_hWnd), std::vector<HWND>{g.outside.m_hWnd});

  // Moved out of its owner's bounds it leaves the group, and comes back
  // with its own owned window when it fits again.
  g.inside.MoveWindow(300, 100, 400, 300);
  g.nested.MoveWindow(450, 200, 100, 60);
  EXPECT_EQ(GroupHostOf(g.inside.m_hWnd), g.inside.m_hWnd);
  EXPECT_EQ(GroupHostOf(g.nested.m_hWnd), g.inside.m_hWnd);
  g.inside.MoveWindow(100, 100, 400, 300);
  g.nested.MoveWindow(250, 200, 100, 60);
  EXPECT_EQ(GroupHostOf(g.nested.m_hWnd), g.host.m_hWnd);
}

TEST_F(WindowGroup, PointerGoesToTheTopmostShownWindowOfTheGroupThatTakesIt) {
  Group g;
  backend->Pump();
  EXPECT_EQ(GroupWindowAt(g.host.m_hWnd, 300, 250), g.nested.m_hWnd);
  EXPECT_EQ(GroupWindowAt(g.host.m_hWnd, 150, 150), g.inside.m_hWnd);
  // A colour-keyed window lets the pointer through to the one below.
  MakeLayered(g.inside.m_hWnd);
  SetLayeredWindowAttributes(g.inside.m_hWnd, RGB(240, 240, 240), 255, LWA_COLORKEY | LWA_ALPHA);
  backend->Pump();
  EXPECT_EQ(GroupWindowAt(g.host.m_hWnd, 150, 150), g.host.m_hWnd);
  g.nested.ShowWindow(SW_HIDE);
  EXPECT_EQ(GroupWindowAt(g.host.m_hWnd, 300, 250), g.host.m_hWnd);
  // Outside the group, or of another group, nothing.
  EXPECT_EQ(GroupWindowAt(g.host.m_hWnd, 50, 50), nullptr);
  EXPECT_EQ(GroupWindowAt(g.host.m_hWnd, 500, 400), nullptr);
}

}  // namespace
