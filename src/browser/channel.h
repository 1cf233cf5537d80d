// One end of the shell <-> web-process channel: frames over a connected
// Unix-domain socket. Calls are synchronous and re-entrant: while one side
// waits for the answer to its request it keeps serving the other side's
// requests and events, so a request that leads to a request back (at any
// depth) never deadlocks. Single-threaded: one thread uses a Channel.
//
// One bad frame never costs the connection: a frame that cannot be read
// (malformed, or over the limits of channel_wire.h) is passed over,
// however long, without being held in memory; a request among them is
// answered with an error, and a call whose reply it was ends with one.
//
// Requests and replies may also travel by a shared-memory lane beside the
// socket (channel_lane.h), once one side has offered it and the other has
// taken it; the order of all frames stays the order they were sent in.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/types.h>

#include "channel_wire.h"

namespace channel {

class Lane;

class Channel {
 public:
  // Answers a request; the result's op and args travel back as the reply.
  using RequestHandler = std::function<Frame(const Frame& request)>;
  using EventHandler = std::function<void(const Frame& event)>;
  // Told of each frame passed over, when its head has arrived.
  using RefusalHandler = std::function<void(const FrameHead& head)>;

  // Takes ownership of the connected socket.
  explicit Channel(int fd);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  void SetRequestHandler(RequestHandler handler) { m_onRequest = std::move(handler); }
  void SetEventHandler(EventHandler handler) { m_onEvent = std::move(handler); }
  void SetRefusalHandler(RefusalHandler handler) { m_onRefused = std::move(handler); }

  // False when the event was not sent: the connection is gone, or the
  // event does not fit one frame (the connection stays).
  bool SendEvent(const std::string& op, std::vector<Value> args);
  // Sends a request and waits for its reply, handling whatever the peer
  // sends meanwhile. Empty when the connection is lost first. A request
  // that does not fit one frame is not sent: its answer is an error reply.
  // So is a reply too large to send back.
  std::optional<Frame> Call(const std::string& op, std::vector<Value> args);
  // Handles every complete frame that has arrived, without waiting. False
  // once the connection is closed.
  bool Pump();

  // A complete frame is waiting in the buffer. Writing takes in what the
  // peer sends meanwhile, so frames can be waiting while the socket itself
  // has nothing left to read: a caller that pumps on readability alone must
  // check this after sending.
  bool HasBufferedFrame() const;

  // Offers the peer a lane; false when none could be made or sent, and the
  // socket alone carries the frames.
  bool OfferLane();
  // Takes a lane the peer offers. Only for the side that trusts its peer
  // with its memory: the other side never receives descriptors.
  void AcceptLanes() { m_acceptsLanes = true; }
  bool HasLane() const { return m_lane != nullptr; }

  // Watches for the peer's next frame for up to `micros` microseconds
  // without sleeping: true as soon as one is there. While watching, the
  // peer posts to the lane without ringing, so a caller that then goes to
  // sleep calls StopWatching first.
  bool AwaitSoon(int micros);
  // Handles what AwaitSoon saw (as Pump), reading the socket only when the
  // peer has written to it.
  bool HandleArrived();
  // Ends watching the lane. True when a frame came meanwhile: the peer did
  // not ring for it, so the caller handles it before sleeping.
  bool StopWatching();

  bool IsOpen() const { return m_fd >= 0; }
  int Fd() const { return m_fd; }
  void Close();

 private:
  // Reads what is there (waiting for something first when wait is set);
  // false when the connection ended.
  bool ReadSome(bool wait);
  // One read of the socket, taking the descriptors that came with it.
  ssize_t ReceiveSome(char* buffer, size_t size);
  // Reads the socket when the peer says it wrote to it; false when the
  // connection ended.
  bool ReadNews();
  bool WriteAll(const std::string& bytes);
  // A request or reply: by the lane when it is free, else by the socket.
  bool SendUrgent(const std::string& bytes);
  // Waits for the peer's next frame; false when the connection ended.
  bool Wait();
  // Handles the next frame in the order sent, the lane's or the socket's.
  bool HandleNext();
  bool HandleLaneFrame();
  // The frame is waiting on the lane, or the peer wrote to the socket.
  bool LaneNews() const;
  // A lane both sides have mapped.
  bool LaneUp() const;
  bool SocketNews() const;
  // Bytes of the socket handled (or passed over) so far.
  uint64_t Handled() const { return m_received - (m_in.size() - m_inStart); }
  void TakeLane(const Frame& offer);
  // Decodes and handles the next buffered frame. Answers false when no
  // complete frame is buffered (or the connection broke). A reply for a
  // waiting call is kept in m_replies.
  bool HandleNextFrame();
  // The frame at the read position cannot be read: starts passing it over
  // and answers it. False while its head has not arrived.
  bool PassOver();
  // Tells of a frame that cannot be read and answers it; false when the
  // channel was destroyed meanwhile.
  bool Refuse(const FrameHead& head);
  void Consume(size_t bytes);
  void Dispatch(const Frame& frame);

  int m_fd;
  std::string m_in;
  size_t m_inStart = 0;
  uint64_t m_skip = 0;  // bytes of a frame being passed over still to drop
  uint32_t m_nextCallId = 1;
  std::set<uint32_t> m_waiting;
  std::map<uint32_t, Frame> m_replies;
  RequestHandler m_onRequest;
  EventHandler m_onEvent;
  RefusalHandler m_onRefused;
  std::unique_ptr<Lane> m_lane;
  bool m_acceptsLanes = false;
  std::vector<int> m_descriptors;  // received, for a lane offer to take
  uint64_t m_sent = 0;
  uint64_t m_received = 0;
  // The peer said it wrote to the socket when it had not: its count is
  // not looked at again, so that it cannot keep this side reading.
  bool m_peerCountFalse = false;
  // Cleared when the channel is destroyed, so a handler that destroys its
  // channel does not leave the frame loop running on freed memory.
  std::shared_ptr<bool> m_alive;
};

}  // namespace channel
