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
#include "test_files.h"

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

// A memo counts only for its own key, and one that the sandbox works is
// taken as it is read: only a page's process that ran puts it back, so a
// start that dies of the sandbox leaves nothing that would make the next
// one skip the trial. One that the sandbox fails (a sandboxed page's
// process died as it started) stays and keeps the sandbox off.
TEST(WebSandbox, AMemoCountsOnceForItsKeyOnly) {
  TempDir folder;
  const std::string dir = folder.Path();
  const std::string memo = dir + "/quorin-login/web-sandbox-trial";
  const std::string bwrapFails = "bwrap: Creating new namespace failed";
  const std::string died = "died as it started in the sandbox";
  const struct {
    const char* step;
    const char* written;  // the key written before the step, or null
    bool writtenWorks;
    std::string key;
    std::string trialAnswer;
    bool runsTrial;
    std::string answer;  // part of what the step answers
    bool memoAfter;
    mode_t modeSet = 0600;  // what the memo is given after it is written
  } steps[] = {
      {"nothing remembered", nullptr, true, "boot a\n", "", true, "", false},
      {"remembered", "boot a\n", true, "boot a\n", bwrapFails, false, "", false},
      {"taken by the last start", nullptr, true, "boot a\n", bwrapFails, true, bwrapFails, false},
      {"another boot", "boot a\n", true, "boot b\n", "", true, "", false},
      {"no key reads nothing", "boot a\n", true, "", "", true, "", true},
      // Another user could have written it: it decides nothing.
      {"writable by others", "boot a\n", true, "boot a\n", bwrapFails, true, bwrapFails, false, 0666},
      {"writable by the group", "boot a\n", true, "boot a\n", bwrapFails, true, bwrapFails, false, 0620},
      {"a failure others may write", "boot a\n", false, "boot a\n", "", true, "", false, 0666},
      {"failed here", "boot a\n", false, "boot a\n", "", false, died, true},
      {"failed, and a later start under the key", nullptr, false, "boot a\n", "", false, died, true},
      {"failed in another boot", nullptr, false, "boot b\n", "", true, "", false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    if (step.written) {
      WriteTrialMemo(memo, step.written, step.writtenWorks);
      EXPECT_EQ(ReadAll(memo).find(step.written) != std::string::npos, true);
      struct stat info;
      ASSERT_EQ(stat(memo.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0600u);
      ASSERT_EQ(chmod(memo.c_str(), step.modeSet), 0);
    }
    int runs = 0;
    std::string result = TrialOrMemo(memo, step.key, [&] {
      ++runs;
      return step.trialAnswer;
    });
    EXPECT_EQ(runs, step.runsTrial ? 1 : 0);
    if (step.answer.empty())
      EXPECT_EQ(result, "");
    else
      EXPECT_NE(result.find(step.answer), std::string::npos) << result;
    EXPECT_EQ(access(memo.c_str(), F_OK) == 0, step.memoAfter);
  }
  unlink(memo.c_str());
  // Where no memo can be written, the trial decides every time.
  const std::string blocked = dir + "/file";
  std::ofstream(blocked) << "x";
  WriteTrialMemo(blocked + "/memo", "boot a\n");
  int runs = 0;
  EXPECT_EQ(TrialOrMemo(blocked + "/memo", "boot a\n", [&] { return ++runs, std::string(); }), "");
  EXPECT_EQ(runs, 1);
}

}  // namespace
