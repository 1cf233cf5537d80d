#include "framework/system/process.h"

#include "framework/system/launcher_environment.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include "framework/core/log.h"
#include "framework/system/wine_start.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// True when the file at path begins with the "MZ" of a Windows executable.
bool IsWindowsProgram(const std::string& path) {
  // Non-blocking: a FIFO put in place after the regular-file check must
  // not hold the caller until a writer appears.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  char magic[2] = {0, 0};
  ssize_t n;
  do {
    n = read(fd, magic, sizeof magic);
  } while (n < 0 && errno == EINTR);
  close(fd);
  return n == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

UINT WinExecResult(int error) {
  switch (error) {
    case 0: return 33;
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EACCES:
    case EPERM: return 5;
    case ENOEXEC:
    case EISDIR: return 11;
    default: return 0;
  }
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine, const std::string& programPath) {
  const std::string line = commandLine.substr(0, commandLine.find('\0'));
  if (line.empty()) return {programPath};

  std::vector<std::string> argv;
  size_t i = 0;
  // argv[0]: quotes toggle quoting and are dropped; backslashes are plain.
  std::string arg;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && IsBlank(c)) {
      break;
    } else {
      arg += c;
    }
  }
  argv.push_back(arg);

  arg.clear();
  quoted = false;
  bool inArgument = false;  // an empty pair of quotes still makes an argument
  while (i < line.size()) {
    char c = line[i];
    if (!quoted && IsBlank(c)) {
      if (inArgument) argv.push_back(arg);
      arg.clear();
      inArgument = false;
      ++i;
      continue;
    }
    inArgument = true;
    if (c == '\\') {
      size_t count = 0;
      while (i + count < line.size() && line[i + count] == '\\') ++count;
      i += count;
      if (i < line.size() && line[i] == '"') {
        // 2n backslashes + quote: n backslashes, the quote toggles;
        // 2n+1 backslashes + quote: n backslashes and a literal quote.
        arg.append(count / 2, '\\');
        if (count % 2 == 1) {
          arg += '"';
          ++i;
        }
      } else {
        arg.append(count, '\\');
      }
    } else if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        arg += '"';  // "" inside quotes: a literal quote, quoting goes on
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
    } else {
      arg += c;
      ++i;
    }
  }
  if (inArgument) argv.push_back(arg);
  return argv;
}

std::string CommandLineProgram(const std::string& commandLine) {
  const std::string line = commandLine.substr(0, commandLine.find('\0'));
  if (!line.empty() && line[0] == '"') {
    size_t close = line.find('"', 1);
    return line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return line.substr(0, end);
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path || name.empty() || name.find('/') != std::string::npos) return {};
  std::string dirs = path;
  size_t start = 0;
  for (;;) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      struct stat info;
      if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

int StartDetachedProcess(const ProcessStart& start) {
  if (start.program.empty() || start.argv.empty()) return ENOENT;

  std::vector<char*> argv;
  for (const std::string& a : start.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  std::vector<std::string> envText;
  for (const std::string& e : LauncherEnvironment()) {
    bool replaced = false;
    for (const auto& var : start.environment) {
      size_t n = var.first.size();
      if (e.compare(0, n, var.first) == 0 && e.size() > n && e[n] == '=') replaced = true;
    }
    if (!replaced) envText.push_back(e);
  }
  for (const auto& var : start.environment) envText.push_back(var.first + "=" + var.second);
  std::vector<char*> envp;
  for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  // posix_spawn starts the program without copying this (large) process:
  // in a session of its own, with default signal handling and an empty
  // mask, none of our descriptors above 2, and an exec failure reported as
  // its result.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  pid_t program = 0;
  int error = posix_spawn(&program, start.program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return error;

  // The program outlives the shell; while the shell runs, a thread of its
  // own collects it when it ends, so no zombie stays and no other child's
  // status is taken. It hands the status on to a start that waits for it.
  auto answer = std::make_shared<std::promise<int>>();
  std::future<int> ended = answer->get_future();
  std::thread([program, answer] {
    int status = 0;
    pid_t collected;
    do {
      collected = waitpid(program, &status, 0);
    } while (collected < 0 && errno == EINTR);
    answer->set_value(collected == program ? status : 0);  // not ours to collect: taken as success
  }).detach();
  if (start.answerWaitMs <= 0 ||
      ended.wait_for(std::chrono::milliseconds(start.answerWaitMs)) != std::future_status::ready)
    return 0;
  const int status = ended.get();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  const std::string how = WIFEXITED(status) ? "with status " + std::to_string(WEXITSTATUS(status))
                                            : "by signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  std::string run;
  for (const std::string& arg : start.argv) run += (run.empty() ? "" : " ") + arg;
  LogWarning(LogDomain::kFramework, "\"%s\" ended %s: the program it starts did not start", run.c_str(), how.c_str());
  return kStartedProgramFailed;
}

void LowerOwnPriority() {
  // A priority belongs to each thread; the process's threads are listed
  // under /proc/self/task. Lowering one's own priority is always allowed.
  constexpr int kLowest = 19;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) {
    setpriority(PRIO_PROCESS, 0, kLowest);
    return;
  }
  while (const dirent* entry = readdir(tasks)) {
    const int thread = std::atoi(entry->d_name);
    if (thread > 0) setpriority(PRIO_PROCESS, static_cast<id_t>(thread), kLowest);
  }
  closedir(tasks);
}

UINT WinExec(LPCSTR commandLine, UINT cmdShow) {
  if (commandLine == nullptr) return 0;
  return WinExecFile(CommandLineProgram(commandLine), commandLine, cmdShow);
}

UINT WinExecFile(const std::string& program, LPCSTR commandLine,
                 UINT /*cmdShow: the started program decides how it shows itself*/) {
  if (commandLine == nullptr) return 0;
  const std::string line = commandLine;
  if (program.empty()) return 2;
  struct stat info;
  if (stat(program.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return WinExecResult(EACCES);

  ProcessStart start;
  start.program = program;
  start.argv = SplitCommandLine(line, program);
  start.environment.push_back({kCommandLineVariable, line});

  if (IsWindowsProgram(program)) {
    int error = PrepareWineStart(program, line, start);
    if (error != 0) return WinExecResult(error);
  }
  return WinExecResult(StartDetachedProcess(start));
}
