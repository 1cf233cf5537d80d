// The Wayland display WebKit's sandbox can hand the page's process.
#include "browser/webkit_environment.h"

#include <gtest/gtest.h>

namespace {

// A display path lying directly in the runtime folder, with or without a trailing slash there,
// becomes its bare name. A bare name, a path in a subfolder, a path in a sibling whose name merely
// starts the same (10000 against 1000), the folder itself and any path when the runtime folder is
// empty all come back unchanged.
TEST(WaylandDisplayInRuntimeDirectory, AWholePathRightInTheRuntimeFolderBecomesItsName) {
  const struct {
    const char* display;
    const char* runtime;
    const char* named;
  } cases[] = {
      {"/run/user/1000/wayland-0", "/run/user/1000", "wayland-0"},
      {"/run/user/1000/wayland-0", "/run/user/1000/", "wayland-0"},
      {"wayland-1", "/run/user/1000", "wayland-1"},                        // a name already
      {"/tmp/elsewhere/wayland-0", "/run/user/1000", "/tmp/elsewhere/wayland-0"},  // not in it
      {"/run/user/1000/sub/wayland-0", "/run/user/1000", "/run/user/1000/sub/wayland-0"},
      {"/run/user/10000/wayland-0", "/run/user/1000", "/run/user/10000/wayland-0"},  // a sibling folder
      {"/run/user/1000/", "/run/user/1000", "/run/user/1000/"},
      {"/run/user/1000/wayland-0", "", "/run/user/1000/wayland-0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WaylandDisplayInRuntimeDirectory(c.display, c.runtime), c.named) << c.display << " in " << c.runtime;
}

}  // namespace
