#include "framework/windows/stack_repair.h"

#include <algorithm>
#include <map>

namespace {

// The group's windows bottom first: the owner, then each owned window
// followed by its own owned windows, siblings in their present order.
void AppendGroup(HWND top, const std::vector<HWND>& ours, const std::function<HWND(HWND)>& ownerOf,
                 std::vector<HWND>* out) {
  out->push_back(top);
  for (HWND w : ours)
    if (w != top && ownerOf(w) == top) AppendGroup(w, ours, ownerOf, out);
}

void MoveNextTo(std::vector<HWND>* list, HWND window, HWND sibling, bool above) {
  list->erase(std::find(list->begin(), list->end(), window));
  auto at = std::find(list->begin(), list->end(), sibling);
  list->insert(above ? at + 1 : at, window);
}

}  // namespace

StackRepair RepairStacking(const std::vector<HWND>& stacking, const std::function<HWND(HWND)>& ownerOf) {
  std::vector<HWND> ours;
  for (HWND w : stacking)
    if (w) ours.push_back(w);
  auto listed = [&ours](HWND w) { return w && std::find(ours.begin(), ours.end(), w) != ours.end(); };
  // An owned window whose owner is not on the screen stands alone.
  auto rootOf = [&](HWND w) {
    for (int depth = 0; depth < 64 && listed(ownerOf(w)); ++depth) w = ownerOf(w);
    return w;
  };
  std::map<HWND, HWND> highest;  // group root -> its highest window
  for (HWND w : ours) highest[rootOf(w)] = w;

  StackRepair repair;
  std::vector<HWND> simulated = stacking;
  for (const auto& entry : highest) {
    std::vector<HWND> group;
    AppendGroup(entry.first, ours, ownerOf, &group);
    // The group's top goes over the highest window, then each window
    // directly below the one after it; what is already in place stays.
    for (size_t i = group.size(); i-- > 0;) {
      HWND w = group[i];
      HWND sibling = i + 1 < group.size() ? group[i + 1] : entry.second;
      bool above = i + 1 == group.size();
      if (w == sibling) continue;
      auto wAt = std::find(simulated.begin(), simulated.end(), w);
      auto sAt = std::find(simulated.begin(), simulated.end(), sibling);
      bool inPlace = above ? wAt == sAt + 1 : wAt + 1 == sAt;
      if (inPlace) continue;
      repair.restacks.push_back(Restack{w, sibling, above});
      MoveNextTo(&simulated, w, sibling, above);
    }
  }
  for (HWND w : simulated)
    if (w) repair.order.push_back(w);
  return repair;
}
