// One shell per display: the first start holds the lock and answers later
// starts; a lock or socket left by an ended shell never blocks.
#include <gtest/gtest.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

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

TEST(SingleInstanceKey, DisplayNames) {
  const struct {
    const char* display;
    const char* key;
  } cases[] = {
      {":0", "0"}, {":0.0", "0"}, {":12.1", "12"}, {"localhost:1.0", "localhost_1"},
      {"/tmp/.X11-unix/X3:3", "_tmp_.X11-unix_X3_3"}, {"", "default"},
  };
  for (const auto& c : cases) EXPECT_EQ(SingleInstance::DisplayKey(c.display), c.key) << c.display;
}

}  // namespace
