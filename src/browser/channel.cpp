#include "channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "channel_lane.h"
#include "channel_protocol.h"
#include "channel_socket.h"

namespace channel {

namespace {
constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kReadBound = 8 * 1024 * 1024;
constexpr int kReplyWatchMicros = 200;

const std::string& RingFrame() {
  static const std::string ring = [] {
    Frame frame;
    frame.op = kRing;
    return EncodeFrame(frame);
  }();
  return ring;
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

Frame ErrorReply(uint32_t callId, const char* message) {
  Frame reply;
  reply.kind = FrameKind::kReply;
  reply.callId = callId;
  reply.op = kReplyError;
  reply.args.push_back(Value::String(message));
  return reply;
}
}  // namespace

Channel::Channel(int fd) : m_fd(fd), m_alive(std::make_shared<bool>(true)) {
  if (m_fd >= 0) {
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    fcntl(m_fd, F_SETFD, FD_CLOEXEC);
  }
}

Channel::~Channel() {
  *m_alive = false;
  Close();
  for (int fd : m_descriptors) ::close(fd);
}

void Channel::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

bool Channel::ReadSome(bool wait) {
  if (m_fd < 0) return false;
  // Whether the peer's end may be queued behind its bytes; unknown unless
  // the wait below looked.
  bool endMayFollow = true;
  if (wait) {
    // A reply usually follows within microseconds: watched for a moment
    // before this thread sleeps.
    // With a lane the watch was on the lane, and the peer rings now.
    short seen = 0;
    if (LaneUp() || !ReadableSoon(m_fd, kReplyWatchMicros, &seen)) {
      pollfd p{m_fd, POLLIN | POLLRDHUP, 0};
      while (::poll(&p, 1, -1) < 0)
        if (errno != EINTR) {
          Close();
          return false;
        }
      seen = p.revents;
    }
    endMayFollow = (seen & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  }
  // Takes everything that is there now, so that a caller who must see all
  // frames sent so far (before acting on news from elsewhere) does. A
  // stream socket's read takes all that is queued, up to the buffer's size:
  // after a shorter one, another read would only find the queue empty, or
  // find the end when the peer's end may follow.
  // A bound keeps a peer that never stops writing from holding us here.
  char buffer[kReadChunk];
  for (size_t taken = 0;;) {
    ssize_t n = ReceiveSome(buffer, sizeof buffer);
    if (n > 0) {
      m_in.append(buffer, static_cast<size_t>(n));
      m_received += static_cast<uint64_t>(n);
      taken += static_cast<size_t>(n);
      if ((!endMayFollow && static_cast<size_t>(n) < sizeof buffer) || taken >= kReadBound) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    Close();  // end of stream or a broken connection
    return false;
  }
}

ssize_t Channel::ReceiveSome(char* buffer, size_t size) {
  // A side that takes no descriptors reads without room for them: the
  // system closes any that were sent.
  if (!m_acceptsLanes) return ::recv(m_fd, buffer, size, 0);
  return ReceiveWithDescriptors(m_fd, buffer, size, &m_descriptors, kDescriptorsPerRead);
}

bool Channel::ReadNews() {
  if (!SocketNews()) return IsOpen();
  const uint64_t before = m_received;
  const bool open = ReadSome(false);
  if (open && m_received == before) m_peerCountFalse = true;
  return open;
}

bool Channel::WriteAll(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    if (m_fd < 0) return false;
    ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
      m_sent += static_cast<uint64_t>(n);
      if (m_lane) m_lane->NoteSent(m_sent);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The peer is not reading. It may itself be blocked writing to us, so
      // keep taking in what it sends while waiting for room.
      pollfd p{m_fd, POLLOUT | POLLIN, 0};
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) {
        Close();
        return false;
      }
      if ((p.revents & POLLIN) && !ReadSome(false)) return false;
      continue;
    }
    Close();
    return false;
  }
  return true;
}

bool Channel::SendUrgent(const std::string& bytes) {
  if (m_lane && m_fd >= 0 && m_lane->Post(bytes, m_sent)) {
    if (!m_lane->PeerWatching()) return WriteAll(RingFrame());
    return true;
  }
  return WriteAll(bytes);
}

bool Channel::SocketNews() const {
  return m_lane && !m_peerCountFalse && m_lane->PeerSent() > m_received;
}

bool Channel::LaneUp() const { return m_lane && m_lane->PeerJoined(); }

bool Channel::LaneNews() const { return m_lane && (m_lane->Waiting(nullptr) || SocketNews()); }

bool Channel::AwaitSoon(int micros) {
  if (m_fd < 0) return false;
  if (!LaneUp()) return ReadableSoon(m_fd, micros);
  m_lane->SetWatching(true);
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
  for (unsigned spins = 1;; ++spins) {
    if (LaneNews()) return true;
    if (spins % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
    CpuRelax();
  }
  return StopWatching();
}

bool Channel::StopWatching() {
  if (!m_lane) return false;
  m_lane->SetWatching(false);
  return LaneNews();
}

bool Channel::HandleArrived() {
  if (!LaneUp() || !LaneNews()) return Pump();
  std::shared_ptr<bool> alive = m_alive;
  bool open = ReadNews();
  while (*alive && HandleNext()) {
  }
  return *alive && open && IsOpen();
}

bool Channel::Wait() {
  if (m_fd < 0) return false;
  if (LaneUp()) {
    // AwaitSoon stops watching when nothing came.
    if (AwaitSoon(kReplyWatchMicros)) {
      StopWatching();
      return ReadNews();
    }
  }
  return ReadSome(true);
}

bool Channel::HandleNext() {
  uint64_t mark = 0;
  if (!m_lane || !m_lane->Waiting(&mark)) return HandleNextFrame();
  // What the peer sent by the socket before the lane's frame goes first.
  if (Handled() >= mark) return HandleLaneFrame();
  if (HandleNextFrame()) return true;
  const uint64_t before = m_received;
  ReadSome(false);
  if (m_received != before) return true;
  // The bytes the peer counted are not there: its count was false, or the
  // connection ended. The frame is handled all the same.
  return HandleLaneFrame();
}

bool Channel::HandleLaneFrame() {
  std::string bytes;
  if (!m_lane->Take(&bytes)) return false;
  Frame frame;
  size_t consumed = 0;
  if (DecodeFrame(bytes.data(), bytes.size(), &frame, &consumed) == DecodeStatus::kFrame && consumed == bytes.size()) {
    Dispatch(frame);
    return true;
  }
  FrameHead head;
  if (!PeekFrameHead(bytes.data(), bytes.size(), &head)) head.total = bytes.size();
  Refuse(head);
  return true;
}

void Channel::TakeLane(const Frame& offer) {
  const bool sized = offer.args.size() == 1 && offer.args[0].type == Value::Type::kInt;
  if (!m_lane && sized && !m_descriptors.empty())
    m_lane = Lane::Attach(m_descriptors.front(), static_cast<uint64_t>(offer.args[0].integer));
  for (int fd : m_descriptors) ::close(fd);
  m_descriptors.clear();
  if (m_lane) m_lane->NoteSent(m_sent);
}

bool Channel::OfferLane() {
  if (m_lane || m_fd < 0) return false;
  int memory = -1;
  std::unique_ptr<Lane> lane = Lane::Create(&memory);
  if (!lane) return false;
  Frame offer;
  offer.op = kLaneOffer;
  offer.args.push_back(Value::Int(static_cast<int64_t>(Lane::Size())));
  const std::string bytes = EncodeFrame(offer);
  const ssize_t n = SendWithDescriptor(m_fd, bytes, memory);
  ::close(memory);
  if (n <= 0) return false;  // nothing went: the socket alone serves
  m_sent += static_cast<uint64_t>(n);
  // The descriptor went with the first bytes; the rest follows as usual.
  if (static_cast<size_t>(n) < bytes.size() && !WriteAll(bytes.substr(static_cast<size_t>(n)))) return false;
  m_lane = std::move(lane);
  m_lane->NoteSent(m_sent);
  return true;
}

bool Channel::HandleNextFrame() {
  if (m_skip > 0) {
    size_t drop = static_cast<size_t>(std::min<uint64_t>(m_skip, m_in.size() - m_inStart));
    Consume(drop);
    m_skip -= drop;
    if (m_skip > 0) return false;
  }
  if (m_inStart >= m_in.size()) return false;
  Frame frame;
  size_t consumed = 0;
  switch (DecodeFrame(m_in.data() + m_inStart, m_in.size() - m_inStart, &frame, &consumed)) {
    case DecodeStatus::kNeedMore: return false;
    case DecodeStatus::kMalformed: return PassOver();
    case DecodeStatus::kFrame: break;
  }
  // Take the frame off the buffer before handling it: the handler may come
  // back here (nested calls, nested main loops) for the frames after it.
  Consume(consumed);
  Dispatch(frame);
  return true;
}

bool Channel::PassOver() {
  FrameHead head;
  if (!PeekFrameHead(m_in.data() + m_inStart, m_in.size() - m_inStart, &head)) return false;
  // Dropped as it arrives, so that a frame of any announced length costs
  // no more memory than one read.
  m_skip = head.total;
  return Refuse(head);
}

bool Channel::Refuse(const FrameHead& head) {
  std::shared_ptr<bool> alive = m_alive;
  if (m_onRefused) m_onRefused(head);
  if (!*alive || !head.known) return *alive;
  if (head.kind == FrameKind::kRequest)
    SendUrgent(EncodeFrame(ErrorReply(head.callId, "the request could not be read")));
  else if (head.kind == FrameKind::kReply && m_waiting.count(head.callId))
    m_replies[head.callId] = ErrorReply(head.callId, "the reply could not be read");
  return true;
}

void Channel::Consume(size_t bytes) {
  m_inStart += bytes;
  if (m_inStart == m_in.size()) {
    m_in.clear();
    m_inStart = 0;
  } else if (m_inStart > kReadChunk && m_inStart * 2 > m_in.size()) {
    m_in.erase(0, m_inStart);
    m_inStart = 0;
  }
}

void Channel::Dispatch(const Frame& frame) {
  switch (frame.kind) {
    case FrameKind::kReply:
      // A reply nobody waits for any more is dropped.
      if (m_waiting.count(frame.callId)) m_replies[frame.callId] = frame;
      return;
    case FrameKind::kEvent:
      // The channel's own: a wake-up, and the offer of a lane.
      if (frame.op == kRing && m_lane) return;
      if (frame.op == kLaneOffer && m_acceptsLanes) return TakeLane(frame);
      if (m_onEvent) m_onEvent(frame);
      return;
    case FrameKind::kRequest: {
      std::shared_ptr<bool> alive = m_alive;
      Frame reply;
      if (m_onRequest)
        reply = m_onRequest(frame);
      else
        reply.op = kReplyError;
      if (!*alive) return;
      reply.kind = FrameKind::kReply;
      reply.callId = frame.callId;
      if (!FitsOneFrame(reply)) reply = ErrorReply(frame.callId, "the reply is too large for the channel");
      SendUrgent(EncodeFrame(reply));
      return;
    }
  }
}

bool Channel::HasBufferedFrame() const {
  size_t buffered = m_in.size() - m_inStart;
  if (buffered == 0) return false;
  if (m_skip > 0) return true;
  FrameHead head;
  if (!PeekFrameHead(m_in.data() + m_inStart, buffered, &head)) return false;
  return head.total > 4 + static_cast<uint64_t>(kMaxFrameBody) || buffered >= head.total;
}

bool Channel::SendEvent(const std::string& op, std::vector<Value> args) {
  Frame frame;
  frame.kind = FrameKind::kEvent;
  frame.op = op;
  frame.args = std::move(args);
  return FitsOneFrame(frame) && WriteAll(EncodeFrame(frame));
}

std::optional<Frame> Channel::Call(const std::string& op, std::vector<Value> args) {
  if (m_fd < 0) return std::nullopt;
  Frame request;
  request.kind = FrameKind::kRequest;
  request.callId = m_nextCallId++;
  if (m_nextCallId == 0) m_nextCallId = 1;
  request.op = op;
  request.args = std::move(args);
  const uint32_t id = request.callId;
  if (!FitsOneFrame(request)) return ErrorReply(id, "the request is too large for the channel");
  std::shared_ptr<bool> alive = m_alive;
  m_waiting.insert(id);
  bool open = SendUrgent(EncodeFrame(request));
  while (*alive) {
    auto found = m_replies.find(id);
    if (found != m_replies.end()) {
      Frame reply = std::move(found->second);
      m_replies.erase(found);
      m_waiting.erase(id);
      return reply;
    }
    if (HandleNext()) continue;
    // What came before the end is handled first: the reply may be there.
    if (!open) break;
    open = Wait();
  }
  if (*alive) {
    m_waiting.erase(id);
    m_replies.erase(id);
  }
  return std::nullopt;
}

bool Channel::Pump() {
  std::shared_ptr<bool> alive = m_alive;
  if (!ReadSome(false)) {
    // Frames that arrived before the end are still handled.
    while (*alive && HandleNext()) {
    }
    return false;
  }
  while (*alive && HandleNext()) {
  }
  return *alive && IsOpen();
}

}  // namespace channel
