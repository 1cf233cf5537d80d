// Which of WebKit's fatal lines mean that a helper process died before it
// handed over its process id.
#include "browser/helper_start_watch.h"

#include <gtest/gtest.h>

namespace {

TEST(HelperStartWatch, ToldFromWebKitsWords) {
  const struct {
    const char* message;
    bool death;
  } cases[] = {
      {"readPIDFromPeer: Unexpected short read from PID socket. (This usually means the auxiliary process crashed "
       "immediately. Investigate that instead!)",
       true},
      {"readPIDFromPeer: Failed to read pid from PID socket: Connection reset by peer", true},
      {"readPIDFromPeer: No pid returned on PID socket", true},
      {"Failed to read pid from child process", true},
      {"Unable to spawn a new child process: Failed to execute child process", false},
      {"Sandbox paths cannot be changed after subprocesses were spawned.", false},
      {"", false},
      {nullptr, false},
  };
  for (const auto& c : cases) EXPECT_EQ(SaysHelperDiedAtStart(c.message), c.death) << (c.message ? c.message : "null");
}

}  // namespace
