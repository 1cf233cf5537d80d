// Fetching the launcher: only a whole 200 body ends up at the launcher
// path (executable); every failure leaves the directory as it was, and only
// file errors show a box.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "framework/headless/headless_backend.h"
#include "launch/launcher.h"
#include "launch/launcher_download.h"
#include "launch/launcher_pin.h"
#include "headless_test.h"
#include "launch_test_support.h"
#include "loopback_http_server.h"
#include "framework/core/runtime.h"
#include "framework/core/text.h"

namespace {

// Builds a body of size bytes that starts with \x7f "ELF" and then fills byte i with (i * 7 + i /
// 251) & 0xFF, so a cut, shifted or spliced copy compares unequal. For example, byte 4 is 28 and
// byte 251 is (1757 + 1) & 0xFF = 222. The i / 251 term grows at least once every 256 bytes, so a
// copy shifted by 256 bytes still differs. A size under 4 keeps only part of the magic, because
// resize cuts it.
std::string LauncherBytes(size_t size) {
  std::string bytes = "\x7f" "ELF";
  bytes.resize(size);
  for (size_t i = 4; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// The size cap of these tests' downloads.
constexpr size_t kSizeCap = 1 << 20;

// Starts from the loopback limits and narrows the speed rule: at least 100 * 1024 = 102,400 bytes
// per second, judged over 300 ms windows. A one-byte-every-50-ms drip (20 bytes per second)
// therefore fails within a window or so instead of running for minutes.
HttpLimits QuickLimits() {
  HttpLimits limits = LoopbackHttpLimits();
  limits.rateWindowMs = 300;
  limits.minBytesPerSecond = 100 * 1024;
  limits.maxBodyBytes = kSizeCap;
  return limits;
}

// Only the first retry pause is shortened, so cases that retry finish quickly. There is no pin,
// progress or cancel unless a test adds one.
DownloadOptions QuickOptions() {
  DownloadOptions options;
  options.firstRetryPauseMs = kQuickRetryPauseMs;
  return options;
}

// HeadlessTest supplies backend, whose recorded message boxes show file errors, and the quit
// state. Each test gets its own empty TempDir, so its listing holds only what the download left.
class LauncherDownloadTest : public HeadlessTest {
 protected:
  // Listing m_dir therefore shows the launcher and any temporary download file next to it.
  std::string LauncherPath() const { return m_dir / "tavrek_launch.exe"; }

  TempDir m_dir;
};

// Each scripted reply is paired with whether the bytes must end up at the launcher path. The rest
// of the test checks the directory, the mode, the boxes and the quit state for every row.
TEST_F(LauncherDownloadTest, OnlyAWholeBodyBecomesTheLauncher) {
  const std::string body = LauncherBytes(600 * 1024);
  // noLength is the "ended by the connection" row, where the body's end is known only when the
  // server closes.
  ScriptedReply noLength = Reply(200, body);
  noLength.declaredLength = -2;
  // The 302 points at /mirror, which the server in the loop maps to the full body. The fetched
  // bytes must then equal body, not the redirect's empty body.
  ScriptedReply moved = Reply(302, "");
  moved.location = "/mirror/tavrek_launch.exe";
  ScriptedReply truncated = Reply(200, body);
  // 600 * 1024 = 614,400 bytes declared, but the connection closes after 614,399 of them.
  truncated.closeAfter = static_cast<long long>(body.size()) - 1;
  ScriptedReply stalled = Reply(200, body);
  // Sends 4,096 bytes and then nothing. QuickLimits' rate window ends the transfer long before any
  // stall timeout.
  stalled.stallAfter = 4096;
  ScriptedReply dripping = Reply(200, body);
  // One byte every 50 ms is 20 bytes per second, far under the 102,400 bytes per second
  // QuickLimits demands, although the server never goes silent.
  dripping.dripBytes = 1;
  dripping.dripIntervalMs = 50;
  ScriptedReply twoLengths = Reply(200, body);
  // A second Content-Length of 4096 disagrees with the real one, so the answer's length is
  // ambiguous and is refused.
  twoLengths.extraHeaders = "Content-Length: 4096\r\n";
  ScriptedReply coded = Reply(200, body);
  // The raw ELF bytes are labelled gzip. A body that claims an encoding is not taken as the
  // launcher.
  coded.extraHeaders = "Content-Encoding: gzip\r\n";
  // With no length declared, the cap can only be enforced while the body streams. The row below
  // declares the same size, so it can be refused from the header.
  ScriptedReply overCap = Reply(200, LauncherBytes(kSizeCap + 1));
  overCap.declaredLength = -2;

  const struct {
    const char* name;
    ScriptedReply reply;
    bool fetched;
  } cases[] = {
      {"200 with its length", Reply(200, body), true},
      {"200 ended by the connection", noLength, true},
      {"redirect to the file", moved, true},
      {"404", Reply(404, "no such file"), false},
      {"500", Reply(500, body), false},
      {"200 with an empty body", Reply(200, ""), false},
      {"body one byte short", truncated, false},
      {"server stalls mid-body", stalled, false},
      {"server alive but dead slow", dripping, false},
      {"two different lengths", twoLengths, false},
      {"a coded body", coded, false},
      {"over the size cap without a length", overCap, false},
      {"declared over the size cap", Reply(200, LauncherBytes(kSizeCap + 1)), false},
      {"at the size cap", Reply(200, LauncherBytes(kSizeCap)), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server per row also serves /mirror, so the redirect row has a target. The requests
    // of one row cannot leak into the next.
    LoopbackHttpServer server({{kLauncherObjectPath, c.reply}, {"/mirror/tavrek_launch.exe", Reply(200, body)}});
    bool fetched = DownloadLauncher(LauncherPath(), server.Url(kLauncherObjectPath), QuickLimits(), QuickOptions());
    EXPECT_EQ(fetched, c.fetched);
    if (c.fetched) {
      EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::vector<std::string>{"tavrek_launch.exe"});
      // For the redirect row the expected bytes are the mirror's body, since the 302 itself
      // carried none.
      EXPECT_TRUE(ReadFileBytes(LauncherPath()) == (c.reply.location.empty() ? c.reply.body : body));
      // The launcher is put in place executable, 0755, not with the default file mode.
      EXPECT_EQ(FileMode(LauncherPath()), 0755u);
    } else {
      EXPECT_TRUE(DirectoryEntries(m_dir.Path()).empty());  // no launcher, no temporary file
    }
    // None of these rows is a file error, so no box appears. No row leaves a quit request pending.
    EXPECT_TRUE(backend->MessageBoxes().empty());
    EXPECT_FALSE(QuitPending());
    // Clears the launcher so the next row's emptiness check starts from an empty directory.
    unlink(LauncherPath().c_str());
  }
}

// A port with no listener gives a refused connection. It must fail like a network error: no file
// and no box.
TEST_F(LauncherDownloadTest, RefusedConnectionLeavesNothing) {
  std::string url = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + kLauncherObjectPath;
  EXPECT_FALSE(DownloadLauncher(LauncherPath(), url, QuickLimits(), QuickOptions()));
  EXPECT_TRUE(DirectoryEntries(m_dir.Path()).empty());
  EXPECT_TRUE(backend->MessageBoxes().empty());
}

// A directory the launcher cannot be written to: the file-error box once
// for a 200, nothing for a 404 (no file is attempted then).
TEST_F(LauncherDownloadTest, UnwritableDirectoryShowsTheFileErrorBoxOnlyForA200) {
  // ok keeps the reply's default status, which is the 200 case of the heading.
  ScriptedReply ok;
  ok.body = LauncherBytes(4096);
  ScriptedReply missing;
  missing.status = 404;
  LoopbackHttpServer okServer({{kLauncherObjectPath, ok}});
  LoopbackHttpServer missingServer({{kLauncherObjectPath, missing}});

  WriteFileBytes(m_dir / "plain-file", "x");
  std::vector<std::string> unwritable{m_dir / "plain-file"};  // a "directory" that is a file
  if (geteuid() != 0) {  // permissions do not stop root
    std::string readOnly = m_dir / "read-only";
    // 0555 allows listing but not creating files, for anyone but root.
    mkdir(readOnly.c_str(), 0555);
    unwritable.push_back(readOnly);
  }
  for (const std::string& dir : unwritable) {
    SCOPED_TRACE(dir);
    std::string launcher = dir + "/tavrek_launch.exe";
    // Boxes are cleared per directory, so each loop counts only its own box.
    backend->ClearMessageBoxes();
    // The 404 comes first. No file is attempted, so no box appears even though the directory
    // cannot be written.
    EXPECT_FALSE(DownloadLauncher(launcher, missingServer.Url(kLauncherObjectPath), QuickLimits(), QuickOptions()));
    EXPECT_TRUE(backend->MessageBoxes().empty());

    EXPECT_FALSE(DownloadLauncher(launcher, okServer.Url(kLauncherObjectPath), QuickLimits(), QuickOptions()));
    // The 200 reaches the file step and fails there. Exactly one box appears, and its text must
    // name the directory (widened, since box text is wide).
    ASSERT_EQ(backend->MessageBoxes().size(), 1u);
    EXPECT_NE(backend->MessageBoxes()[0].text.find(WidenText(dir)), std::wstring::npos);
    EXPECT_FALSE(FileExists(dir + "/tavrek_launch.exe"));
    EXPECT_FALSE(QuitPending());
  }
}

// A connection dropped half way once: the rest is asked for with a Range
// and appended when the server honours it, or the body is taken again from
// zero when it does not; either way the launcher is the exact body.
TEST_F(LauncherDownloadTest, DroppedTransferResumesOrRestartsAndEndsIdentical) {
  // 614,400 bytes, cut after 300 * 1024 = 307,200. That is why the second request must ask for
  // bytes=307200-.
  const std::string body = LauncherBytes(600 * 1024);
  for (bool honoursRange : {true, false}) {
    SCOPED_TRACE(honoursRange ? "server honours Range" : "server ignores Range");
    ScriptedReply dropsOnce = Reply(200, body);
    dropsOnce.closeAfter = 300 * 1024;
    // Only the first answer is cut; the retry is served whole.
    dropsOnce.faultyAnswers = 1;
    dropsOnce.honourRange = honoursRange;
    LoopbackHttpServer server({{kLauncherObjectPath, dropsOnce}});
    DownloadProgress progress;
    DownloadOptions options = QuickOptions();
    options.progress = &progress;
    ASSERT_TRUE(DownloadLauncher(LauncherPath(), server.Url(kLauncherObjectPath), QuickLimits(), options));
    EXPECT_TRUE(ReadFileBytes(LauncherPath()) == body);
    EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::vector<std::string>{"tavrek_launch.exe"});
    std::vector<std::string> requests = server.Requests();
    // Exactly two requests: the cut one and one retry. The retry asks with a Range even when the
    // server will ignore it, and the downloader then takes the full 200 from zero.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].find("Range:"), std::string::npos);
    EXPECT_NE(requests[1].find("Range: bytes=307200-"), std::string::npos) << requests[1];
    DownloadSnapshot end = progress.Get();
    EXPECT_EQ(end.phase, DownloadPhase::finished);
    // One retry, and the byte count ends at the full 614,400 whether the tail was appended or the
    // body was taken again.
    EXPECT_EQ(end.retry, 1);
    EXPECT_EQ(end.doneBytes, static_cast<long long>(body.size()));
    unlink(LauncherPath().c_str());
  }
}

// The file is replaced on the server after the first answer was cut half
// way (1000 bytes, then 800 others). The old half is never spliced to the
// new version: the server answers If-Range with the whole new file, or the
// range it sends does not fit what is kept and the download starts again.
// An unchanged file is still resumed.
TEST_F(LauncherDownloadTest, AResumeNeverSplicesTwoVersions) {
  // before is 1,000 bytes and after is 800 bytes of 'n' behind the same magic. A splice of the two
  // would be 1,300 bytes that match neither.
  const std::string before = LauncherBytes(1000);
  std::string after(800, 'n');
  after.replace(0, 4, "\x7f" "ELF");
  const struct {
    const char* name;
    bool replaced;
    bool etags;
    size_t requests;
  } cases[] = {
      {"replaced, no validators: the new range does not fit", true, false, 3},
      {"replaced, with ETags: If-Range brings the whole new file", true, true, 2},
      {"unchanged, with ETags: resumed", false, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedReply reply = Reply(200, before);
    // The first answer stops at 500 bytes, so every retry asks bytes=500-.
    reply.closeAfter = 500;
    reply.faultyAnswers = 1;
    reply.honourRange = true;
    reply.etags = c.etags;
    // After its one cut answer the server holds the 800-byte file instead.
    if (c.replaced) reply.replacedBy = after;
    LoopbackHttpServer server({{kLauncherObjectPath, reply}});
    ASSERT_TRUE(DownloadLauncher(LauncherPath(), server.Url(kLauncherObjectPath), QuickLimits(), QuickOptions()));
    // The kept file is whichever version the server holds at the end, never a mix.
    EXPECT_TRUE(ReadFileBytes(LauncherPath()) == (c.replaced ? after : before));
    EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::vector<std::string>{"tavrek_launch.exe"});
    std::vector<std::string> requests = server.Requests();
    EXPECT_EQ(requests.size(), c.requests);
    ASSERT_GE(requests.size(), 2u);
    EXPECT_NE(requests[1].find("\r\nRange: bytes=500-"), std::string::npos) << requests[1];
    EXPECT_EQ(requests[1].find("\r\nIf-Range: \"") != std::string::npos, c.etags) << requests[1];
    // The size guard keeps requests[2] from being read when the count check above already failed.
    if (c.requests == 3 && requests.size() == 3) {
      EXPECT_EQ(requests[2].find("Range:"), std::string::npos) << "asked again from zero";
    }
    unlink(LauncherPath().c_str());
  }
}

// Temporary files of downloads whose process was killed: the next download
// removes those of processes that no longer run, and nothing else.
TEST_F(LauncherDownloadTest, NextDownloadRemovesOnlyLeftoversOfEndedProcesses) {
  // The child exits at once and is reaped. Its pid then names a process that is no longer running,
  // which is the leftover the download should sweep.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  // Leftovers are named launcher name + ".download-" + pid + "-" + a number.
  const std::string leftover = "tavrek_launch.exe.download-" + std::to_string(ended) + "-";
  // The two entries meant to be removed, with suffixes 1 and 7.
  WriteFileBytes(m_dir / (leftover + "1"), "half a launcher");
  WriteFileBytes(m_dir / (leftover + "7"), "another");
  // Each kept entry differs from a removable leftover in one way: a running pid, a suffix that is
  // not a plain number, another file's prefix, an entry that is not a regular file, or the link's
  // target itself.
  std::vector<std::string> kept = {
      "tavrek_launch.exe.download-" + std::to_string(getpid()) + "-1",  // this process: it runs
      "tavrek_launch.exe.download-1-1",                                  // init runs
      leftover + "1.part",
      leftover + "x",
      "other.exe.download-" + std::to_string(ended) + "-1",
      leftover + "2",  // a directory
      leftover + "3",  // a link to a file
      "link-target",
  };
  // Indices 0 to 4 are regular files. Index 5 becomes a directory and index 6 a symlink to
  // link-target.
  for (size_t i = 0; i < 5; ++i) WriteFileBytes(m_dir / kept[i], "x");
  mkdir((m_dir / kept[5]).c_str(), 0755);
  WriteFileBytes(m_dir / "link-target", "x");
  ASSERT_EQ(symlink("link-target", (m_dir / kept[6]).c_str()), 0);
  if (geteuid() == 0) {  // only root can make a file another user's
    kept.push_back(leftover + "4");
    WriteFileBytes(m_dir / kept.back(), "x");
    ASSERT_EQ(chown((m_dir / kept.back()).c_str(), 65534, 65534), 0);
  }
  // One ordinary download must do the sweeping before it writes its own file.
  LoopbackHttpServer server({{kLauncherObjectPath, Reply(200, LauncherBytes(4096))}});
  ASSERT_TRUE(DownloadLauncher(LauncherPath(), server.Url(kLauncherObjectPath), QuickLimits(), QuickOptions()));
  kept.push_back("tavrek_launch.exe");
  // The listing is compared with a sorted list, so kept is sorted first, with the new launcher
  // added.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(DirectoryEntries(m_dir.Path()), kept);
}

// With a pin only the body it names becomes the launcher; any other leaves
// nothing behind.
TEST_F(LauncherDownloadTest, PinDecidesWhetherTheBodyIsKept) {
  // 200 * 1024 = 204,800 bytes.
  const std::string body = LauncherBytes(200 * 1024);
  // The right pin is the SHA-256 of the same bytes written to disk. The copy is then removed so
  // the directory starts empty.
  WriteFileBytes(m_dir / "expected", body);
  const std::string rightPin = FileSha256(m_dir / "expected");
  unlink((m_dir / "expected").c_str());
  // A SHA-256 pin is 64 hex digits.
  ASSERT_EQ(rightPin.size(), 64u);
  LoopbackHttpServer server({{kLauncherObjectPath, Reply(200, body)}});
  DownloadOptions options = QuickOptions();
  options.pin = std::string(64, '0');
  EXPECT_FALSE(DownloadLauncher(LauncherPath(), server.Url(kLauncherObjectPath), QuickLimits(), options));
  EXPECT_TRUE(DirectoryEntries(m_dir.Path()).empty());
  EXPECT_EQ(server.Requests().size(), 1u) << "a mismatch is not retried";
  options.pin = rightPin;
  // The same server and body with the matching pin: now the bytes are kept.
  EXPECT_TRUE(DownloadLauncher(LauncherPath(), server.Url(kLauncherObjectPath), QuickLimits(), options));
  EXPECT_TRUE(ReadFileBytes(LauncherPath()) == body);
  EXPECT_TRUE(backend->MessageBoxes().empty());
}

// A player who confirms closing mid-download: the transfer stops at once
// and its temporary file goes.
TEST_F(LauncherDownloadTest, CancelStopsTheTransferAndRemovesTheTemporaryFile) {
  // Sends 102,400 of 614,400 bytes and then goes silent.
  ScriptedReply stalls = Reply(200, LauncherBytes(600 * 1024));
  stalls.stallAfter = 100 * 1024;
  LoopbackHttpServer server({{kLauncherObjectPath, stalls}});
  // A 60 s stall timeout and no speed rule leave the cancel flag as the only quick way out. The 30
  // s bound below tells the two apart.
  HttpLimits patient = QuickLimits();
  patient.stallTimeoutMs = 60000;
  patient.minBytesPerSecond = 0;
  DownloadProgress progress;
  std::atomic<bool> cancel{false};
  DownloadOptions options = QuickOptions();
  options.progress = &progress;
  options.cancel = &cancel;
  // Polls progress every 5 ms until 102,400 bytes have arrived. At that point the only entry
  // should be the temporary file. Then it sets the flag the download reads.
  std::thread canceller([&] {
    while (progress.Get().doneBytes < 100 * 1024) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(DirectoryEntries(m_dir.Path()).size(), 1u);  // the temporary file
    cancel = true;
  });
  auto start = std::chrono::steady_clock::now();
  // FetchLauncher is used instead of DownloadLauncher so the result shows fileError. A cancel is
  // not a file error.
  FetchResult fetch = FetchLauncher(LauncherPath(), server.Url(kLauncherObjectPath), patient, options);
  // Joined before the checks so the thread's own expectation has run.
  canceller.join();
  EXPECT_FALSE(fetch.fetched);
  EXPECT_EQ(fetch.fileError, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "not the stall time-out";
  EXPECT_TRUE(DirectoryEntries(m_dir.Path()).empty());
  // One request: a cancelled transfer is not retried.
  EXPECT_EQ(server.Requests().size(), 1u);
}

// The host variable is used to build an http URL with a fixed path. The launcher path keeps the
// directory's bytes as they are.
TEST(LauncherLocation, DownloadUrlAndPaths) {
  ScopedEnvironment host("QUORIN_DOWNLOAD_HOST", "downloads.example:8080");
  EXPECT_EQ(LauncherDownloadUrl(), "http://downloads.example:8080/velmar2/quorin_web/tavrek_launch.exe");
  EXPECT_EQ(LauncherPathIn("/opt/quorin"), "/opt/quorin/tavrek_launch.exe");
  EXPECT_EQ(LauncherPathIn("/opt/\xd3\xce\xcf\xb7"), "/opt/\xd3\xce\xcf\xb7/tavrek_launch.exe");  // bytes kept
  // The path is quoted and the arguments follow with nothing added between them. The "joined" line
  // shows no space is inserted, and empty arguments leave only the quoted path.
  EXPECT_EQ(LauncherCommandLine("/opt/game dir", L" ,id^1"), "\"/opt/game dir/tavrek_launch.exe\" ,id^1");
  EXPECT_EQ(LauncherCommandLine("/opt/q", L"joined"), "\"/opt/q/tavrek_launch.exe\"joined");
  EXPECT_EQ(LauncherCommandLine("/opt/q", L""), "\"/opt/q/tavrek_launch.exe\"");
}

// QUORIN_DOWNLOAD_URL, when set, is returned as it stands even if invalid. Validity is reported
// separately, as a message that starts with the variable's name.
TEST(LauncherLocation, DownloadAddressOverrideIsCheckedAtStart) {
  ScopedEnvironment host("QUORIN_DOWNLOAD_HOST", "downloads.example");
  const struct {
    const char* url;  // nullptr: unset
    bool valid;
  } cases[] = {
      {nullptr, true},
      {"https://cdn.example:8443/files/tavrek_launch.exe", true},
      {"http://[::1]:8080/x", true},
      {"ftp://cdn.example/tavrek_launch.exe", false},
      {"https://user@cdn.example/x", false},
      {"https:///no-host", false},
      {"https://cdn.example/a b", false},
      {"cdn.example/tavrek_launch.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url ? c.url : "(unset)");
    // A null value unsets the variable for this row, so the host-built default applies.
    ScopedEnvironment url("QUORIN_DOWNLOAD_URL", c.url);
    EXPECT_EQ(LauncherDownloadUrl(), c.url ? c.url : "http://downloads.example/velmar2/quorin_web/tavrek_launch.exe");
    std::string error = DownloadUrlConfigurationError();
    EXPECT_EQ(error.empty(), c.valid) << error;
    if (!c.valid) {
      // rfind with position 0 is a starts-with test.
      EXPECT_EQ(error.rfind("QUORIN_DOWNLOAD_URL", 0), 0u);
    }
  }
}

// A pin that no download could match is refused at start, by name, on one
// line; unset or blank means no pin.
TEST(LauncherLocation, PinIsCheckedAtStart) {
  // A 64-digit lowercase hex string.
  const std::string sum = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
  std::string upper = sum;
  // An uppercase copy wrapped in whitespace must still be accepted, since the pin is trimmed and
  // its hex case is ignored.
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  const struct {
    std::string pin;
    bool valid;
  } cases[] = {
      {"", true},
      {" \t", true},
      {sum, true},
      {" " + upper + "\n", true},
      {sum.substr(1), false},
      {sum + "0", false},
      {"g" + sum.substr(1), false},
      {"sha256:" + sum, false},
      {sum.substr(0, 32) + "\n" + sum.substr(32), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pin);
    ScopedEnvironment pin("QUORIN_LAUNCHER_SHA256", c.pin.c_str());
    std::string error = LauncherPinConfigurationError();
    EXPECT_EQ(error.empty(), c.valid) << error;
    if (!c.valid) {
      // The message starts with the variable's name and a space.
      EXPECT_EQ(error.rfind("QUORIN_LAUNCHER_SHA256 ", 0), 0u) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
  }
}

}  // namespace
