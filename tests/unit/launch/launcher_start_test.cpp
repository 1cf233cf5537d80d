// Starting the launcher for real: the test launcher records the argv, the
// command line, working directory, session and descriptors it was started
// with. No value on the command line may run anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <future>
#include <sstream>
#include <thread>
#include <utility>

#include "framework/headless/headless_backend.h"
#include "framework/system/helper_directory.h"
#include "launch/download_watch.h"
#include "launch/launcher.h"
#include "launch/launcher_pin.h"
#include "headless_test.h"
#include "launch_test_support.h"
#include "loopback_http_server.h"
#include "framework/system/process.h"
#include "framework/core/runtime.h"
#include "framework/core/text.h"
#include "framework/system/wine_start.h"

namespace {

namespace fs = std::filesystem;

const std::wstring kFailureText = L"启动游戏失败，请重新启动！";
const std::wstring kFailureCaption = L"【启动失败】";

std::vector<std::string> Strings(const Json::Value& array) {
  std::vector<std::string> out;
  for (const Json::Value& v : array) out.push_back(v.asString());
  return out;
}

class LauncherStartTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    fs::create_directory(m_appDir);
    m_settings.appDirectory = m_appDir;
    m_settings.limits = LoopbackHttpLimits();
    m_settings.firstRetryPauseMs = kQuickRetryPauseMs;
  }
  std::string LauncherPath() const { return m_appDir + "/tavrek_launch.exe"; }
  void InstallTestLauncher() { fs::copy_file(TestLauncherProgram(), LauncherPath(), fs::copy_options::overwrite_existing); }

  // Runs the start and answers the launcher's record (null if it never ran).
  Json::Value Start(const std::string& args) {
    fs::remove(m_record);
    StartGameWith(args, m_settings);
    return QuitPending() ? WaitForLauncherRecord(m_record) : Json::Value();
  }

  TempDir m_root;
  TempDir m_work;
  ScopedCurrentDirectory m_cwd{m_work.Path()};
  std::string m_appDir = m_root / "game dir";  // a space in the launcher's path
  std::string m_record = m_work / "record.json";
  ScopedEnvironment m_recordVariable{"QUORIN_TEST_LAUNCHER_RECORD", m_record.c_str()};
  LaunchSettings m_settings;
};

TEST_F(LauncherStartTest, ArgvTable) {
  InstallTestLauncher();
  LoopbackHttpServer server;  // must not be asked: the launcher is there
  m_settings.downloadUrl = server.Url(kLauncherObjectPath);
  const std::string path = LauncherPath();
  const struct {
    const char* name;
    std::string args;
    std::vector<std::string> argv;  // the whole argv the launcher sees
  } cases[] = {
      {"login text", " ,id^1001,auth_key^tok&7&x&sig", {path, ",id^1001,auth_key^tok&7&x&sig"}},
      {"no text", "", {path}},
      {"spaces split", " ,id^a b,auth_key^t&1&o&s", {path, ",id^a", "b,auth_key^t&1&o&s"}},
      {"quotes group", " ,id^\"a b\",auth_key^t", {path, ",id^a b,auth_key^t"}},
      {"backslashes", " ,id^C:\\dir\\,auth_key^\\\"x\\\\\" y", {path, ",id^C:\\dir\\,auth_key^\"x\\ y"}},
      {"shell syntax stays text",
       " $(touch pwned1) ; touch pwned2 && touch pwned3 | tee pwned4 `touch pwned5` > pwned6",
       {path, "$(touch", "pwned1)", ";", "touch", "pwned2", "&&", "touch", "pwned3", "|", "tee", "pwned4", "`touch",
        "pwned5`", ">", "pwned6"}},
      {"cmd syntax stays text", " a^b&c,d %PATH% !x! <in", {path, "a^b&c,d", "%PATH%", "!x!", "<in"}},
      {"text joined to the quoted path", "joined text", {path + "joined", "text"}},
      {"non-ASCII", " 玩家 😀", {path, "玩家", "😀"}},
      {"unterminated quote", " \"open quote", {path, "open quote"}},
      {"empty quoted argument", " \"\" x", {path, "", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json::Value record = Start(c.args);
    ASSERT_TRUE(record.isObject()) << "the launcher did not run";
    EXPECT_EQ(Strings(record["argv"]), c.argv);
    EXPECT_EQ(record["exe"].asString(), path);
    EXPECT_EQ(record["command_line"].asString(), "\"" + path + "\"" + c.args);
    EXPECT_EQ(record["cwd"].asString(), fs::canonical(m_work.Path()).string());
    EXPECT_EQ(record["sid"].asInt(), record["pid"].asInt());  // a session of its own
    EXPECT_EQ(QuitExitCode(), 16);
    EXPECT_TRUE(backend->MessageBoxes().empty());
    ClearQuitRequest();
    // Once it has ended the launcher is collected: no zombie stays behind.
    const std::string proc = "/proc/" + std::to_string(record["pid"].asInt());
    for (int i = 0; i < 500 && fs::exists(proc); ++i) usleep(10000);
    EXPECT_FALSE(fs::exists(proc)) << "the ended launcher is still listed";
  }
  EXPECT_TRUE(server.Requests().empty());
  for (const std::string& dir : {m_work.Path(), m_appDir})
    for (const std::string& name : DirectoryEntries(dir)) EXPECT_EQ(name.find("pwned"), std::string::npos) << name;
}

TEST_F(LauncherStartTest, LauncherInheritsOnlyStandardDescriptors) {
  InstallTestLauncher();
  int leaked = open(m_record.c_str(), O_WRONLY | O_CREAT, 0644);  // no close-on-exec
  ASSERT_GE(leaked, 3);
  Json::Value record = Start(" ,id^1");
  close(leaked);
  ASSERT_TRUE(record.isObject());
  for (const Json::Value& fd : record["fds"]) EXPECT_LE(fd.asInt(), 2);
}

// The launcher starts at the shell's priority; the shell, which only quits
// from then on, drops to the lowest, every thread of it.
TEST_F(LauncherStartTest, TheLauncherKeepsThePriorityTheShellGivesUp) {
  InstallTestLauncher();
  std::promise<pid_t> threadId;
  std::promise<void> done;
  std::thread other([&] {
    threadId.set_value(static_cast<pid_t>(syscall(SYS_gettid)));
    done.get_future().wait();
  });
  const pid_t otherId = threadId.get_future().get();
  errno = 0;
  const int before = getpriority(PRIO_PROCESS, 0);
  ASSERT_EQ(errno, 0);

  Json::Value record = Start(" ,id^1");
  const int shellAfter = getpriority(PRIO_PROCESS, 0);
  const int otherAfter = getpriority(PRIO_PROCESS, static_cast<id_t>(otherId));
  done.set_value();
  other.join();
  ASSERT_TRUE(record.isObject());
  EXPECT_EQ(record["nice"].asInt(), before);
  EXPECT_EQ(shellAfter, 19);
  EXPECT_EQ(otherAfter, 19);
}

TEST_F(LauncherStartTest, MissingLauncherIsFetchedThenStarted) {
  ScriptedReply launcher;
  launcher.body = ReadFileBytes(TestLauncherProgram());
  LoopbackHttpServer server({{kLauncherObjectPath, launcher}});
  m_settings.downloadUrl = server.Url(kLauncherObjectPath);

  Json::Value record = Start(" ,id^7,auth_key^t&1&o&s");
  ASSERT_TRUE(record.isObject());
  EXPECT_EQ(Strings(record["argv"]), (std::vector<std::string>{LauncherPath(), ",id^7,auth_key^t&1&o&s"}));
  EXPECT_EQ(FileMode(LauncherPath()), 0755u);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(QuitExitCode(), 16);
  EXPECT_TRUE(backend->MessageBoxes().empty());
}

// The page logs in again while the launcher is still downloading (the
// download's loop runs the page meanwhile): that call returns at once, and
// there is one download and one start, with the first login's text.
TEST_F(LauncherStartTest, SecondLoginWhileDownloadingStartsNoSecondDownload) {
  const std::string launcher = ReadFileBytes(TestLauncherProgram());
  std::atomic<int> transfers{0};
  std::atomic<bool> secondLoginMade{false};
  m_settings.transfer = [&](const std::string&, const HttpLimits&, HttpResponseSink& sink, const HttpRequestOptions&) {
    if (transfers++ == 0)  // the first download waits for the second login
      while (!secondLoginMade && sink.KeepGoing()) usleep(5000);
    HttpResult result;
    result.status = 200;
    result.contentLength = static_cast<long long>(launcher.size());
    const bool taken = sink.Begin(200, result.contentLength, HttpRangeHeaders{}) &&
                       sink.Body(launcher.data(), launcher.size());
    result.outcome = taken ? HttpOutcome::complete : HttpOutcome::stoppedBySink;
    return result;
  };
  struct SecondLogin : DownloadView {
    std::function<void()> login;
    void BeginDownload() override {}
    void ShowDownload(const DownloadDisplay&) override {
      if (auto once = std::exchange(login, nullptr)) once();
    }
    void EndDownload() override {}
  } view;
  view.login = [&] {
    StartGameWith(" ,id^2", m_settings);
    secondLoginMade = true;
  };
  DownloadView* previous = CurrentDownloadView();
  SetDownloadView(&view);
  Json::Value record = Start(" ,id^1");
  SetDownloadView(previous);
  EXPECT_EQ(transfers, 1);
  ASSERT_TRUE(record.isObject()) << "the launcher was not started";
  EXPECT_EQ(Strings(record["argv"]), (std::vector<std::string>{LauncherPath(), ",id^1"}));
  EXPECT_EQ(QuitExitCode(), 16);
}

// With a pin, a launcher already there is run only when it matches; one
// that does not, or what is not a regular file, is fetched again (and the
// fetched one must match too).
TEST_F(LauncherStartTest, PresentLauncherWithTheWrongSumIsFetchedAgain) {
  ScriptedReply launcher;
  launcher.body = ReadFileBytes(TestLauncherProgram());
  LoopbackHttpServer server({{kLauncherObjectPath, launcher}});
  m_settings.downloadUrl = server.Url(kLauncherObjectPath);
  m_settings.pin = FileSha256(TestLauncherProgram());

  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"a tampered script", [](const std::string& p) { WriteFileBytes(p, "#!/bin/sh\necho tampered\n", 0755); }},
      // Reading a FIFO for its sum would wait for a writer that never comes.
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0755), 0); }},
  };
  size_t fetches = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(LauncherPath());
    c.make(LauncherPath());
    Json::Value record = Start(" ,id^3");
    ASSERT_TRUE(record.isObject());
    EXPECT_EQ(server.Requests().size(), ++fetches);
    EXPECT_TRUE(ReadFileBytes(LauncherPath()) == launcher.body);
    ClearQuitRequest();
  }
  Json::Value record = Start(" ,id^4");  // now it matches: run without a fetch
  ASSERT_TRUE(record.isObject());
  EXPECT_EQ(server.Requests().size(), fetches);
}

TEST_F(LauncherStartTest, FailedDownloadStartsNothingAndDoesNotQuit) {
  ScriptedReply missing;
  missing.status = 404;
  LoopbackHttpServer server({{kLauncherObjectPath, missing}});
  const std::string urls[] = {server.Url(kLauncherObjectPath),
                              "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + kLauncherObjectPath};
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    m_settings.downloadUrl = url;
    StartGameWith(" ,id^1", m_settings);
    EXPECT_FALSE(QuitPending());
    EXPECT_TRUE(DirectoryEntries(m_appDir).empty());
    EXPECT_TRUE(backend->MessageBoxes().empty());
  }
}

// What lies at the launcher path cannot be started: the failure box comes
// first (the quit request is not pending yet, so it waits for the player),
// then the quit request all the same. A script without "#!" must not be
// handed to a shell.
TEST_F(LauncherStartTest, FailedStartShowsTheBoxThenQuits) {
  bool quitPendingAtBox = true;
  backend->SetMessageBoxAnswer([&](const HeadlessBackend::MessageBoxRecord&) {
    quitPendingAtBox = QuitPending();
    return IDOK;
  });
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"not executable", [](const std::string& p) { WriteFileBytes(p, "#!/bin/sh\ntouch pwned\n", 0644); }},
      {"no known format", [](const std::string& p) { WriteFileBytes(p, "touch pwned\n", 0755); }},
      {"a directory", [](const std::string& p) { fs::create_directory(p); }},
      // Opening a FIFO for reading would wait for a writer that never comes.
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0755), 0); }},
      {"a link to a FIFO",
       [this](const std::string& p) {
         ASSERT_EQ(mkfifo((m_root / "fifo").c_str(), 0755), 0);
         fs::create_symlink(m_root / "fifo", p);
       }},
      {"a character device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(LauncherPath());
    c.make(LauncherPath());
    backend->ClearMessageBoxes();
    quitPendingAtBox = true;
    StartGameWith(" ,id^1", m_settings);
    ASSERT_EQ(backend->MessageBoxes().size(), 1u);
    EXPECT_EQ(backend->MessageBoxes()[0].text, kFailureText);
    EXPECT_EQ(backend->MessageBoxes()[0].caption, kFailureCaption);
    EXPECT_EQ(backend->MessageBoxes()[0].owner, nullptr);
    EXPECT_FALSE(quitPendingAtBox);
    EXPECT_TRUE(QuitPending());
    EXPECT_EQ(QuitExitCode(), 16);
    EXPECT_FALSE(FileExists(m_work / "pwned"));
    ClearQuitRequest();
  }
}

// The program executed is the launcher path itself. A quote in the
// directory name makes the command line's text name another program
// ("/root/evil"); that one must not run, while the command line and the
// argv split from it stay what they are.
TEST_F(LauncherStartTest, QuoteInTheDirectoryCannotPickAnotherProgram) {
  WriteFileBytes(m_root / "evil", "#!/bin/sh\ntouch \"$QUORIN_TEST_LAUNCHER_RECORD.pwned\"\n", 0755);
  m_appDir = m_root / "evil\" y";
  m_settings.appDirectory = m_appDir;
  fs::create_directory(m_appDir);
  InstallTestLauncher();

  Json::Value record = Start(" ,id^1");
  ASSERT_TRUE(record.isObject()) << "the launcher did not run";
  EXPECT_EQ(record["exe"].asString(), LauncherPath());
  const std::string line = "\"" + LauncherPath() + "\" ,id^1";
  EXPECT_EQ(record["command_line"].asString(), line);
  EXPECT_EQ(Strings(record["argv"]), SplitCommandLine(line, LauncherPath()));
  EXPECT_EQ(Strings(record["argv"])[0], m_root / "evil");
  EXPECT_FALSE(FileExists(m_record + ".pwned"));
  EXPECT_TRUE(backend->MessageBoxes().empty());
}

// A directory name that is not UTF-8 (a legacy-encoded folder): the
// launcher is fetched into it and started from it, byte for byte.
TEST_F(LauncherStartTest, DirectoryNameThatIsNotUtf8) {
  m_appDir = m_root / "\xd3\xce\xcf\xb7 \xff";
  m_settings.appDirectory = m_appDir;
  fs::create_directory(m_appDir);
  ScriptedReply launcher;
  launcher.body = ReadFileBytes(TestLauncherProgram());
  LoopbackHttpServer server({{kLauncherObjectPath, launcher}});
  m_settings.downloadUrl = server.Url(kLauncherObjectPath);

  Json::Value record = Start(" ,id^1");
  ASSERT_TRUE(record.isObject()) << "the launcher did not run";
  EXPECT_EQ(record["exe"].asString(), LauncherPath());
  EXPECT_EQ(Strings(record["argv"]), (std::vector<std::string>{LauncherPath(), ",id^1"}));
  EXPECT_EQ(DirectoryEntries(m_appDir), std::vector<std::string>{"tavrek_launch.exe"});
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_TRUE(backend->MessageBoxes().empty());
}

// A Windows launcher ("MZ") with no wine on the PATH: one warning names
// what to install, then the failure box and the quit.
TEST_F(LauncherStartTest, WindowsLauncherWithoutWineFailsWithAHint) {
  TempDir emptyBin;
  ScopedEnvironment path("PATH", emptyBin.Path().c_str());
  WriteFileBytes(LauncherPath(), std::string("MZ\x90\0\3\0\0\0", 8), 0755);
  testing::internal::CaptureStderr();
  StartGameWith(" ,id^1", m_settings);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("needs wine"), std::string::npos) << errors;
  EXPECT_NE(errors.find("apt install wine"), std::string::npos) << errors;
  // GLib sets a warning apart with an empty line before it.
  std::istringstream lines(errors);
  int said = 0;
  for (std::string line; std::getline(lines, line);) said += !line.empty();
  EXPECT_EQ(said, 1) << errors;
  ASSERT_EQ(backend->MessageBoxes().size(), 1u);
  EXPECT_EQ(backend->MessageBoxes()[0].text, kFailureText);
  EXPECT_EQ(QuitExitCode(), 16);
}

// A Windows launcher runs as "wine <our starter>", the line in Windows form
// handed over in the environment, for the starter and, as QUORIN_COMMAND_LINE,
// for the launcher. A prefix that does not exist yet is first
// created by wineboot with the Mono and Gecko prompts off, unless the user
// set WINEDLLOVERRIDES; the starter's run never has our setting. Here "wine"
// is a script that logs each run.
TEST_F(LauncherStartTest, WindowsLauncherRunsOurStarterThroughWine) {
  const std::string starter = HelperFilePath(kWineStarterFileName);
  if (starter.empty() || HelperFilePath(kWinePrepareFileName).empty())
    GTEST_SKIP() << "built without the mingw-w64 cross-compiler";
  TempDir bin;
  const std::string log = bin / "runs.log";
  WriteFileBytes(bin / "wine",
                 "#!/bin/sh\nprintf '%s|%s|%s|%s\\n' \"$*\" \"${WINEDLLOVERRIDES-unset}\" \"$QUORIN_WINE_START_LINE\" "
                 "\"$QUORIN_COMMAND_LINE\" >> '" +
                     log + "'\n",
                 0755);
  ScopedEnvironment path("PATH", (bin.Path() + ":/usr/bin:/bin").c_str());
  WriteFileBytes(LauncherPath(), std::string("MZ\x90\0\3\0\0\0", 8), 0755);

  const std::string args = " ,id^a  b,auth_key^\"q\"\t&é";
  std::string windowsPath = "Z:" + LauncherPath();
  std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
  const std::string line = "\"" + windowsPath + "\"" + args;
  const std::string handedOver = StartLineVariables(line)[0].second + "|" + line;  // both variables
  const struct {
    const char* name;
    bool prefixExists;
    const char* userOverrides;
    std::vector<std::string> runs;  // arguments | WINEDLLOVERRIDES | the line, encoded | plain
  } cases[] = {
      {"existing prefix", true, nullptr, {starter + "|unset|" + handedOver}},
      {"fresh prefix",
       false,
       nullptr,
       {"wineboot.exe --init|mscoree,mshtml=|" + handedOver, starter + "|unset|" + handedOver}},
      {"fresh prefix, the user's overrides", false, "mshtml=n", {starter + "|mshtml=n|" + handedOver}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir prefix;
    if (c.prefixExists) WriteFileBytes(prefix / ".update-timestamp", "1676700000\n");
    ScopedEnvironment winePrefix("WINEPREFIX", prefix.Path().c_str());
    ScopedEnvironment overrides("WINEDLLOVERRIDES", c.userOverrides);
    fs::remove(log);
    StartGameWith(args, m_settings);
    EXPECT_TRUE(backend->MessageBoxes().empty());
    EXPECT_EQ(QuitExitCode(), 16);
    ClearQuitRequest();
    std::vector<std::string> runs;
    for (int i = 0; i < 1000 && runs.size() < c.runs.size(); ++i) {
      usleep(10000);
      std::istringstream text(FileExists(log) ? ReadFileBytes(log) : "");
      runs.clear();
      for (std::string run; std::getline(text, run);) runs.push_back(run);
    }
    EXPECT_EQ(runs, c.runs);
  }
}

// A Windows launcher's line must reach it whole: one longer than the
// 32,766 UTF-16 units wine passes on whole fails the start before wine
// runs (the box, then the quit), counted in UTF-16 units, not bytes or
// characters. The starter's exit is its answer: one that says the
// launcher did not start fails the start too. Here "wine" is a script that
// logs each run and ends as the row says.
TEST_F(LauncherStartTest, WindowsLauncherLineLengthAndTheStartersAnswer) {
  if (HelperFilePath(kWineStarterFileName).empty() || HelperFilePath(kWinePrepareFileName).empty())
    GTEST_SKIP() << "built without the mingw-w64 cross-compiler";
  TempDir bin, prefix;
  WriteFileBytes(prefix / ".update-timestamp", "1676700000\n");  // an existing prefix
  ScopedEnvironment winePrefix("WINEPREFIX", prefix.Path().c_str());
  ScopedEnvironment path("PATH", (bin.Path() + ":/usr/bin:/bin").c_str());
  const std::string log = bin / "runs.log";
  WriteFileBytes(LauncherPath(), std::string("MZ\x90\0\3\0\0\0", 8), 0755);

  // The args that make the launcher's Windows line exactly units long,
  // filled with fill (one or two units each) and 'a' for the rest.
  const size_t quotedPath = LauncherPath().size() + 4;  // "Z:" and the quotes
  auto argsOf = [&](size_t units, const std::string& fill, size_t fillUnits) {
    std::string args = " ";
    size_t left = units - quotedPath - 1;
    for (; left >= fillUnits; left -= fillUnits) args += fill;
    return args + std::string(left, 'a');
  };
  const char* kTooLong = "is 32767 UTF-16 units long";
  const char* kNotStarted = "did not start";
  const struct {
    const char* name;
    std::string args;
    const char* wineEnds;  // how the script ends
    bool wineRuns;
    const char* failure;  // what stderr says of a failed start; null: it started
  } cases[] = {
      {"32,766 units of ASCII", argsOf(32766, "a", 1), "exit 0", true, nullptr},
      {"32,767 units of ASCII", argsOf(32767, "a", 1), "exit 0", false, kTooLong},
      {"32,766 units of three-byte characters", argsOf(32766, "中", 1), "exit 0", true, nullptr},
      {"32,767 units, two for each character beyond U+FFFF", argsOf(32767, "😀", 2), "exit 0", false, kTooLong},
      {"the starter cannot start the launcher", " ,id^1", "exit 3", true, kNotStarted},
      {"the starter is killed", " ,id^1", "kill -KILL $$", true, kNotStarted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(bin / "wine", std::string("#!/bin/sh\necho run >> '") + log + "'\n" + c.wineEnds + "\n", 0755);
    fs::remove(log);
    backend->ClearMessageBoxes();
    testing::internal::CaptureStderr();
    StartGameWith(c.args, m_settings);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(QuitExitCode(), 16);
    ClearQuitRequest();
    EXPECT_EQ(FileExists(log), c.wineRuns);
    if (!c.failure) {
      EXPECT_TRUE(backend->MessageBoxes().empty()) << errors;
      continue;
    }
    ASSERT_EQ(backend->MessageBoxes().size(), 1u) << errors;
    EXPECT_EQ(backend->MessageBoxes()[0].text, kFailureText);
    EXPECT_NE(errors.find(c.failure), std::string::npos) << errors;
  }
}

// A start that waits for its program's answer takes a failed exit as a
// failed start, and a program still running after the wait as started.
TEST(StartDetachedProcess, AnswerOfAProgramThatStartsAnother) {
  TempDir dir;
  const std::string fifo = dir / "hold";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string script;
    int answer;
  } cases[] = {
      {"status 0", "exit 0", 0},
      {"status 3", "exit 3", kStartedProgramFailed},
      {"killed", "kill -KILL $$", kStartedProgramFailed},
      {"still running after the wait", "read x < '" + fifo + "'; exit 3", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessStart start;
    start.program = "/bin/sh";
    start.argv = {"/bin/sh", "-c", c.script};
    start.answerWaitMs = 200;
    testing::internal::CaptureStderr();
    EXPECT_EQ(StartDetachedProcess(start), c.answer);
    testing::internal::GetCapturedStderr();
  }
  // Lets the last one end.
  int hold = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(hold, 0);
  ASSERT_EQ(write(hold, "\n", 1), 1);
  close(hold);
}

}  // namespace
