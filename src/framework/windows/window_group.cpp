/*
 * Works out which top-levels share a native window by following owner links. A window joins the
 * host of its owner when its screen rectangle lies fully inside that host's rectangle, and this is
 * checked recursively up the owner chain. GroupOf collects a host's members from the top-level
 * stack, and GroupWindowAt searches them from the top down for pointer hit testing.
 */
#include "framework/windows/window_group.h"

#include "framework/windows/input.h"
#include "framework/windows/window.h"
#include "framework/windows/window_query.h"

namespace {

bool Within(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

HWND HostWithin(HWND topLevel, int depth) {
  HWND owner = OwnerOf(topLevel);
  if (!owner || !IsWindow(owner) || depth >= 64) return topLevel;
  HWND host = HostWithin(owner, depth + 1);
  RECT own, bounds;
  GetWindowRect(topLevel, &own);
  GetWindowRect(host, &bounds);
  // Compares against the host's rectangle, not the owner's. For example, an owned window at
  // (10,10)-(50,50) joins a host at (0,0)-(100,100), but if one edge passes the host's bound it
  // keeps its own native window.
  return Within(own, bounds) ? host : topLevel;
}

}  // namespace

HWND GroupHostOf(HWND topLevel) {
  // Owners form a chain without loops; the depth bound only guards it.
  return HostWithin(topLevel, 0);
}

std::vector<HWND> GroupOf(HWND host) {
  std::vector<HWND> group{host};
  for (HWND hwnd : TopLevelWindowsBottomUp())
    if (hwnd != host && GroupHostOf(hwnd) == host) group.push_back(hwnd);
  return group;
}

HWND GroupWindowAt(HWND host, int x, int y) {
  std::vector<HWND> group = GroupOf(host);
  for (auto it = group.rbegin(); it != group.rend(); ++it)
    if (TopLevelShown(*it) && TakesPointerAt(*it, x, y)) return *it;
  return nullptr;
}
