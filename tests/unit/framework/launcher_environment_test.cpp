// What a started program inherits: the user's environment, without the
// variables the shell set for itself.
#include "framework/system/launcher_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using Env = std::vector<std::string>;

// `current` holds "NAME=value" entries, `own` holds the names of the shell's variables, and
// `expected` is what must remain, in its original order.
struct Case {
  const char* what;
  Env current;
  std::set<std::string> own;
  Env expected;
};

TEST(LauncherEnvironment, LeavesOutTheShellsOwnVariables) {
  const Case cases[] = {
      {"nothing of the shell's: all pass", {"HOME=/home/p", "LANG=zh_CN.UTF-8"}, {}, {"HOME=/home/p", "LANG=zh_CN.UTF-8"}},
      {"the shell's work-arounds go, the user's variables stay",
       {"HOME=/home/p", "GDK_SCALE=1", "GDK_DPI_SCALE=1", "GDK_BACKEND=x11", "WEBKIT_DISABLE_DMABUF_RENDERER=1",
        "WEBKIT_DISABLE_COMPOSITING_MODE=1"},
       {"GDK_SCALE", "GDK_DPI_SCALE", "GDK_BACKEND", "WEBKIT_DISABLE_DMABUF_RENDERER"},
       {"HOME=/home/p", "WEBKIT_DISABLE_COMPOSITING_MODE=1"}},
      {"names are whole: a longer or shorter name is another variable", {"GDK=1", "GDK_SCALES=2", "GDK_SCALE=1"},
       {"GDK_SCALE"}, {"GDK=1", "GDK_SCALES=2"}},
      {"values holding '=' stay whole", {"OPTS=a=b=c"}, {"a"}, {"OPTS=a=b=c"}},
  };
  // Whole vectors are compared, so surviving entries must keep their input order.
  for (const Case& c : cases) EXPECT_EQ(FilterLauncherEnvironment(c.current, c.own), c.expected) << c.what;
}

bool Has(const Env& env, const std::string& entry) { return std::find(env.begin(), env.end(), entry) != env.end(); }

TEST(LauncherEnvironment, AVariableTheUserSetIsNeitherChangedNorLeftOut) {
  ::setenv("QUORIN_TEST_USERS", "mine", 1);
  ::unsetenv("QUORIN_TEST_SHELLS");
  // A name the user had already set keeps the user's value; only an unset name gets the shell's
  // value.
  SetShellOwnVariable("QUORIN_TEST_USERS", "shell's");
  SetShellOwnVariable("QUORIN_TEST_SHELLS", "shell's");
  EXPECT_STREQ(std::getenv("QUORIN_TEST_USERS"), "mine");
  EXPECT_STREQ(std::getenv("QUORIN_TEST_SHELLS"), "shell's");  // the shell itself sees it
  // Only the variable the shell itself set is left out; the user's variable passes, although its
  // name was also given to SetShellOwnVariable.
  Env env = LauncherEnvironment();
  EXPECT_TRUE(Has(env, "QUORIN_TEST_USERS=mine"));
  EXPECT_FALSE(Has(env, "QUORIN_TEST_SHELLS=shell's"));
  ::unsetenv("QUORIN_TEST_USERS");
  ::unsetenv("QUORIN_TEST_SHELLS");
}

}  // namespace
