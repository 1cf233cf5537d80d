#include "framework/windows/stack_repair.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Windows named by letters: M the main window, P the panel it owns, D a
// dialog the panel owns, U an unowned window of this program; x and y are
// other programs' windows.
HWND W(char name) { return name >= 'a' && name <= 'z' ? nullptr : reinterpret_cast<HWND>(static_cast<uintptr_t>(name)); }

std::vector<HWND> List(const std::string& names) {
  std::vector<HWND> out;
  for (char c : names) out.push_back(W(c));
  return out;
}

std::string Names(const std::vector<HWND>& windows) {
  std::string out;
  for (HWND w : windows) out += static_cast<char>(reinterpret_cast<uintptr_t>(w));
  return out;
}

std::string Requests(const std::vector<Restack>& restacks) {
  std::string out;
  for (const Restack& r : restacks) {
    if (!out.empty()) out += ",";
    out += Names({r.window}) + (r.above ? ">" : "<") + Names({r.sibling});
  }
  return out;
}

HWND OwnerOf(HWND w) {
  static const std::map<HWND, HWND> owners{{W('P'), W('M')}, {W('D'), W('P')}};
  auto it = owners.find(w);
  return it == owners.end() ? nullptr : it->second;
}

TEST(StackRepair, OwnedWindowsGoBackOverTheirOwnersWhereTheGroupsHighestWindowIs) {
  struct Case {
    const char* stacking;  // bottom first
    const char* order;     // the model's order afterwards
    const char* requests;  // "P>M": P directly above M, "M<P": M directly below P
  } const cases[] = {
      {"xMPy", "MP", ""},                 // as it should be
      {"", "", ""},                       // nothing managed
      {"PM", "MP", "P>M"},                // the manager raised the main window over its panel
      {"xPyM", "MP", "P>M"},              // ... from under another window: the panel comes up with it
      {"MxP", "MP", "M<P"},               // the panel raised alone: the main window comes up under it
      {"PDxM", "MPD", "D>M,P<D"},         // three levels
      {"MPxD", "MPD", "P<D,M<P"},         // the dialog raised alone
      {"PUM", "UMP", "P>M"},              // an unrelated window of ours stays where it is
      {"xD", "D", ""},                    // an owned window whose owner is not on the screen
      {"MxDP", "MPD", "D>P,M<P"},         // a dialog under its owner goes over it
  };
  for (const Case& c : cases) {
    StackRepair repair = RepairStacking(List(c.stacking), OwnerOf);
    EXPECT_EQ(Names(repair.order), c.order) << c.stacking;
    EXPECT_EQ(Requests(repair.restacks), c.requests) << c.stacking;
  }
}

}  // namespace
