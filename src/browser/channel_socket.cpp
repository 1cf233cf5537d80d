/*
 * Sets up the channel's rendezvous: one private directory per process for its sockets (after
 * removing those left by ended processes), random hex tokens and their comparison, listening,
 * connecting and accepting Unix sockets that check the peer's user id, and one-read sends and
 * receives that carry descriptors. A listening side gets a directory from PrivateSocketDirectory,
 * listens there with ListenUnix and takes peers with AcceptPeer, while the connecting side uses
 * ConnectUnix. ReadableSoon polls without sleeping for answers due within microseconds.
 */
#include "channel_socket.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "framework/system/private_directory.h"

namespace channel {

namespace {

// Refuses an empty path or one of sizeof(sun_path) bytes or more, because the copy includes the
// terminating NUL.
bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Kept in a function-local static so the exit handler can still reach the path.
std::string& DirectoryPath() {
  static std::string path;
  return path;
}

constexpr const char kPrefix[] = "quorin-browser-";

// Only sockets and links (the browser's name for the extension's folder)
// are ever made in our directories; nothing else is removed.
void RemoveSocketDirectory(const std::string& dir) {
  // lstat rather than stat, so a link is removed itself and its target is left alone. Anything
  // other than sockets and links stays, and then rmdir fails and keeps the directory.
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* entry = ::readdir(d)) {
      std::string path = dir + "/" + entry->d_name;
      struct stat st;
      if (::lstat(path.c_str(), &st) == 0 && (S_ISSOCK(st.st_mode) || S_ISLNK(st.st_mode))) ::unlink(path.c_str());
    }
    ::closedir(d);
  }
  ::rmdir(dir.c_str());
}

// A program that ends without destroying its browsers (exit from a
// handler) still leaves nothing behind.
// A forked child that exits normally must not take its parent's sockets.
pid_t g_directoryOwner = 0;

void RemoveDirectoryAtExit() {
  // Nothing is removed when no directory was made or the process is not the one that made it.
  if (!DirectoryPath().empty() && ::getpid() == g_directoryOwner) RemoveSocketDirectory(DirectoryPath());
}

}  // namespace

// Entries are named prefix, process id, '-', then mkdtemp's suffix. kill with signal 0 only probes
// the process; only ESRCH counts as ended, while EPERM means it exists under another user.
// IsPrivateDirectory is checked before removing anything.
void RemoveDeadSocketDirectories(const std::string& base) {
  DIR* d = ::opendir(base.c_str());
  if (!d) return;
  while (dirent* entry = ::readdir(d)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) continue;
    char* end = nullptr;
    // strtol stops at the '-' after the digits, and the following check requires that '-', so a
    // name without one is skipped.
    long pid = std::strtol(name + sizeof kPrefix - 1, &end, 10);
    if (pid <= 0 || !end || *end != '-') continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::string path = base + "/" + name;
    if (IsPrivateDirectory(path.c_str())) RemoveSocketDirectory(path);
  }
  ::closedir(d);
}

std::string PrivateSocketDirectory() {
  // Runs once per process, on the first call; a later call never retries a failed attempt.
  static bool made = [] {
    const std::string runtime = PrivateRuntimeDirectory();
    const std::string base = runtime.empty() ? "/tmp" : runtime;
    RemoveDeadSocketDirectories(base);
    // mkdtemp replaces the six X's in the buffer in place, which is why data() of the string is
    // passed.
    std::string pattern = base + "/" + kPrefix + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return false;
    ::chmod(pattern.c_str(), 0700);
    DirectoryPath() = pattern;
    g_directoryOwner = ::getpid();
    // Registered only after the directory exists, so the handler has a path to remove.
    std::atexit(RemoveDirectoryAtExit);
    return true;
  }();
  // Someone may have removed it meanwhile; then there is nothing to offer.
  if (!made || !IsPrivateDirectory(DirectoryPath().c_str())) return std::string();
  return DirectoryPath();
}

std::string RandomToken() {
  unsigned char bytes[16];
  size_t got = 0;
  // getrandom may return fewer bytes than asked; the loop continues from where it stopped. EINTR
  // retries, while any other error gives an empty token.
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::string();
    }
    got += static_cast<size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    // High nibble first, so the byte 0xA7 becomes "a7" and 16 bytes give 32 digits.
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 15]);
  }
  return token;
}

bool TokensEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Every byte pair is folded into diff, so the loop always runs the full length instead of
  // stopping at the first difference.
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

int ListenUnix(const std::string& path) {
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  ::unlink(path.c_str());
  // The socket file is made readable and writable by its owner only, on top of the directory's
  // mode; any failure closes the socket.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
      ::listen(fd, 16) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int ConnectUnix(const std::string& path) {
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A connect interrupted by a signal is tried again; any other failure closes the socket.
  while (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno == EINTR) continue;
    ::close(fd);
    return -1;
  }
  return fd;
}

int AcceptPeer(int listenFd) {
  for (;;) {
    // The listening socket is non-blocking, so with nothing pending accept4 fails with EAGAIN and
    // -1 is returned.
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    ucred cred;
    socklen_t len = sizeof cred;
    // The peer's credentials come from the kernel; a peer whose uid differs from this process's
    // effective uid is closed and the loop takes the next one.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid()) return fd;
    ::close(fd);  // another user: refuse and look at the next one
  }
}

// Busy-polls with a zero timeout, measuring time on the monotonic clock; with micros of 0 it polls
// exactly once.
bool ReadableSoon(int fd, int micros, short* seen) {
  timespec start;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) > 0) {
      if (seen) *seen = p.revents;
      return true;
    }
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond difference may be negative; for example start 5.999900000 s and now
    // 6.000100000 s give 1000000 + (100000 - 999900000) / 1000 = 200 microseconds.
    long elapsed = (now.tv_sec - start.tv_sec) * 1000000L + (now.tv_nsec - start.tv_nsec) / 1000;
    if (elapsed >= micros) return false;
  }
}

ssize_t SendWithDescriptor(int fd, const std::string& bytes, int descriptor) {
  iovec part{const_cast<char*>(bytes.data()), bytes.size()};
  // Room for exactly one descriptor in the control data, zeroed before the header is filled in.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&message);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(c), &descriptor, sizeof descriptor);
  ssize_t n;
  do {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of SIGPIPE; a partial send
    // returns its byte count like send().
    n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t ReceiveWithDescriptors(int fd, char* buffer, size_t size, std::vector<int>* descriptors, size_t maxDescriptors) {
  iovec part{buffer, size};
  // Room for kDescriptorsPerRead descriptors; the kernel closes any beyond that.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kDescriptorsPerRead)];
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  // MSG_CMSG_CLOEXEC marks the received descriptors close-on-exec as they arrive; on error no
  // control data is looked at.
  ssize_t n = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
  if (n < 0) return n;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    // The descriptor count follows from the payload length; a cmsg_len of CMSG_LEN(8) holds two
    // descriptors.
    const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int received;
      std::memcpy(&received, CMSG_DATA(c) + i * sizeof(int), sizeof received);
      // maxDescriptors bounds the vector's total size, including entries already in it; the
      // surplus is closed at once so none leaks.
      if (descriptors->size() < maxDescriptors)
        descriptors->push_back(received);
      else
        ::close(received);
    }
  }
  return n;
}

int PeerProcessId(int fd) {
  ucred cred;
  socklen_t len = sizeof cred;
  // Returns 0 when the credentials cannot be read.
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 ? static_cast<int>(cred.pid) : 0;
}

}  // namespace channel
