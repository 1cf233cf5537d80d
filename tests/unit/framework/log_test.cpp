// The log facility: each call reaches GLib's structured log at its level in
// its subsystem's domain, and debug lines are printed only for the domains
// G_MESSAGES_DEBUG names.
#include "framework/core/log.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// Holds the recorded fields as strings, so they outlive the writer call.
struct Entry {
  GLogLevelFlags level;
  std::string domain;
  std::string priority;
  std::string message;
};

// A negative field length marks a NUL-terminated value, otherwise exactly `length` bytes are
// taken; a missing key yields "(none)", so a failed check prints a readable value.
std::string Field(const GLogField* fields, gsize count, const char* key) {
  for (gsize i = 0; i < count; ++i)
    if (std::string(fields[i].key) == key)
      return fields[i].length < 0 ? static_cast<const char*>(fields[i].value)
                                  : std::string(static_cast<const char*>(fields[i].value), fields[i].length);
  return "(none)";
}

// GLib takes one writer per process: this one keeps what a test records and
// leaves everything else to the default writer.
std::vector<Entry>* g_recorded = nullptr;

GLogWriterOutput RecordOrWrite(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  // Without a test recording, output goes to the default writer, which is what the printing test
  // captures.
  if (!g_recorded) return g_log_writer_default(level, fields, count, data);
  g_recorded->push_back(
      {level, Field(fields, count, "GLIB_DOMAIN"), Field(fields, count, "PRIORITY"), Field(fields, count, "MESSAGE")});
  return G_LOG_WRITER_HANDLED;
}

class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    // The function-local static runs the lambda on the first SetUp only, so the writer is
    // installed once for the whole process.
    static const bool installed = [] {
      g_log_set_writer_func(&RecordOrWrite, nullptr, nullptr);
      return true;
    }();
    (void)installed;
    // Saves the variable for TearDown; an unset variable leaves the optional empty, and TearDown
    // then unsets it again.
    if (const char* value = g_getenv("G_MESSAGES_DEBUG")) m_saved = value;
  }
  void TearDown() override {
    // Clears the pointer, so the writer never touches a vector that lived in a finished test.
    g_recorded = nullptr;
    SetDebugDomains(m_saved ? m_saved->c_str() : nullptr);
  }

  static void SetDebugDomains(const char* domains) {
    if (domains)
      g_setenv("G_MESSAGES_DEBUG", domains, TRUE);
    else
      g_unsetenv("G_MESSAGES_DEBUG");
  }

  // What the default writer prints: warnings and messages on stderr, debug
  // lines on stdout unless the program sends them to stderr as well.
  template <typename Body>
  static std::string Printed(Body body) {
    // Both streams are captured and joined stderr first; the checks search the joined text, so
    // either stream may carry a line.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    body();
    std::string printed = testing::internal::GetCapturedStderr();
    return printed + testing::internal::GetCapturedStdout();
  }

 private:
  std::optional<std::string> m_saved;
};

using LogFunction = void (*)(LogDomain, const char*, ...);

TEST_F(LogTest, EachCallReachesItsDomainAtItsLevel) {
  // Debug output is enabled for all domains during this test; TearDown restores the saved setting.
  SetDebugDomains("all");
  std::vector<Entry> recorded;
  g_recorded = &recorded;
  const struct {
    LogFunction log;
    LogDomain domain;
    GLogLevelFlags level;
    const char* domainName;
    const char* priority;
  } cases[] = {
      {&LogWarning, LogDomain::kBrowser, G_LOG_LEVEL_WARNING, "quorin-browser", "4"},
      {&LogMessage, LogDomain::kLaunch, G_LOG_LEVEL_MESSAGE, "quorin-launch", "5"},
      {&LogDebug, LogDomain::kExtension, G_LOG_LEVEL_DEBUG, "quorin-extension", "7"},
      {&LogMessage, LogDomain::kFramework, G_LOG_LEVEL_MESSAGE, "quorin-framework", "5"},
      {&LogWarning, LogDomain::kApp, G_LOG_LEVEL_WARNING, "quorin-app", "4"},
  };
  // Every call uses the same format and arguments, so each message must read "the page got 42
  // bytes".
  for (const auto& c : cases) c.log(c.domain, "%s got %d bytes", "the page", 42);
  g_recorded = nullptr;

  // One entry per call, in call order, compared index by index with its case.
  ASSERT_EQ(recorded.size(), std::size(cases));
  for (size_t i = 0; i < recorded.size(); ++i) {
    SCOPED_TRACE(cases[i].domainName);
    EXPECT_EQ(recorded[i].level, cases[i].level);
    EXPECT_EQ(recorded[i].domain, cases[i].domainName);
    EXPECT_EQ(recorded[i].priority, cases[i].priority);
    EXPECT_EQ(recorded[i].message, "the page got 42 bytes");
  }
}

TEST_F(LogTest, DebugLinesArePrintedOnlyForTheDomainsAskedFor) {
  const struct {
    const char* debugDomains;  // G_MESSAGES_DEBUG; null: unset
    bool browserDebug;
    bool launchDebug;
  } cases[] = {
      {nullptr, false, false},
      {"quorin-browser", true, false},
      {"quorin-extension quorin-launch", false, true},
      {"quorin", false, false},
      {"all", true, true},
  };
  // Each case sets G_MESSAGES_DEBUG, then logs two debug lines and two lines of higher levels.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.debugDomains ? c.debugDomains : "(unset)");
    SetDebugDomains(c.debugDomains);
    const std::string printed = Printed([] {
      LogDebug(LogDomain::kBrowser, "browser detail %d", 1);
      LogDebug(LogDomain::kLaunch, "launch detail %d", 2);
      LogMessage(LogDomain::kLaunch, "launch event %d", 3);
      LogWarning(LogDomain::kBrowser, "browser trouble %d", 4);
    });
    // The "quorin" case shows that a domain name matches only whole: that prefix enables neither
    // domain.
    EXPECT_EQ(printed.find("quorin-browser-DEBUG") != std::string::npos, c.browserDebug) << printed;
    EXPECT_EQ(printed.find("browser detail 1") != std::string::npos, c.browserDebug) << printed;
    EXPECT_EQ(printed.find("launch detail 2") != std::string::npos, c.launchDebug) << printed;
    // Warnings and messages are printed whatever G_MESSAGES_DEBUG says.
    EXPECT_NE(printed.find("quorin-launch-Message"), std::string::npos) << printed;
    EXPECT_NE(printed.find("launch event 3"), std::string::npos) << printed;
    EXPECT_NE(printed.find("quorin-browser-WARNING"), std::string::npos) << printed;
    EXPECT_NE(printed.find("browser trouble 4"), std::string::npos) << printed;
  }
}

TEST_F(LogTest, AnErrorEndsTheProcessAfterItsLine) {
  // The regex requires the "quorin-framework-ERROR" prefix and the formatted message in the dying
  // process's output.
  EXPECT_DEATH(LogError(LogDomain::kFramework, "stuck after %d turns", 3), "quorin-framework-ERROR.*stuck after 3 turns");
}

}  // namespace
