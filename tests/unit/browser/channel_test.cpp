#include <gtest/gtest.h>
#include <glib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser/channel.h"
#include "browser/channel_lane.h"
#include "browser/channel_protocol.h"
#include "browser/channel_socket.h"
#include "browser/extension_server.h"
#include "test_files.h"

using channel::Channel;
using channel::Frame;
using channel::Value;

namespace {

Frame Answer(const std::string& op, std::vector<Value> args = {}) {
  Frame f;
  f.op = op;
  f.args = std::move(args);
  return f;
}

// Serves a channel on its own thread until told to stop or the
// connection ends.
void ServeUntilStopped(Channel& link, std::atomic<bool>& stop) {
  while (!stop && link.IsOpen()) {
    pollfd p{link.Fd(), POLLIN, 0};
    if (::poll(&p, 1, 100) > 0 && !link.Pump()) break;
  }
}

// Both ways the frames can travel: the socket alone, and requests and
// replies by the lane beside it.
TEST(Channel, CallsNestInBothDirectionsInTheOrderSent) {
  for (bool lane : {false, true}) {
    SCOPED_TRACE(lane ? "by the lane" : "by the socket");
    int fds[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    Channel shell(fds[0]);
    Channel page(fds[1]);
    if (lane) {
      page.AcceptLanes();
      ASSERT_TRUE(shell.OfferLane());
      page.Pump();
      ASSERT_TRUE(page.HasLane());
    }
    std::atomic<bool> stop{false};
    std::vector<std::string> log;  // written by whichever side runs; the calls are strictly nested

    // The page's request leads the shell to tell the page something and
    // then ask it, and the page asks the shell again before anyone has
    // answered. The event goes by the socket, the request after it may go
    // by the lane: the page hears them in that order all the same.
    page.SetRequestHandler([&](const Frame& r) {
      log.push_back("page serves " + r.op);
      if (r.op == "document") {
        auto inner = page.Call("innermost", {});
        return Answer("value", {Value::String("doc+" + (inner ? inner->args[0].text : std::string("lost")))});
      }
      return Answer("error");
    });
    page.SetEventHandler([&](const Frame& e) { log.push_back("page hears " + e.op); });
    shell.SetRequestHandler([&](const Frame& r) {
      log.push_back("shell serves " + r.op);
      if (r.op == "login") {
        shell.SendEvent("progress", {});
        auto doc = shell.Call("document", {});
        return Answer("value", {Value::String("logged in with " + (doc ? doc->args[0].text : std::string("lost")))});
      }
      if (r.op == "innermost") return Answer("value", {Value::String("deep")});
      return Answer("error");
    });
    std::thread shellThread([&] { ServeUntilStopped(shell, stop); });
    auto reply = page.Call("login", {Value::String("payload")});
    auto again = page.Call("innermost", {});
    stop = true;
    shellThread.join();

    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ("value", reply->op);
    EXPECT_EQ("logged in with doc+deep", reply->args[0].text);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ("deep", again->args[0].text);
    EXPECT_EQ((std::vector<std::string>{"shell serves login", "page hears progress", "page serves document",
                                        "shell serves innermost", "shell serves innermost"}),
              log);
  }
}

TEST(Channel, ALostPeerEndsTheWait) {
  int fds[2];
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  Channel page(fds[0]);
  std::thread peer([fd = fds[1]] {
    char buffer[256];
    (void)::recv(fd, buffer, sizeof buffer, 0);  // takes the request, then goes away
    ::close(fd);
  });
  EXPECT_FALSE(page.Call("get", {Value::String("piqnwg")}).has_value());
  peer.join();
  EXPECT_FALSE(page.IsOpen());
}

TEST(Channel, AReplyThatArrivedJustBeforeTheEndStillAnswers) {
  int fds[2];
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  Channel page(fds[0]);
  // The reply to the first call and the end of the stream, both waiting
  // before the call is made: one read takes in both.
  const std::string reply =
      channel::EncodeFrame(Frame{channel::FrameKind::kReply, 1, channel::kReplyValue, {Value::String("Xfspry")}});
  ASSERT_EQ(static_cast<ssize_t>(reply.size()), ::send(fds[1], reply.data(), reply.size(), 0));
  ::shutdown(fds[1], SHUT_WR);
  auto got = page.Call(channel::kGet, {Value::String("piqnwg")});
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ("Xfspry", got->args.at(0).text);
  EXPECT_FALSE(page.IsOpen());
  ::close(fds[1]);
}

// A peer that does not keep to the format: raw bytes on its end of the
// socket.
// Blocking or not: a channel's socket is non-blocking.
bool WaitFor(int fd, short events) {
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, 10000) > 0;
}
void SendRaw(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EAGAIN && WaitFor(fd, POLLOUT)) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}
// The next well-formed frame arriving on a raw end.
std::optional<Frame> ReceiveRaw(int fd, std::string& buffer) {
  for (;;) {
    Frame frame;
    size_t used = 0;
    if (channel::DecodeFrame(buffer.data(), buffer.size(), &frame, &used) == channel::DecodeStatus::kFrame) {
      buffer.erase(0, used);
      return frame;
    }
    char chunk[4096];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EAGAIN && WaitFor(fd, POLLIN)) continue;
    if (n <= 0) return std::nullopt;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}
std::string U32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}
std::string Framed(const std::string& body) { return U32(static_cast<uint32_t>(body.size())) + body; }
Frame Request(uint32_t callId, const std::string& op, std::vector<Value> args) {
  return Frame{channel::FrameKind::kRequest, callId, op, std::move(args)};
}

long PeakResidentKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(Channel, FramesThatCannotBeReadArePassedOverAndAnsweredWhileTheConnectionStays) {
  int fds[2];
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  Channel shell(fds[0]);
  shell.SetRequestHandler([](const Frame& r) {
    return Answer(channel::kReplyValue, {Value::String(r.op == channel::kGet ? "Xfspry" : "?")});
  });
  std::vector<uint64_t> refused;
  shell.SetRefusalHandler([&](const channel::FrameHead& head) { refused.push_back(head.total); });

  // Far larger than any frame may be: passing it over must not hold it.
  const uint32_t hugeBody = 200u * 1024 * 1024;
  [[maybe_unused]] const long peakBefore = PeakResidentKiB();
  std::atomic<bool> done{false};
  std::vector<Frame> replies;
  std::thread peer([&, fd = fds[1]] {
    SendRaw(fd, Framed(std::string("\x07", 1) + U32(0) + U32(0) + U32(0)));  // an event of no kind
    SendRaw(fd, Framed(std::string("\x01", 1) + U32(77) + U32(100) + "op"));  // a request whose name overruns
    SendRaw(fd, U32(hugeBody) + std::string("\x01", 1) + U32(78));
    const std::string chunk(1024 * 1024, 'j');
    for (uint32_t left = hugeBody - 5; left > 0;) {
      uint32_t n = std::min<uint32_t>(left, static_cast<uint32_t>(chunk.size()));
      SendRaw(fd, chunk.substr(0, n));
      left -= n;
    }
    SendRaw(fd, channel::EncodeFrame(Request(79, channel::kGet, {Value::String("piqnwg")})));
    std::string buffer;
    for (int i = 0; i < 3; ++i)
      if (auto reply = ReceiveRaw(fd, buffer)) replies.push_back(*reply);
    done = true;
  });
  while (!done && shell.IsOpen()) {
    pollfd p{shell.Fd(), POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) shell.Pump();
  }
  peer.join();

  EXPECT_TRUE(shell.IsOpen());
  EXPECT_EQ((std::vector<uint64_t>{17, 15, 4ull + hugeBody}), refused);
  ASSERT_EQ(3u, replies.size());
  struct Expected {
    uint32_t callId;
    const char* op;
  } expected[] = {{77, channel::kReplyError}, {78, channel::kReplyError}, {79, channel::kReplyValue}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(channel::FrameKind::kReply, replies[i].kind);
    EXPECT_EQ(expected[i].callId, replies[i].callId);
    EXPECT_EQ(expected[i].op, replies[i].op);
  }
  EXPECT_EQ("Xfspry", replies[2].args.at(0).text);
#ifndef __SANITIZE_ADDRESS__
  // AddressSanitizer keeps freed blocks in quarantine, so resident memory
  // says nothing about what the channel held there.
  EXPECT_LT(PeakResidentKiB() - peakBefore, 64 * 1024) << "the frame passed over was held in memory";
#endif
  ::close(fds[1]);
}

TEST(Channel, ACallEndsWithAnErrorWhenItsRequestOrReplyCannotTravel) {
  int fds[2];
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  Channel page(fds[0]);
  std::atomic<bool> stop{false};
  const std::string tooLarge(channel::kMaxFrameBody, 'x');

  // Refused before it is sent: the peer hears nothing of it.
  auto refused = page.Call(channel::kCall, {Value::Int(10001), Value::String(tooLarge)});
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(channel::kReplyError, refused->op);
  pollfd p{fds[1], POLLIN, 0};
  EXPECT_EQ(0, ::poll(&p, 1, 0)) << "a request too large for a frame was sent";

  // The reply cannot be read, then one too large to send: the peer plays
  // the shell from a thread; each call still ends, and the next one works.
  std::thread shellSide([&, fd = fds[1]] {
    std::string buffer;
    auto first = ReceiveRaw(fd, buffer);
    if (!first) return;
    SendRaw(fd, Framed(std::string("\x02", 1) + U32(first->callId) + U32(1000) + "zz"));
    Channel shell(fd);
    shell.SetRequestHandler([&](const Frame& r) {
      return Answer(channel::kReplyValue, {Value::String(r.args.at(0).text == "big" ? tooLarge : "Xfspry")});
    });
    ServeUntilStopped(shell, stop);
  });
  struct Case {
    const char* name;
    const char* op;
  } cases[] = {{"first", channel::kReplyError}, {"big", channel::kReplyError}, {"piqnwg", channel::kReplyValue}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = page.Call(channel::kGet, {Value::String(c.name)});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(c.op, reply->op);
  }
  EXPECT_TRUE(page.IsOpen());
  stop = true;
  shellSide.join();
}

// Frames may already be buffered (taken in while writing) when the socket
// has nothing more to read.
template <class Done>
void PumpUntil(Channel& link, Done done) {
  while (!done() && link.IsOpen()) {
    pollfd p{link.Fd(), POLLIN, 0};
    if (link.HasBufferedFrame() || ::poll(&p, 1, 100) > 0) link.Pump();
  }
}

TEST(Channel, BothSidesWritingLargeFramesAtOnceDoNotDeadlock) {
  int fds[2];
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  Channel a(fds[0]), b(fds[1]);
  const std::string big(4 * 1024 * 1024, 'x');
  std::string gotByA, gotByB;
  a.SetEventHandler([&](const Frame& e) { gotByA = e.args[0].text; });
  b.SetEventHandler([&](const Frame& e) { gotByB = e.args[0].text; });
  // Far more than a socket buffer holds, in both directions at once.
  std::thread other([&] {
    b.SendEvent("big", {Value::String(big)});
    PumpUntil(b, [&] { return !gotByB.empty(); });
  });
  a.SendEvent("big", {Value::String(big)});
  PumpUntil(a, [&] { return !gotByA.empty(); });
  other.join();
  EXPECT_EQ(big.size(), gotByA.size());
  EXPECT_EQ(big.size(), gotByB.size());
}

// What the other side puts on the lane is as untrusted as what it sends on
// the socket: a frame that cannot be read is answered with an error, a
// false count of socket bytes neither holds up the frame nor keeps this
// side reading, and the connection goes on.
TEST(Channel, WhatALaneBringsIsNotTrusted) {
  int fds[2];
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  Channel shell(fds[0]);
  std::vector<uint64_t> refused;
  shell.SetRefusalHandler([&](const channel::FrameHead& head) { refused.push_back(head.total); });
  shell.SetRequestHandler([](const Frame&) { return Answer(channel::kReplyValue, {Value::String("Xfspry")}); });
  ASSERT_TRUE(shell.OfferLane());

  // The other side, by hand: it takes the lane's memory as sent.
  char bytes[64];
  std::vector<int> memory;
  ASSERT_GT(channel::ReceiveWithDescriptors(fds[1], bytes, sizeof bytes, &memory, 1), 0);
  ASSERT_EQ(1u, memory.size());
  // The lane's memory cannot be resized under the shell.
  EXPECT_NE(0, ::ftruncate(memory[0], 4096));
  std::unique_ptr<channel::Lane> lane = channel::Lane::Attach(memory[0], channel::Lane::Size());
  ::close(memory[0]);
  ASSERT_TRUE(lane);

  const std::string ring = channel::EncodeFrame(Frame{channel::FrameKind::kEvent, 0, channel::kRing, {}});
  std::string buffer;
  struct Case {
    const char* what;
    std::string frame;
    uint64_t mark;  // socket bytes the frame claims came before it
    const char* answer;
  } cases[] = {
      {"a request", channel::EncodeFrame(Request(5, channel::kGet, {Value::String("piqnwg")})), 0, channel::kReplyValue},
      {"a request whose name overruns", Framed(std::string("\x01", 1) + U32(6) + U32(100) + "op"), 0,
       channel::kReplyError},
      {"a request claiming bytes never sent", channel::EncodeFrame(Request(7, channel::kGet, {})), 1u << 30,
       channel::kReplyValue},
  };
  uint32_t id = 5;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(lane->Post(k.frame, k.mark));
    SendRaw(fds[1], ring);
    // The shell answers by the lane, since the lane is free.
    for (int i = 0; i < 1000 && !lane->Waiting(nullptr); ++i) {
      WaitFor(shell.Fd(), POLLIN);
      shell.Pump();
    }
    std::string answer;
    ASSERT_TRUE(lane->Take(&answer));
    Frame decoded;
    size_t used = 0;
    ASSERT_EQ(channel::DecodeStatus::kFrame, channel::DecodeFrame(answer.data(), answer.size(), &decoded, &used));
    EXPECT_EQ(id++, decoded.callId);
    EXPECT_EQ(k.answer, decoded.op);
    EXPECT_TRUE(shell.IsOpen());
  }
  EXPECT_EQ(1u, refused.size());

  // The other side says it wrote more to the socket than it did: the shell
  // looks once, then no longer believes the count.
  lane->NoteSent(uint64_t{1} << 40);
  EXPECT_TRUE(shell.AwaitSoon(1000));
  EXPECT_TRUE(shell.HandleArrived());
  EXPECT_FALSE(shell.AwaitSoon(1000));
  EXPECT_FALSE(shell.StopWatching());
  ::close(fds[1]);
}

TEST(ChannelLane, OnlyASealedMemoryOfTheRightSizeIsTaken) {
  const uint64_t size = channel::Lane::Size();
  struct Case {
    const char* what;
    uint64_t announced;
    uint64_t actual;
    bool sealed;
    bool taken;
  } cases[] = {
      {"as made", size, size, true, true},
      {"not sealed", size, size, false, false},
      {"announced smaller", size / 2, size, true, false},
      {"smaller than announced", size, size / 2, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    int fd = ::memfd_create("lane-test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ::ftruncate(fd, static_cast<off_t>(k.actual)));
    if (k.sealed) {
      ASSERT_EQ(0, ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL));
    }
    EXPECT_EQ(k.taken, channel::Lane::Attach(fd, k.announced) != nullptr);
    ::close(fd);
  }
}

TEST(ChannelSocket, TheRendezvousIsPrivate) {
  std::string dir = channel::PrivateSocketDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir, channel::PrivateSocketDirectory());
  struct stat st;
  ASSERT_EQ(0, ::stat(dir.c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 0777);
  EXPECT_EQ(::geteuid(), st.st_uid);

  std::string path = dir + "/unit-test";
  int listener = channel::ListenUnix(path);
  ASSERT_GE(listener, 0);
  ASSERT_EQ(0, ::stat(path.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  EXPECT_EQ(-1, channel::AcceptPeer(listener)) << "nobody is waiting yet";
  int client = channel::ConnectUnix(path);
  ASSERT_GE(client, 0);
  int accepted = channel::AcceptPeer(listener);
  EXPECT_GE(accepted, 0);
  ::close(client);
  ::close(accepted);
  ::close(listener);
  ::unlink(path.c_str());
  EXPECT_EQ(-1, channel::ConnectUnix(dir + "/nothing-here"));
}

TEST(ChannelSocket, DirectoriesOfKilledProcessesAreSweptAway) {
  TempDir folder;
  const std::string base = folder.Path();
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);  // a process id that no longer runs
  struct Case {
    std::string name;
    mode_t mode;
    bool swept;
  } cases[] = {
      {"quorin-browser-" + std::to_string(child) + "-aaaaaa", 0700, true},
      {"quorin-browser-" + std::to_string(::getpid()) + "-bbbbbb", 0700, false},  // still running
      {"quorin-browser-" + std::to_string(child) + "-cccccc", 0755, false},       // not a private one of ours
      {"quorin-browser-xyz", 0700, false},
      {"other-" + std::to_string(child) + "-dddddd", 0700, false},
  };
  for (const Case& c : cases) {
    std::string dir = base + "/" + c.name;
    ASSERT_EQ(0, ::mkdir(dir.c_str(), c.mode));
    ::chmod(dir.c_str(), c.mode);
    int socket = channel::ListenUnix(dir + "/b1");
    ASSERT_GE(socket, 0);
    ::close(socket);
    // The browser's link to the extension's folder goes too, not what it names.
    ASSERT_EQ(0, ::symlink(base.c_str(), (dir + "/extension").c_str()));
  }
  channel::RemoveDeadSocketDirectories(base);
  for (const Case& c : cases) {
    std::string dir = base + "/" + c.name;
    struct stat st;
    EXPECT_EQ(!c.swept, ::stat(dir.c_str(), &st) == 0) << c.name;
    ::unlink((dir + "/b1").c_str());
    ::unlink((dir + "/extension").c_str());
    ::rmdir(dir.c_str());
  }
  struct stat st;
  EXPECT_EQ(0, ::stat(base.c_str(), &st));
}

TEST(ChannelSocket, TokensAreRandomAndComparedWhole) {
  std::string a = channel::RandomToken(), b = channel::RandomToken();
  EXPECT_EQ(32u, a.size());
  EXPECT_EQ(std::string::npos, a.find_first_not_of("0123456789abcdef"));
  EXPECT_NE(a, b);
  struct Case {
    std::string x, y;
    bool equal;
  } cases[] = {{a, a, true}, {a, b, false}, {a, a.substr(0, 31), false}, {a, a + "0", false}, {"", "", true}};
  for (const Case& c : cases) EXPECT_EQ(c.equal, channel::TokensEqual(c.x, c.y)) << c.x << " / " << c.y;
}

// The shell's side: only a peer that presents the token is heard.
class RecordingDelegate : public ExtensionServer::Delegate {
 public:
  Frame OnExtensionRequest(const Frame& request) override {
    requests.push_back(request.op);
    return Answer(channel::kReplyValue, {Value::String("Xfspry")});
  }
  void OnExtensionEvent(const Frame& event) override { events.push_back(event.op); }
  std::vector<std::string> requests, events;
};

void Spin(int rounds) {
  for (int i = 0; i < rounds; ++i) g_main_context_iteration(nullptr, FALSE);
}

TEST(ExtensionServer, OnlyAPeerWithTheTokenIsHeard) {
  RecordingDelegate delegate;
  ExtensionServer server(&delegate);
  ASSERT_TRUE(server.Start());

  const std::vector<Value> rightHello = {Value::String(server.Token()), Value::Int(4242)};
  struct Case {
    const char* what;
    std::string before;        // raw bytes sent first
    std::vector<Value> hello;  // empty: send a request first instead
    bool heard;
  } cases[] = {
      {"right token", "", rightHello, true},
      {"wrong token", "", {Value::String(channel::RandomToken()), Value::Int(1)}, false},
      {"token cut short", "", {Value::String(server.Token().substr(1)), Value::Int(1)}, false},
      {"no hello at all", "", {}, false},
      {"a frame that cannot be read before the hello", Framed(std::string("\x09", 1) + U32(0)), rightHello, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    delegate.requests.clear();
    delegate.events.clear();
    Channel peer(channel::ConnectUnix(server.SocketPath()));
    ASSERT_TRUE(peer.IsOpen());
    SendRaw(peer.Fd(), c.before);
    if (!c.hello.empty()) peer.SendEvent(channel::kHello, c.hello);
    peer.SendEvent(channel::kNavigated, {});
    // The server answers from the main loop; a thread plays the page.
    std::optional<Frame> reply;
    std::thread page([&] { reply = peer.Call(channel::kGet, {Value::String("piqnwg")}); });
    for (int i = 0; i < 200 && delegate.requests.empty(); ++i) {
      Spin(10);
      ::usleep(2000);
    }
    Spin(10);
    page.join();  // a refused peer's wait ends when the server hangs up
    if (c.heard) {
      ASSERT_TRUE(reply.has_value());
      EXPECT_EQ("Xfspry", reply->args[0].text);
      EXPECT_EQ((std::vector<std::string>{channel::kNavigated}), delegate.events);
      // The kernel's word on who connected, not the hello's: a sandboxed
      // web process knows only its id in its own namespace.
      EXPECT_EQ((std::vector<int>{static_cast<int>(::getpid())}), server.PeerProcessIds());
    } else {
      EXPECT_FALSE(reply.has_value());
      EXPECT_TRUE(delegate.events.empty());
      EXPECT_TRUE(delegate.requests.empty());
    }
  }
}

// A heard web process stays heard whatever it sends, and one whose
// connection was lost is heard again on a new one.
TEST(ExtensionServer, AHeardPeerKeepsItsConnectionAndMayConnectAgain) {
  RecordingDelegate delegate;
  ExtensionServer server(&delegate);
  ASSERT_TRUE(server.Start());
  auto ask = [&](Channel& peer) {
    std::optional<Frame> reply;
    std::thread page([&] { reply = peer.Call(channel::kGet, {Value::String("piqnwg")}); });
    size_t before = delegate.requests.size();
    for (int i = 0; i < 500 && delegate.requests.size() == before; ++i) {
      Spin(10);
      ::usleep(2000);
    }
    page.join();
    return reply && reply->op == channel::kReplyValue ? reply->args.at(0).text : std::string("no answer");
  };
  {
    Channel peer(channel::ConnectUnix(server.SocketPath()));
    peer.SendEvent(channel::kHello, {Value::String(server.Token()), Value::Int(4242)});
    EXPECT_EQ("Xfspry", ask(peer));
    // Not a frame at all, then a request too large to read: each is
    // answered or dropped, and the connection serves the next request.
    SendRaw(peer.Fd(), Framed(std::string("\x09", 1) + U32(0)));
    std::optional<Frame> refused;
    std::thread page([&] {
      SendRaw(peer.Fd(), U32(channel::kMaxFrameBody + 1) + std::string("\x01", 1) + U32(900) +
                             std::string(channel::kMaxFrameBody - 4, 'j'));
      std::string buffer;
      refused = ReceiveRaw(peer.Fd(), buffer);
    });
    for (int i = 0; i < 5000 && !refused; ++i) {
      Spin(10);
      ::usleep(1000);
    }
    page.join();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(900u, refused->callId);
    EXPECT_EQ(channel::kReplyError, refused->op);
    EXPECT_EQ("Xfspry", ask(peer));
    EXPECT_EQ((std::vector<int>{static_cast<int>(::getpid())}), server.PeerProcessIds());
  }
  // The first connection is gone; the same process comes back.
  Spin(50);
  Channel again(channel::ConnectUnix(server.SocketPath()));
  again.SendEvent(channel::kHello, {Value::String(server.Token()), Value::Int(4242)});
  EXPECT_EQ("Xfspry", ask(again));
  // The process is the one the kernel names, not the one the hello claims.
  EXPECT_EQ((std::vector<int>{static_cast<int>(::getpid())}), server.PeerProcessIds());
}

// Calls that follow one another closely are served back to back, yet a
// page that never stops calling does not hold the shell's main loop. Each
// request served here puts the next one on the socket at once, so the
// shell always finds another; the main loop must still come round (a
// timer of no delay runs each time it does) while they are served.
class ChainingDelegate : public ExtensionServer::Delegate {
 public:
  Frame OnExtensionRequest(const Frame&) override {
    // The page's side drops the answers so far and asks again.
    char answers[4096];
    while (::recv(peerFd, answers, sizeof answers, MSG_DONTWAIT) > 0) {
    }
    if (++served < kChain) SendRaw(peerFd, next);
    else if (ticksAtEnd < 0) ticksAtEnd = ticks;
    return Answer(channel::kReplyValue, {Value::Int(served)});
  }
  void OnExtensionEvent(const Frame&) override {}
  static constexpr int kChain = 6000;
  int peerFd = -1;
  std::string next;
  int served = 0;
  int ticks = 0;
  int ticksAtEnd = -1;
};

TEST(ExtensionServer, APageThatNeverStopsCallingLeavesTheMainLoopItsTurns) {
  ChainingDelegate delegate;
  ExtensionServer server(&delegate);
  ASSERT_TRUE(server.Start());
  Channel peer(channel::ConnectUnix(server.SocketPath()));
  delegate.peerFd = peer.Fd();
  delegate.next = channel::EncodeFrame(Frame{channel::FrameKind::kRequest, 1, channel::kGet, {Value::String("piqnwg")}});
  guint turns = g_timeout_add(0, [](gpointer d) -> gboolean {
    ++static_cast<ChainingDelegate*>(d)->ticks;
    return G_SOURCE_CONTINUE;
  }, &delegate);
  peer.SendEvent(channel::kHello, {Value::String(server.Token()), Value::Int(4242)});
  Spin(20);
  const int ticksBefore = delegate.ticks;
  SendRaw(peer.Fd(), delegate.next);
  for (int i = 0; i < 100000 && delegate.ticksAtEnd < 0; ++i) g_main_context_iteration(nullptr, FALSE);
  g_source_remove(turns);
  ASSERT_EQ(delegate.served, ChainingDelegate::kChain);
  EXPECT_GE(delegate.ticksAtEnd - ticksBefore, 2) << "turns of the main loop while the calls went on";
}

}  // namespace

// A web process that takes the lane: a loop of calls is answered in full
// by it, the lane's own frames never reach the delegate, and the main loop
// comes round while the calls go on (the shell watches the lane only for
// a while before it turns to the rest of its work).
TEST(ExtensionServer, CallsByTheLaneAreAnsweredWhileTheMainLoopKeepsItsTurns) {
  RecordingDelegate delegate;
  ExtensionServer server(&delegate);
  ASSERT_TRUE(server.Start());
  Channel peer(channel::ConnectUnix(server.SocketPath()));
  peer.AcceptLanes();
  peer.SendEvent(channel::kHello, {Value::String(server.Token()), Value::Int(4242)});
  int ticks = 0;
  guint turns = g_timeout_add(0, [](gpointer t) -> gboolean {
    ++*static_cast<int*>(t);
    return G_SOURCE_CONTINUE;
  }, &ticks);
  constexpr int kCalls = 3000;
  std::atomic<int> answered{0};
  std::atomic<bool> done{false};
  bool byLane = false;
  std::thread page([&] {
    for (int i = 0; i < kCalls; ++i) {
      auto reply = peer.Call(channel::kGet, {Value::String("piqnwg")});
      if (reply && reply->op == channel::kReplyValue && reply->args.at(0).text == "Xfspry") ++answered;
    }
    byLane = peer.HasLane();
    done = true;
  });
  const int ticksBefore = ticks;
  while (!done) g_main_context_iteration(nullptr, TRUE);
  page.join();
  g_source_remove(turns);
  EXPECT_EQ(kCalls, answered.load());
  EXPECT_TRUE(byLane);
  EXPECT_EQ(static_cast<size_t>(kCalls), delegate.requests.size());
  EXPECT_TRUE(delegate.events.empty());
  EXPECT_GE(ticks - ticksBefore, 2) << "turns of the main loop while the calls went on";
}
