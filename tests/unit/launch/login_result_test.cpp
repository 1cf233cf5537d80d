// Login payload processing: the log lines, the launch-argument text, what
// is started, and the JSON corpus swept through as payloads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

#include "launch/login_log.h"
#include "launch/login_result.h"
#include "corpora.h"
#include "launch_test_support.h"
#include "framework/core/text.h"

namespace {

struct Outcome {
  std::optional<std::string> launchArgs;  // narrow text handed to startGame
  int startCalls = 0;
  int hookClears = 0;
  bool hooksClearedAfterStart = false;
};

Outcome Process(const std::string& payloadUtf8) {
  Outcome outcome;
  ProcessLoginResultWith(
      CString(WidenText(payloadUtf8)),
      [&](const CString& args) {
        ++outcome.startCalls;
        outcome.launchArgs = NarrowText(args.str());
      },
      [&] {
        ++outcome.hookClears;
        outcome.hooksClearedAfterStart = outcome.startCalls == 1;
      });
  return outcome;
}

class LoginResultTest : public ::testing::Test {
 protected:
  void SetUp() override { LoginLog::ResetRunBudgetForTesting(); }
  TempDir m_dir;
  ScopedCurrentDirectory m_cwd{m_dir.Path()};
};

TEST_F(LoginResultTest, PayloadTable) {
  const std::string basic = R"({"uid":"1001","token":"tok","server_id":"7","other":"x","sign":"sig"})";
  const struct {
    const char* name;
    std::string payload;
    const char* args;  // nullptr: rejected, nothing started
    const char* authLine;
  } cases[] = {
      {"basic", basic, " ,id^1001,auth_key^tok&7&x&sig", "tok&7&x&sig"},
      {"members in another order", R"({"sign":"sig","other":"x","server_id":"7","token":"tok","uid":"1001"})",
       " ,id^1001,auth_key^tok&7&x&sig", "tok&7&x&sig"},
      {"extra members", R"({"a":[1,{"b":null}],"uid":"1001","token":"tok","server_id":"7","other":"x","sign":"sig","z":true})",
       " ,id^1001,auth_key^tok&7&x&sig", "tok&7&x&sig"},
      {"all values empty", R"({"uid":"","token":"","server_id":"","other":"","sign":""})", " ,id^,auth_key^&&&", "&&&"},
      {"separators and quotes verbatim",
       R"({"uid":"a b,c^d","token":"t&k","server_id":"\"7\"","other":"C:\\dir\\","sign":"$(touch x);`y`|z"})",
       " ,id^a b,c^d,auth_key^t&k&\"7\"&C:\\dir\\&$(touch x);`y`|z", "t&k&\"7\"&C:\\dir\\&$(touch x);`y`|z"},
      {"escaped non-ASCII", R"({"uid":"\u73a9\u5bb6","token":"\ud83d\ude00","server_id":"7","other":"é","sign":"s"})",
       " ,id^玩家,auth_key^😀&7&é&s", "😀&7&é&s"},
      {"integer members as decimal text", R"({"uid":1001,"token":"tok","server_id":-7,"other":18446744073709551615,"sign":0})",
       " ,id^1001,auth_key^tok&-7&18446744073709551615&0", "tok&-7&18446744073709551615&0"},
      {"comments allowed by the reader", "/* login */ {\"uid\":\"1\",\"token\":\"t\",\"server_id\":\"2\",\"other\":\"o\",\"sign\":\"s\"} // end",
       " ,id^1,auth_key^t&2&o&s", "t&2&o&s"},
      {"empty payload", "", nullptr, nullptr},
      {"malformed", R"({"uid":"1001","token":)", nullptr, nullptr},
      {"missing member", R"({"uid":"1001","token":"tok","server_id":"7","other":"x"})", nullptr, nullptr},
      {"real member", R"({"uid":1001.0,"token":"tok","server_id":"7","other":"x","sign":"sig"})", nullptr, nullptr},
      {"boolean member", R"({"uid":"1","token":true,"server_id":"7","other":"x","sign":"sig"})", nullptr, nullptr},
      {"null member", R"({"uid":"1","token":"t","server_id":null,"other":"x","sign":"sig"})", nullptr, nullptr},
      {"object member", R"({"uid":"1","token":"t","server_id":"7","other":{"x":1},"sign":"sig"})", nullptr, nullptr},
      {"array member", R"({"uid":"1","token":"t","server_id":"7","other":"x","sign":["s"]})", nullptr, nullptr},
      {"array root", R"(["uid","token","server_id","other","sign"])", nullptr, nullptr},
      {"string root", R"("uid")", nullptr, nullptr},
      {"number root", "42", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("log.txt");
    Outcome outcome = Process(c.payload);
    std::string expectedLog = c.payload + "\n";
    if (c.args) {
      expectedLog += std::string(c.authLine) + "\n";
      ASSERT_TRUE(outcome.launchArgs.has_value());
      EXPECT_EQ(*outcome.launchArgs, c.args);
      EXPECT_EQ(outcome.startCalls, 1);
      EXPECT_EQ(outcome.hookClears, 1);
      EXPECT_TRUE(outcome.hooksClearedAfterStart);
    } else {
      EXPECT_EQ(outcome.startCalls, 0);
      EXPECT_EQ(outcome.hookClears, 0);
    }
    EXPECT_EQ(ReadFileBytes("log.txt"), expectedLog);
  }
}

TEST_F(LoginResultTest, LogIsAppendedAcrossPayloads) {
  WriteFileBytes("log.txt", "earlier line\n");
  Process("not json");
  Process(R"({"uid":"1","token":"t","server_id":"2","other":"o","sign":"s"})");
  EXPECT_EQ(ReadFileBytes("log.txt"),
            "earlier line\nnot json\n{\"uid\":\"1\",\"token\":\"t\",\"server_id\":\"2\",\"other\":\"o\",\"sign\":\"s\"}\nt&2&o&s\n");
}

TEST_F(LoginResultTest, ALogThatCannotBeOpenedDoesNotStopTheLogin) {
  std::filesystem::create_directory("log.txt");
  Outcome outcome = Process(R"({"uid":"1","token":"t","server_id":"2","other":"o","sign":"s"})");
  ASSERT_TRUE(outcome.launchArgs.has_value());
  EXPECT_EQ(*outcome.launchArgs, " ,id^1,auth_key^t&2&o&s");
  EXPECT_EQ(outcome.hookClears, 1);
}

// The log holds one line per entry whatever the payload carries: CR and LF
// become the two characters \r and \n, everything else stays byte for byte.
TEST_F(LoginResultTest, LineBreaksAreEscapedInTheLog) {
  const struct {
    const char* name;
    std::string payload;
    std::string expectedLog;
    bool started;
  } cases[] = {
      {"forged line in a malformed payload", "x\nuid=1 token=forged\r\n", "x\\nuid=1 token=forged\\r\\n\n", false},
      {"line breaks as JSON whitespace",
       "{\"uid\":\"1\",\r\n\"token\":\"t\",\n\"server_id\":\"2\",\"other\":\"o\",\"sign\":\"s\"}",
       "{\"uid\":\"1\",\\r\\n\"token\":\"t\",\\n\"server_id\":\"2\",\"other\":\"o\",\"sign\":\"s\"}\nt&2&o&s\n", true},
      {"line breaks inside values",
       R"({"uid":"1","token":"t\nforged","server_id":"2","other":"o\r","sign":"s"})",
       R"({"uid":"1","token":"t\nforged","server_id":"2","other":"o\r","sign":"s"})" "\n"
       "t\\nforged&2&o\\r&s\n",
       true},
      {"backslashes and other controls unchanged", "a\\n\tb\x01\x7f", "a\\n\tb\x01\x7f\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("log.txt");
    Outcome outcome = Process(c.payload);
    EXPECT_EQ(ReadFileBytes("log.txt"), c.expectedLog);
    EXPECT_EQ(outcome.startCalls, c.started ? 1 : 0);
  }
}

// The log holds tokens: created private, never written through a link, and
// an existing log keeps the mode its owner gave it.
TEST_F(LoginResultTest, LogIsPrivateAndNotFollowedThroughALink) {
  const std::string login = R"({"uid":"1","token":"t","server_id":"2","other":"o","sign":"s"})";
  Process(login);
  EXPECT_EQ(FileMode("log.txt"), 0600u);

  std::filesystem::remove("log.txt");
  WriteFileBytes("log.txt", "kept\n", 0640);
  Process("x");
  EXPECT_EQ(FileMode("log.txt"), 0640u);
  EXPECT_EQ(ReadFileBytes("log.txt"), "kept\nx\n");

  std::filesystem::remove("log.txt");
  TempDir elsewhere;
  const std::string target = elsewhere / "victim";
  WriteFileBytes(target, "victim\n");
  std::filesystem::create_symlink(target, "log.txt");
  Outcome outcome = Process(login);
  EXPECT_EQ(ReadFileBytes(target), "victim\n");
  EXPECT_EQ(outcome.startCalls, 1);  // a log that cannot be opened does not stop the login

  // A FIFO without a reader would block the open: it is no log.
  std::filesystem::remove("log.txt");
  ASSERT_EQ(mkfifo("log.txt", 0600), 0);
  EXPECT_EQ(Process(login).startCalls, 1);
}

// A page that logs in again and again grows the log by a few MiB at the
// most in one run: entries past that are dropped whole, with one warning.
TEST_F(LoginResultTest, ARunAppendsABoundedLog) {
  const std::string entry(1 << 20, 'x');
  const int entries = static_cast<int>(kLoginLogRunBudgetBytes / entry.size()) + 3;
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < entries; ++i) LoginLog().AppendLine(entry + std::to_string(i));
  std::string err = ::testing::internal::GetCapturedStderr();
  const std::string log = ReadFileBytes("log.txt");
  EXPECT_LE(log.size(), kLoginLogRunBudgetBytes);
  EXPECT_GE(log.size(), kLoginLogRunBudgetBytes - (entry.size() + 8));
  // Whole entries only, in order, none after the first one dropped.
  std::istringstream lines(log);
  std::string line;
  int n = 0;
  for (; std::getline(lines, line); ++n) ASSERT_TRUE(line == entry + std::to_string(n)) << "line " << n;
  EXPECT_LT(n, entries);
  EXPECT_EQ(log.back(), '\n');
  size_t warnings = 0;
  for (size_t at = err.find("log.txt:"); at != std::string::npos; at = err.find("log.txt:", at + 1)) ++warnings;
  EXPECT_EQ(warnings, 1u) << err;
}

// Another user's log.txt in the folder gets none of the player's tokens.
TEST_F(LoginResultTest, AnotherUsersLogIsNotAppendedTo) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  WriteFileBytes("log.txt", "theirs\n", 0666);
  ASSERT_EQ(chown("log.txt", 65534, 65534), 0);
  EXPECT_EQ(Process(R"({"uid":"1","token":"t","server_id":"2","other":"o","sign":"s"})").startCalls, 1);
  EXPECT_EQ(ReadFileBytes("log.txt"), "theirs\n");
}

// Payloads are capped at 1 MiB of narrow text: a larger one is refused with
// one line on stderr, logs nothing and starts nothing.
TEST_F(LoginResultTest, OversizePayloadIsRefused) {
  const std::string head = R"({"uid":"1","token":"t","server_id":"2","sign":"s","other":")";
  const std::string tail = "\"}";
  auto login = [&](size_t bytes, const std::string& fill) {
    std::string payload = head;
    while (payload.size() + fill.size() + tail.size() <= bytes) payload += fill;
    while (payload.size() + tail.size() < bytes) payload += 'x';
    return payload + tail;
  };
  const size_t cap = kMaxLoginPayloadBytes;
  const struct {
    const char* name;
    std::string payload;
    bool refused;
  } cases[] = {
      {"exactly the cap", login(cap, "x"), false},
      {"one byte over", login(cap + 1, "x"), true},
      {"far over", std::string(3 * cap, 'x'), true},
      // Fewer characters than the cap, more bytes once narrowed.
      {"multi-byte text over", login(cap + 2, "玩"), true},
      {"multi-byte text at the cap", login(cap, "玩"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("log.txt");
    ::testing::internal::CaptureStderr();
    Outcome outcome = Process(c.payload);
    std::string err = ::testing::internal::GetCapturedStderr();
    if (c.refused) {
      EXPECT_FALSE(FileExists("log.txt"));
      EXPECT_EQ(outcome.startCalls, 0);
      EXPECT_EQ(outcome.hookClears, 0);
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_NE(err.find("login payload refused"), std::string::npos) << err;
    } else {
      EXPECT_EQ(ReadFileBytes("log.txt").compare(0, c.payload.size() + 1, c.payload + "\n"), 0);
      EXPECT_EQ(outcome.startCalls, 1);
      EXPECT_TRUE(err.empty()) << err;
    }
  }
}

// Every file of the JSON parsing corpus as a payload: none holds a login,
// so each adds exactly its payload line and starts nothing — and none may
// crash the processing (deep nesting, bad UTF-8, NUL bytes included).
TEST_F(LoginResultTest, JsonCorpusSweep) {
  SKIP_WITHOUT_CORPUS("json");
  namespace fs = std::filesystem;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(CorpusDir("json") + "/test_parsing")) {
    SCOPED_TRACE(entry.path().filename().string());
    std::string bytes = ReadFileBytes(entry.path().string());
    CString payload(WidenText(bytes));
    fs::remove("log.txt");
    int started = 0, cleared = 0;
    ProcessLoginResultWith(payload, [&](const CString&) { ++started; }, [&] { ++cleared; });
    EXPECT_EQ(started, 0);
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(ReadFileBytes("log.txt"), EscapeLineBreaks(NarrowText(payload.str())) + "\n");
    ++files;
  }
  EXPECT_GT(files, 300);
}

}  // namespace
