#include "browser/web_sandbox.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <sstream>

#include "framework/core/log.h"
#include "framework/system/private_directory.h"

namespace {

// A memo that the sandbox fails holds this line before the key.
const std::string kFailsMemo = "a sandboxed page's process died as it started\n";

// bwrap's message is one or a few lines; the report is one.
std::string OneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

// A small file's whole text; false when it cannot be read.
bool ReadSmallFile(const char* path, std::string* text) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path, &contents, &length, nullptr)) return false;
  text->assign(contents, length);
  g_free(contents);
  return true;
}

// The memo's text, only from a regular file of this user's that nobody else
// may write: a memo planted by another user must not skip the trial.
bool ReadOwnMemo(const char* path, std::string* text) {
  int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                   (st.st_mode & 022) == 0 && st.st_size < 4096;
  bool read = false;
  if (own) {
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n >= 0) text->assign(buffer, static_cast<size_t>(n));
    read = n >= 0;
  }
  ::close(fd);
  return read;
}

}  // namespace

WebSandboxDecision DecideWebSandbox(const std::function<const char*(const char*)>& getenv,
                                    const std::function<bool(const char*)>& executable,
                                    const std::function<std::string()>& trial) {
  WebSandboxDecision decision;
  const char* setting = getenv("QUORIN_WEB_SANDBOX");
  if (setting && std::strcmp(setting, "0") == 0) {
    decision.why = "QUORIN_WEB_SANDBOX=0 turns it off";
    return decision;
  }
  for (const char* program : {kBubblewrapPath, kDBusProxyPath}) {
    if (!executable(program)) {
      decision.why = std::string(program) + " is not installed";
      return decision;
    }
  }
  std::string failure = trial();
  if (!failure.empty()) {
    decision.why = "bwrap cannot make the sandbox here: " + OneLine(failure);
    return decision;
  }
  decision.enabled = true;
  return decision;
}

std::string TryBubblewrap() {
  const char* argv[] = {kBubblewrapPath, "--die-with-parent", "--unshare-pid", "--unshare-uts", "--unshare-net",
                        "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp", "true", nullptr};
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(argv, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                                                G_SUBPROCESS_FLAGS_STDERR_PIPE),
                                           &error);
  if (!process) {
    std::string why = error ? error->message : "it did not start";
    g_clear_error(&error);
    return why;
  }
  char* err = nullptr;
  std::string why;
  if (!g_subprocess_communicate_utf8(process, nullptr, nullptr, nullptr, &err, &error)) {
    why = error ? error->message : "it could not be waited for";
    g_clear_error(&error);
  } else if (!g_subprocess_get_if_exited(process) || g_subprocess_get_exit_status(process) != 0) {
    why = err && *err ? err : "it failed without a message";
  }
  g_free(err);
  g_object_unref(process);
  return why;
}

std::string TrialOrMemo(const std::string& memoPath, const std::string& key,
                        const std::function<std::string()>& trial) {
  if (!memoPath.empty() && !key.empty()) {
    std::string memo;
    const bool read = ReadOwnMemo(memoPath.c_str(), &memo);
    // Kept: every start under the key would end the same way.
    if (read && memo == kFailsMemo + key)
      return "the page's process died as it started in the sandbox, earlier in this boot (WebKit then ends the shell)";
    // Taken, whatever else it held: only a page's process that runs puts it back.
    ::unlink(memoPath.c_str());
    if (read && memo == key) return {};
  }
  return trial();
}

void WriteTrialMemo(const std::string& memoPath, const std::string& key, bool works) {
  if (memoPath.empty() || key.empty()) return;
  const std::string memo = works ? key : kFailsMemo + key;
  // Written whole beside it, then renamed over it: a start reading it
  // meanwhile sees no memo or the whole one.
  gchar* directory = g_path_get_dirname(memoPath.c_str());
  g_mkdir_with_parents(directory, 0700);
  g_free(directory);
  g_file_set_contents_full(memoPath.c_str(), memo.data(), static_cast<gssize>(memo.size()),
                           G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
}

namespace {

// In the user's runtime directory, which lasts no longer than the boot, when
// it is private; else in the user's cache directory.
std::string TrialMemoPath() {
  const std::string runtime = PrivateRuntimeDirectory();
  gchar* path = g_build_filename(runtime.empty() ? g_get_user_cache_dir() : runtime.c_str(), "quorin-login",
                                 "web-sandbox-trial", nullptr);
  std::string result = path;
  g_free(path);
  return result;
}

// A small file's text without surrounding blanks, or "-" when it cannot be
// read.
std::string FileText(const char* path) {
  std::string text;
  if (!ReadSmallFile(path, &text)) return "-";
  const size_t first = text.find_first_not_of(" \t\n");
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// Everything bwrap's success here depends on that may change without the
// shell knowing: the boot; the bwrap installed; the namespaces this process
// runs in (a container sharing the user's directories has others); the
// system-call filters on it; who runs it; and the kernel's settings for
// user namespaces. Empty when the boot cannot be read.
std::string TrialMemoKey() {
  std::string boot = FileText("/proc/sys/kernel/random/boot_id");
  if (boot == "-") return {};
  std::string key = "web sandbox\nboot " + boot + "\n";
  struct stat info;
  if (::stat(kBubblewrapPath, &info) != 0) return {};
  key += "bwrap " + std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + " " +
         std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec) + "\n";
  for (const char* kind : {"user", "mnt", "pid", "net", "uts"}) {
    char target[128] = "-";
    std::string link = std::string("/proc/self/ns/") + kind;
    ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    target[n > 0 ? n : 1] = '\0';
    key += std::string(target) + "\n";
  }
  std::istringstream status(FileText("/proc/self/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Seccomp", 0) == 0 || line.rfind("NoNewPrivs", 0) == 0) key += line + "\n";
  key += "uid " + std::to_string(::getuid()) + " " + std::to_string(::geteuid()) + "\n";
  for (const char* setting : {"/proc/sys/user/max_user_namespaces", "/proc/sys/kernel/unprivileged_userns_clone",
                              "/proc/sys/kernel/apparmor_restrict_unprivileged_userns"})
    key += std::string(setting) + " " + FileText(setting) + "\n";
  return key;
}

WebSandboxDecision DecideForThisProcess() {
  const std::string key = TrialMemoKey();
  WebSandboxDecision made = DecideWebSandbox([](const char* name) { return std::getenv(name); },
                                             [](const char* path) { return ::access(path, X_OK) == 0; },
                                             [&key] { return TrialOrMemo(TrialMemoPath(), key, &TryBubblewrap); });
  if (made.enabled) made.memoKey = key;
  if (!made.enabled) LogMessage(LogDomain::kBrowser, "the page runs without WebKit's sandbox: %s", made.why.c_str());
  return made;
}

std::shared_future<WebSandboxDecision>& PendingDecision() {
  static std::shared_future<WebSandboxDecision> pending;
  return pending;
}

void StartDeciding() {
  static std::once_flag once;
  std::call_once(once, [] { PendingDecision() = std::async(std::launch::async, &DecideForThisProcess).share(); });
}

}  // namespace

void DecideWebSandboxInBackground() { StartDeciding(); }

void RememberWebSandboxWorks() {
  const WebSandboxDecision& decision = WebSandbox();
  if (decision.enabled) WriteTrialMemo(TrialMemoPath(), decision.memoKey);
}

void RememberWebSandboxFails() {
  const WebSandboxDecision& decision = WebSandbox();
  if (decision.enabled) WriteTrialMemo(TrialMemoPath(), decision.memoKey, false);
}

const WebSandboxDecision& WebSandbox() {
  StartDeciding();
  return PendingDecision().get();
}
