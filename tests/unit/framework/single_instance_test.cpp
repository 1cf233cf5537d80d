// One shell per display: the first start holds the lock and answers later
// starts; a lock or socket left by an ended shell never blocks.
#include <gtest/gtest.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

#include "framework/system/single_instance.h"
#include "test_files.h"

namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { m_dir = m_folder.Path(); }

  // Asks from another thread while this one runs the main loop, as the
  // running shell's modal loop does.
  bool AskWhileServing(SingleInstance& asker) {
    auto answer = std::async(std::launch::async, [&] { return asker.AskRunningToShow(5000); });
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
      g_main_context_iteration(nullptr, FALSE);
    return answer.get();
  }

  TempDir m_folder;
  std::string m_dir;
};

TEST_F(SingleInstanceTest, ALaterStartAsksTheFirstToComeForward) {
  int shown = 0;
  SingleInstance first(m_dir, "0");
  ASSERT_TRUE(first.ClaimFirst([&] { ++shown; }));

  SingleInstance second(m_dir, "0");
  EXPECT_FALSE(second.ClaimFirst([] { FAIL() << "a later start serves nobody"; }));
  EXPECT_TRUE(AskWhileServing(second));
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(AskWhileServing(second));
  EXPECT_EQ(shown, 2);

  // Another display is another session.
  SingleInstance elsewhere(m_dir, "1");
  EXPECT_TRUE(elsewhere.ClaimFirst([] {}));
}

// Connections that never say anything hold up nobody: each waits on its own
// watch, so a later start is answered while they are still open (read one
// after another for up to a second each, five would take five).
TEST_F(SingleInstanceTest, SilentConnectionsDoNotHoldUpALaterStart) {
  int shown = 0;
  SingleInstance first(m_dir, "0");
  ASSERT_TRUE(first.ClaimFirst([&] { ++shown; }));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = m_dir + "/quorin-login-0.sock";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  std::vector<int> silent;
  for (int i = 0; i < 5; ++i) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    silent.push_back(fd);
  }
  SingleInstance second(m_dir, "0");
  auto answer = std::async(std::launch::async, [&] { return second.AskRunningToShow(3000); });
  while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    g_main_context_iteration(nullptr, FALSE);
  EXPECT_TRUE(answer.get());
  EXPECT_EQ(shown, 1);
  for (int fd : silent) close(fd);
}

TEST_F(SingleInstanceTest, TheLockGoesWithTheShellAndLeftoversDoNotBlock) {
  {
    SingleInstance first(m_dir, "0");
    ASSERT_TRUE(first.ClaimFirst([] {}));
  }
  // A killed shell leaves its lock file and socket file behind.
  std::ofstream(m_dir + "/quorin-login-0.sock") << "stale";
  int shown = 0;
  SingleInstance next(m_dir, "0");
  ASSERT_TRUE(next.ClaimFirst([&] { ++shown; }));
  SingleInstance later(m_dir, "0");
  ASSERT_FALSE(later.ClaimFirst([] {}));
  EXPECT_TRUE(AskWhileServing(later));
  EXPECT_EQ(shown, 1);
}

TEST_F(SingleInstanceTest, AnUnansweredAskGivesUpAndAStrangerIsIgnored) {
  int shown = 0;
  SingleInstance first(m_dir, "0");
  ASSERT_TRUE(first.ClaimFirst([&] { ++shown; }));
  SingleInstance second(m_dir, "0");
  // Nobody runs the first one's loop: the ask times out.
  EXPECT_FALSE(second.AskRunningToShow(200));

  // A peer that sends something else gets no answer and shows nothing.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = m_dir + "/quorin-login-0.sock";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(write(fd, "quit\n", 5), 5);
  for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
  close(fd);
  // The ask that timed out is still served once the loop runs; the
  // stranger's line is not.
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(AskWhileServing(second));
  EXPECT_EQ(shown, 2);
}

// A later start hands over the activation token its desktop gave it, so
// that the running shell may come forward where focus stealing is
// prevented; a token that could smuggle more than a word is left out.
TEST_F(SingleInstanceTest, ALaterStartHandsOverItsActivationToken) {
  int shown = 0;
  SingleInstance first(m_dir, "wayland-0");
  ASSERT_TRUE(first.ClaimFirst([&] { ++shown; }));
  SingleInstance second(m_dir, "wayland-0");
  ASSERT_FALSE(second.ClaimFirst([] {}));
  const struct {
    std::string sent, received;
  } cases[] = {
      {"sway/1f2e-3d4c_TIME42", "sway/1f2e-3d4c_TIME42"},
      {"", ""},
      {"two words", ""},
      {"line\nbreak", ""},
      {std::string(300, 'x'), ""},
  };
  for (const auto& c : cases) {
    auto answer = std::async(std::launch::async, [&] { return second.AskRunningToShow(5000, c.sent); });
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
      g_main_context_iteration(nullptr, FALSE);
    EXPECT_TRUE(answer.get()) << c.sent;
    EXPECT_EQ(first.ActivationToken(), c.received) << c.sent;
  }
  EXPECT_EQ(shown, 5);
}

TEST(SingleInstanceKey, DisplayNames) {
  const struct {
    const char* display;
    const char* key;
  } cases[] = {
      {":0", "0"}, {":0.0", "0"}, {":12.1", "12"}, {"localhost:1.0", "localhost_1"},
      {"/tmp/.X11-unix/X3:3", "_tmp_.X11-unix_X3_3"}, {"", "default"},
      // Wayland displays, by name or by path.
      {"wayland-0", "wayland-0"}, {"/run/user/1000/wayland-1", "_run_user_1000_wayland-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(SingleInstance::DisplayKey(c.display), c.key) << c.display;
}

}  // namespace

// The runtime directory holds the lock and the socket only when it is this
// user's alone: in a folder others can write, another user's listener could
// answer for the running shell.
TEST(SingleInstanceDirectory, TheRuntimeDirectoryOnlyWhenItIsPrivate) {
  TempDir root;
  const struct {
    const char* name;
    mode_t mode;
    bool link;
    bool used;
  } cases[] = {
      {"private", 0700, false, true},
      {"shared-sticky", 01777, false, false},
      {"readable-by-others", 0755, false, false},
      {"link-to-private", 0700, true, false},
  };
  for (const auto& c : cases) {
    std::string dir = root / c.name;
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(chmod(dir.c_str(), c.mode), 0);
    if (c.link) {
      ASSERT_EQ(symlink(dir.c_str(), (dir + "-link").c_str()), 0);
      dir += "-link";
    }
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", dir.c_str());
    const std::string chosen = SingleInstance::DefaultDirectory();
    EXPECT_EQ(chosen == dir, c.used) << c.name;
    EXPECT_FALSE(chosen.empty()) << c.name << ": the folder under /tmp stands in";
  }
  ScopedEnvironment relative("XDG_RUNTIME_DIR", "run/user");
  EXPECT_NE(SingleInstance::DefaultDirectory(), "run/user");
}
