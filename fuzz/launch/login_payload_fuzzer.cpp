// Login payload processing on any page text: the real "log.txt" in a
// temporary directory of its own, the start stubbed at the call-back seam.
// Checked for every input: the log gains exactly the escaped payload line
// (and the authentication line for a login), it is private, the start is
// called once exactly for a login, and the command line built from the
// launch text always executes, and names as argv[0], the launcher itself.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_check.h"
#include "launch/launcher.h"
#include "launch/login_log.h"
#include "launch/login_result.h"
#include "framework/system/process.h"
#include "framework/core/text.h"

namespace {

const std::string kAppDirectory = "/opt/quorin game";  // never touched: the start is stubbed

std::string g_directory;

std::string ReadLog() {
  std::ifstream in("log.txt", std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void RemoveDirectory() {
  unlink((g_directory + "/log.txt").c_str());
  rmdir(g_directory.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/quorin-fuzz-login-XXXXXX";
  FUZZ_CHECK(mkdtemp(pattern) != nullptr);
  g_directory = pattern;
  FUZZ_CHECK(chdir(g_directory.c_str()) == 0);
  std::atexit(RemoveDirectory);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CString payload(WidenText(reinterpret_cast<const char*>(data), size));
  const std::string narrow = NarrowText(payload.str());
  const std::optional<LoginFields> fields = ParseLoginPayload(narrow);
  unlink("log.txt");
  // Each input is a run of its own: the log's per-run budget starts afresh.
  LoginLog::ResetRunBudgetForTesting();

  int starts = 0, clears = 0;
  ProcessLoginResultWith(
      payload,
      [&](const CString& launchText) {
        ++starts;
        FUZZ_CHECK(fields.has_value());
        FUZZ_CHECK(launchText == LaunchArgumentText(*fields));
        const std::string launcher = LauncherPathIn(kAppDirectory);
        const std::string line = LauncherCommandLine(kAppDirectory, launchText);
        FUZZ_CHECK(line.rfind("\"" + launcher + "\" ,id^", 0) == 0);
        FUZZ_CHECK(CommandLineProgram(line) == launcher);
        FUZZ_CHECK(SplitCommandLine(line, launcher).at(0) == launcher);
      },
      [&] {
        ++clears;
        FUZZ_CHECK(starts == 1);
      });

  const std::string log = ReadLog();
  std::string expected = EscapeLineBreaks(narrow) + "\n";
  if (fields) expected += EscapeLineBreaks(NarrowText(AuthenticationPart(*fields).str())) + "\n";
  FUZZ_CHECK(log == expected);
  FUZZ_CHECK(std::count(log.begin(), log.end(), '\n') == (fields ? 2 : 1));
  struct stat info;
  FUZZ_CHECK(lstat("log.txt", &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0777) == 0600);
  FUZZ_CHECK(starts == (fields ? 1 : 0));
  FUZZ_CHECK(clears == starts);
  return 0;
}
