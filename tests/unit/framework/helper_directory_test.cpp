// Which build directory a program may take helpers from: only one made by
// the build tree it lies in, never a copy installed elsewhere.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/system/helper_directory.h"
#include "test_files.h"

TEST(HelperDirectory, TheBuildTreeCountsOnlyForProgramsInsideIt) {
  TempDir root;
  const std::string tree = root / "build", helpers = root / "build/lib/quorin-login";
  // The directories are made first, since each case points at a real path; "build-other" starts
  // with the same letters as "build", so a comparison by string prefix alone would wrongly count
  // it as inside the tree.
  for (const char* dir : {"build", "build/lib", "build/lib/quorin-login", "build/src", "build-other", "usr"})
    ASSERT_EQ(::mkdir((root / dir).c_str(), 0755), 0) << dir;
  // "link" points at build/src, so the link case expects the executable directory to be resolved
  // before it is compared with the tree.
  ASSERT_EQ(::symlink((root / "build/src").c_str(), (root / "link").c_str()), 0);
  const struct {
    const char* what;
    std::string executableDir;
    std::string tree;
    bool usesBuildTree;
  } cases[] = {
      {"a program built in the tree", root / "build/src", tree, true},
      {"a program at the tree's top", tree, tree, true},
      {"reached through a link into the tree", root / "link", tree, true},
      {"installed elsewhere", root / "usr", tree, false},
      {"a sibling whose name starts alike", root / "build-other", tree, false},
      {"the tree gone", root / "build/src", root / "missing", false},
      {"no executable directory", "", tree, false},
  };
  // Each case expects the helpers path back when the build tree counts and an empty string
  // otherwise.
  for (const auto& c : cases)
    EXPECT_EQ(BuildHelperDirectoryFor(c.executableDir, c.tree, helpers), c.usesBuildTree ? helpers : "") << c.what;
}
