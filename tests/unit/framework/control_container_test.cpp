// The control-site manager handed to the framework: the framework keeps
// it, and deletes it only when another one takes its place.
#include <gtest/gtest.h>

#include "framework/automation/occ.h"

namespace {

class CountedManager final : public COccManager {
 public:
  explicit CountedManager(int* live) : m_live(live) { ++*m_live; }
  ~CountedManager() override { --*m_live; }

 private:
  int* m_live;
};

TEST(ControlContainer, KeepsTheInstalledManagerUntilAnotherTakesItsPlace) {
  int live = 0;
  auto* first = new CountedManager(&live);
  AfxEnableControlContainer(first);
  AfxEnableControlContainer(first);  // installing it again changes nothing
  EXPECT_EQ(AfxGetOccManager(), first);
  EXPECT_EQ(live, 1);

  auto* second = new CountedManager(&live);
  AfxEnableControlContainer(second);
  EXPECT_EQ(AfxGetOccManager(), second);
  EXPECT_EQ(live, 1) << "the replaced manager is deleted";

  AfxEnableControlContainer(nullptr);
  EXPECT_EQ(live, 0);
  COccManager* standard = AfxGetOccManager();
  EXPECT_NE(standard, nullptr);
  EXPECT_EQ(AfxGetOccManager(), standard);
}

}  // namespace
