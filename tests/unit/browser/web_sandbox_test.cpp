// The sandbox decision: on unless turned off, a program is missing or the
// trial run of bwrap fails, each with its reason.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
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

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A successful trial is remembered under its key (the boot, the bwrap) and
// not run again while the key holds; a failure is never remembered.
TEST(WebSandbox, ASuccessfulTrialIsRememberedForItsKeyOnly) {
  char dirTemplate[] = "/tmp/quorin-sandbox-memo-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  const std::string memo = dir + "/quorin-login/web-sandbox-trial";
  int runs = 0;
  std::string answer;
  auto trial = [&] {
    ++runs;
    return answer;
  };
  const struct {
    const char* step;
    std::string key;
    std::string trialAnswer;
    bool runsTrial;
    std::string memoAfter;  // "" when there is none
  } steps[] = {
      {"nothing remembered", "boot a\n", "", true, "boot a\n"},
      {"same boot", "boot a\n", "bwrap: would fail now", false, "boot a\n"},
      {"another boot", "boot b\n", "", true, "boot b\n"},
      {"a failure forgets", "boot c\n", "bwrap: Creating new namespace failed", true, ""},
      {"and is not remembered", "boot c\n", "bwrap: Creating new namespace failed", true, ""},
      {"no key remembers nothing", "", "", true, ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    runs = 0;
    answer = step.trialAnswer;
    std::string result = RememberedTrial(memo, step.key, trial);
    EXPECT_EQ(runs, step.runsTrial ? 1 : 0);
    EXPECT_EQ(result, step.runsTrial ? step.trialAnswer : "");
    EXPECT_EQ(ReadAll(memo), step.memoAfter);
    struct stat info;
    if (!step.memoAfter.empty()) {
      ASSERT_EQ(stat(memo.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
  }
  // Where the memo cannot be written, the trial still decides.
  const std::string blocked = dir + "/file";
  std::ofstream(blocked) << "x";
  answer = "";
  runs = 0;
  EXPECT_EQ(RememberedTrial(blocked + "/memo", "boot a\n", trial), "");
  EXPECT_EQ(RememberedTrial(blocked + "/memo", "boot a\n", trial), "");
  EXPECT_EQ(runs, 2);
  std::filesystem::remove_all(dir);
}

}  // namespace
