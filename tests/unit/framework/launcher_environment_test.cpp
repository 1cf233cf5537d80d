// What a started program inherits: the user's environment, without the
// variables the shell set for itself.
#include "framework/launcher_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Env = std::vector<std::string>;

struct Case {
  const char* what;
  Env initial;  // as the user started the shell
  Env current;  // as the shell's environment is when it starts the program
  Env expected;
};

TEST(LauncherEnvironment, UndoesWhatTheShellSetForItself) {
  const Case cases[] = {
      {"untouched variables pass", {"HOME=/home/p", "LANG=zh_CN.UTF-8"}, {"HOME=/home/p", "LANG=zh_CN.UTF-8"},
       {"HOME=/home/p", "LANG=zh_CN.UTF-8"}},
      {"work-arounds the shell added are dropped",
       {"HOME=/home/p"},
       {"HOME=/home/p", "GDK_SCALE=1", "GDK_DPI_SCALE=1", "GDK_BACKEND=x11", "WEBKIT_DISABLE_DMABUF_RENDERER=1"},
       {"HOME=/home/p"}},
      {"a variable the user set keeps the user's value", {"GDK_SCALE=2", "WEBKIT_DISABLE_COMPOSITING_MODE=1"},
       {"GDK_SCALE=1", "WEBKIT_DISABLE_COMPOSITING_MODE=1", "GDK_DPI_SCALE=1"},
       {"GDK_SCALE=2", "WEBKIT_DISABLE_COMPOSITING_MODE=1"}},
      {"an empty value the user set is still the user's", {"GDK_BACKEND="}, {"GDK_BACKEND=x11"}, {"GDK_BACKEND="}},
      {"values holding '=' stay whole", {"OPTS=a=b=c"}, {"OPTS=a=b=c", "NEW=x=y"}, {"OPTS=a=b=c"}},
      {"a variable removed while the shell ran stays removed", {"DESKTOP_STARTUP_ID=abc", "PATH=/bin"},
       {"PATH=/bin"}, {"PATH=/bin"}},
      {"names are whole: a prefix is another variable", {"GDK=1"}, {"GDK=1", "GDK_SCALE=1"}, {"GDK=1"}},
      {"nothing read at start: the shell's additions still go", {}, {"GDK_SCALE=1"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterLauncherEnvironment(c.initial, c.current), c.expected) << c.what;
}

// This process's own start-up environment comes from /proc/self/environ:
// a variable set now is not the user's.
TEST(LauncherEnvironment, ThisProcessDropsWhatItSetItself) {
  ASSERT_EQ(std::getenv("QUORIN_TEST_SET_BY_SHELL"), nullptr);
  ::setenv("QUORIN_TEST_SET_BY_SHELL", "1", 1);
  Env env = LauncherEnvironment();
  ::unsetenv("QUORIN_TEST_SET_BY_SHELL");
  for (const std::string& entry : env) EXPECT_NE(entry.rfind("QUORIN_TEST_SET_BY_SHELL=", 0), 0u) << entry;
  EXPECT_FALSE(env.empty());
}

}  // namespace
