// What keeps owned top-levels over their owners when a window manager
// stacks them: given the manager's stacking of every window it manages,
// the order this program's windows should have and the restack requests
// that give it. Pure: the gtk backend reads the stacking and sends the
// requests.
#pragma once

#include <functional>
#include <vector>

#include "framework/core/wintypes.h"

struct Restack {
  HWND window;
  HWND sibling;
  bool above;  // directly above the sibling, else directly below it
};

struct StackRepair {
  std::vector<HWND> order;  // this program's windows, bottom first
  std::vector<Restack> restacks;
};

// stacking: the managed windows bottom first, null for other programs'
// windows. A window with its owned windows (and theirs) is one group: it
// belongs together, the owner lowest, each owned window above its owner,
// and the group stays where its highest member is, so a window the
// manager raised brings its whole group up with it.
StackRepair RepairStacking(const std::vector<HWND>& stacking, const std::function<HWND(HWND)>& ownerOf);
