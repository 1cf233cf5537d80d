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

#include "framework/system/private_directory.h"

namespace {

// A later start asks with "show", and the activation token its desktop
// gave it, if any: "show TOKEN". The running shell answers "ok".
constexpr char kRequest[] = "show";
constexpr char kAnswer[] = "ok\n";
// Room for a request with a token; a longer line is nobody's request.
constexpr size_t kMostRequestBytes = 256;

// A token as desktops make them: printable, without spaces.
bool ValidToken(const std::string& token) {
  return !token.empty() && token.size() < kMostRequestBytes - sizeof(kRequest) - 2 &&
         std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
}

// The token of a request line, or false when the line is no request.
bool ParseRequest(const std::string& line, std::string* token) {
  const std::string plain = std::string(kRequest) + "\n";
  if (line == plain) {
    token->clear();
    return true;
  }
  const std::string prefix = std::string(kRequest) + " ";
  if (line.size() < prefix.size() + 2 || line.compare(0, prefix.size(), prefix) != 0 || line.back() != '\n')
    return false;
  *token = line.substr(prefix.size(), line.size() - prefix.size() - 1);
  return ValidToken(*token);
}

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

// How long a connection may take to send its request, and how many may
// wait at once: beyond that the oldest is dropped.
constexpr unsigned kPeerTimeoutMs = 1000;
constexpr size_t kMostWaitingPeers = 8;

struct SingleInstance::Peer {
  SingleInstance* owner = nullptr;
  int fd = -1;
  unsigned readWatch = 0;
  unsigned timeout = 0;
  std::string received;
};

SingleInstance::SingleInstance(std::string dir, std::string key)
    : m_lockPath(dir + "/quorin-login-" + key + ".lock"), m_socketPath(dir + "/quorin-login-" + key + ".sock") {}

SingleInstance::~SingleInstance() { Close(); }

void SingleInstance::Close() {
  if (m_watch) g_source_remove(m_watch);
  m_watch = 0;
  while (!m_peers.empty()) DropPeer(m_peers.front().get());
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
  int accepted = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (accepted < 0) return G_SOURCE_CONTINUE;
  if (self->m_peers.size() >= kMostWaitingPeers) self->DropPeer(self->m_peers.front().get());
  auto peer = std::make_unique<Peer>();
  peer->owner = self;
  peer->fd = accepted;
  peer->readWatch = g_unix_fd_add_full(G_PRIORITY_LOW, accepted, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                       reinterpret_cast<GUnixFDSourceFunc>(&SingleInstance::OnPeerReadable),
                                       peer.get(), nullptr);
  peer->timeout = g_timeout_add(kPeerTimeoutMs, &SingleInstance::OnPeerTimeout, peer.get());
  self->m_peers.push_back(std::move(peer));
  return G_SOURCE_CONTINUE;
}

// A later start writes its request at once; anything else is dropped.
int SingleInstance::OnPeerReadable(int fd, unsigned, void* data) {
  auto* peer = static_cast<Peer*>(data);
  SingleInstance* self = peer->owner;
  char buffer[kMostRequestBytes];
  ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return G_SOURCE_CONTINUE;
  if (n > 0) peer->received.append(buffer, static_cast<size_t>(n));
  const bool lineDone = peer->received.find('\n') != std::string::npos;
  if (n > 0 && !lineDone && peer->received.size() < kMostRequestBytes) return G_SOURCE_CONTINUE;
  std::string token;
  if (ParseRequest(peer->received, &token)) {
    self->m_activationToken = token;
    if (self->m_onAnotherStart) self->m_onAnotherStart();
    (void)!send(fd, kAnswer, sizeof(kAnswer) - 1, MSG_NOSIGNAL);
  }
  // The watch ends with this call: it is not removed again.
  peer->readWatch = 0;
  self->DropPeer(peer);
  return G_SOURCE_REMOVE;
}

int SingleInstance::OnPeerTimeout(void* data) {
  auto* peer = static_cast<Peer*>(data);
  peer->timeout = 0;
  peer->owner->DropPeer(peer);
  return G_SOURCE_REMOVE;
}

void SingleInstance::DropPeer(Peer* peer) {
  if (peer->readWatch) g_source_remove(peer->readWatch);
  if (peer->timeout) g_source_remove(peer->timeout);
  close(peer->fd);
  for (auto it = m_peers.begin(); it != m_peers.end(); ++it)
    if (it->get() == peer) {
      m_peers.erase(it);
      break;
    }
}

bool SingleInstance::AskRunningToShow(int timeoutMs, const std::string& activationToken) {
  const std::string request =
      std::string(kRequest) + (ValidToken(activationToken) ? " " + activationToken : std::string()) + "\n";
  sockaddr_un address;
  if (!FillAddress(m_socketPath, &address)) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The running shell may have taken the lock but not yet be listening.
  while (std::chrono::steady_clock::now() < deadline) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
      bool answered = send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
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
  std::string runtime = PrivateRuntimeDirectory();
  if (!runtime.empty()) return runtime;
  std::string dir = "/tmp/quorin-login-" + std::to_string(geteuid());
  mkdir(dir.c_str(), 0700);
  return IsPrivateDirectory(dir.c_str()) ? dir : "";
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
