#include "framework/system/single_instance.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "ok\n";

bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof(address->sun_path)) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Reads into buffer until a newline, the peer's close or the time-out.
std::string ReadLine(int fd, int timeoutMs) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (line.size() < 16 && line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[16];
    ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  return line;
}

}  // namespace

SingleInstance::SingleInstance(std::string dir, std::string key)
    : m_lockPath(dir + "/quorin-login-" + key + ".lock"), m_socketPath(dir + "/quorin-login-" + key + ".sock") {}

SingleInstance::~SingleInstance() { Close(); }

void SingleInstance::Close() {
  if (m_watch) g_source_remove(m_watch);
  m_watch = 0;
  if (m_listenFd >= 0) {
    close(m_listenFd);
    unlink(m_socketPath.c_str());
  }
  m_listenFd = -1;
  // The lock file stays: removing it could let a third start lock a new
  // file while a second still waits on the old one.
  if (m_lockFd >= 0) close(m_lockFd);
  m_lockFd = -1;
}

bool SingleInstance::ClaimFirst(std::function<void()> onAnotherStart) {
  m_lockFd = open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (m_lockFd < 0) return true;
  if (flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
    close(m_lockFd);
    m_lockFd = -1;
    return errno != EWOULDBLOCK;
  }
  // Whatever socket is there was left by a shell that has ended.
  unlink(m_socketPath.c_str());
  sockaddr_un address;
  if (!FillAddress(m_socketPath, &address)) return true;
  m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (m_listenFd < 0) return true;
  if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_listenFd, 4) != 0) {
    close(m_listenFd);
    m_listenFd = -1;
    return true;
  }
  m_onAnotherStart = std::move(onAnotherStart);
  // Below the display's events: a request is served once what the window
  // system said before it (an iconify, say) is known.
  m_watch = g_unix_fd_add_full(G_PRIORITY_LOW, m_listenFd, G_IO_IN,
                               reinterpret_cast<GUnixFDSourceFunc>(&SingleInstance::OnConnection), this, nullptr);
  return true;
}

int SingleInstance::OnConnection(int fd, unsigned, void* data) {
  auto* self = static_cast<SingleInstance*>(data);
  int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return G_SOURCE_CONTINUE;
  // A later start writes its request at once; anything else is dropped.
  if (ReadLine(peer, 1000) == kRequest) {
    if (self->m_onAnotherStart) self->m_onAnotherStart();
    (void)!send(peer, kAnswer, sizeof(kAnswer) - 1, MSG_NOSIGNAL);
  }
  close(peer);
  return G_SOURCE_CONTINUE;
}

bool SingleInstance::AskRunningToShow(int timeoutMs) {
  sockaddr_un address;
  if (!FillAddress(m_socketPath, &address)) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The running shell may have taken the lock but not yet be listening.
  while (std::chrono::steady_clock::now() < deadline) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
      bool answered = send(fd, kRequest, sizeof(kRequest) - 1, MSG_NOSIGNAL) == sizeof(kRequest) - 1;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      answered = answered && ReadLine(fd, static_cast<int>(std::max<long>(left.count(), 1))) == kAnswer;
      close(fd);
      return answered;
    }
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string SingleInstance::DefaultDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return runtime;
  std::string dir = "/tmp/quorin-login-" + std::to_string(getuid());
  mkdir(dir.c_str(), 0700);
  struct stat info;
  if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 0077) != 0)
    return "";
  return dir;
}

std::string SingleInstance::DisplayKey(const std::string& display) {
  std::string host, number;
  size_t colon = display.rfind(':');
  if (colon == std::string::npos) {
    number = display;
  } else {
    host = display.substr(0, colon);
    number = display.substr(colon + 1);
  }
  number = number.substr(0, number.find('.'));  // the screen does not matter
  std::string key = host.empty() ? number : host + "_" + number;
  for (char& c : key)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) c = '_';
  return key.empty() ? "default" : key;
}
