// The sandbox decision: on unless turned off, a program is missing or the
// trial run of bwrap fails, each with its reason.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/web_sandbox.h"

namespace {

TEST(WebSandbox, DecisionTable) {
  const struct {
    const char* setting;  // QUORIN_WEB_SANDBOX, or null
    const char* missing;  // a program that is not installed, or null
    const char* trial;    // what the trial answers
    bool enabled;
    const char* why;      // part of the reason
    bool tried;
  } cases[] = {
      {nullptr, nullptr, "", true, "", true},
      {"1", nullptr, "", true, "", true},
      {"", nullptr, "", true, "", true},
      {"0", nullptr, "", false, "QUORIN_WEB_SANDBOX=0", false},
      {nullptr, "/usr/bin/bwrap", "", false, "/usr/bin/bwrap is not installed", false},
      {nullptr, "/usr/bin/xdg-dbus-proxy", "", false, "/usr/bin/xdg-dbus-proxy is not installed", false},
      {nullptr, nullptr, "bwrap: Creating new namespace failed: Operation not permitted\n",
       false, "cannot make the sandbox here: bwrap: Creating new namespace failed: Operation not permitted", true},
      {"1", nullptr, "bwrap: No permissions\nto mount proc\n", false, "bwrap: No permissions to mount proc", true},
  };
  for (const auto& c : cases) {
    bool tried = false;
    WebSandboxDecision d = DecideWebSandbox(
        [&](const char* name) { return std::strcmp(name, "QUORIN_WEB_SANDBOX") == 0 ? c.setting : nullptr; },
        [&](const char* path) { return !c.missing || std::strcmp(path, c.missing) != 0; },
        [&] {
          tried = true;
          return std::string(c.trial);
        });
    SCOPED_TRACE(std::string(c.setting ? c.setting : "(unset)") + " / " + (c.missing ? c.missing : "-") + " / " + c.trial);
    EXPECT_EQ(d.enabled, c.enabled);
    EXPECT_EQ(tried, c.tried);
    EXPECT_NE(d.why.find(c.why), std::string::npos) << d.why;
    EXPECT_EQ(d.why.find('\n'), std::string::npos) << d.why;
    if (c.enabled) {
      EXPECT_EQ(d.why, "");
    }
  }
}

}  // namespace
