// The private rendezvous of the channel: a Unix-domain socket in a
// directory only this user can enter, and a random token the connecting
// side must present first. The peer's user id is checked as well.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace channel {

// A directory of mode 0700 made once per process (under XDG_RUNTIME_DIR
// when that is a private directory of ours, else under /tmp). Empty when
// none could be made.
std::string PrivateSocketDirectory();

// Removes the directories (and their sockets) that processes of ours left
// in base when they were killed: named after a process that has ended.
// PrivateSocketDirectory does this once before making its own.
void RemoveDeadSocketDirectories(const std::string& base);

// 128 random bits as 32 lower-case hex digits; empty if the system has no
// randomness to give.
std::string RandomToken();

// Compares in time independent of where the texts differ.
bool TokensEqual(const std::string& a, const std::string& b);

// A listening socket at path (an old socket file there is replaced); -1 on
// failure. The socket is non-blocking and close-on-exec.
int ListenUnix(const std::string& path);
// A connected, blocking socket; -1 on failure.
int ConnectUnix(const std::string& path);
// Accepts one pending connection; -1 when none is pending. A connection
// from another user is closed and refused.
int AcceptPeer(int listenFd);
// One send of bytes on a connected socket with a descriptor attached to
// them, as send() (without SIGPIPE): the descriptor goes with the first
// byte sent.
ssize_t SendWithDescriptor(int fd, const std::string& bytes, int descriptor);
// Descriptors one read has room for; the system closes any more that came
// with the bytes.
constexpr size_t kDescriptorsPerRead = 4;
// One read of a connected socket, as recv(), taking the descriptors that
// came with the bytes into *descriptors (close-on-exec); beyond
// `maxDescriptors` in all they are closed at once.
ssize_t ReceiveWithDescriptors(int fd, char* buffer, size_t size, std::vector<int>* descriptors, size_t maxDescriptors);

// The connected peer's process id as this process sees it (a sandboxed
// peer knows only its id in its own namespace); 0 when unknown.
int PeerProcessId(int fd);

// Watches fd for up to `micros` microseconds without sleeping; true as
// soon as it is readable, with poll()'s events in *seen when given
// (POLLRDHUP: the peer has ended its side). For an answer expected within
// microseconds: a thread that sleeps and is woken pays far more than that
// on an idle machine (the processor's deep idle states, a virtual
// machine's halted processor), more than the exchange itself.
bool ReadableSoon(int fd, int micros, short* seen = nullptr);

}  // namespace channel
