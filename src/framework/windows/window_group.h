// Which top-level windows share one native window. A top-level with the
// windows it owns that lie within its bounds is one picture to the player:
// the backend shows them as one native window, so that no window manager
// can separate, restack or tile them. An owned window that does not fit
// inside its owner keeps a native window of its own.
#pragma once

#include <vector>

#include "framework/core/wintypes.h"

// The top-level whose native window shows topLevel: its owner's, when it
// lies within that one's bounds, else its own.
HWND GroupHostOf(HWND topLevel);
// The windows host's native window shows, bottom first: host, then the
// others in stacking order.
std::vector<HWND> GroupOf(HWND host);
// The topmost shown window of host's group that takes the pointer at the
// screen point (x, y), or null.
HWND GroupWindowAt(HWND host, int x, int y);
