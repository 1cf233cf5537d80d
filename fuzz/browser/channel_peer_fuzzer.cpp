// A channel against a scripted peer. The input writes the peer's side of
// the conversation, whole, before the channel reads any of it: replies
// (to calls made or not), requests and events that lead to nested calls,
// to closing or destroying the channel from inside its own handlers,
// frames that cannot be read (malformed, over the limits, cut short), raw
// bytes; then the peer hangs up, wherever the channel is at that moment.
// The rest of the input is what the channel's owner does meanwhile.
// In half of the runs the channel first offers a shared-memory lane, which
// the peer takes and fills with one frame and with a count of the socket
// bytes it sent, either of which may be false.
//
// Checked: a call ends with the reply to its own call id or, only once
// the connection is closed and all that came before was handled, with
// nothing; the channel never hangs (every
// wait ends at the hang-up at the latest); and everything it wrote is a
// sequence of well-formed frames.
#include <fuzzer/FuzzedDataProvider.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/channel.h"
#include "browser/channel_lane.h"
#include "browser/channel_protocol.h"
#include "browser/channel_socket.h"
#include "fuzz_check.h"

using namespace channel;

namespace {

std::string U32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

const char* const kOps[] = {kReplyValue, kReplyError, "nest", "close", "destroy", kGet, "x"};

std::string Op(FuzzedDataProvider& in) { return kOps[in.ConsumeIntegralInRange<size_t>(0, std::size(kOps) - 1)]; }

Value AnyValue(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0: return Value::Undefined();
    case 1: return Value::Null();
    case 2: return Value::Bool(in.ConsumeBool());
    case 3: return Value::Int(in.ConsumeIntegral<int64_t>());
    case 4: return Value::Double(in.ConsumeFloatingPoint<double>());
    default: return Value::String(in.ConsumeRandomLengthString(64));
  }
}

std::vector<Value> Values(FuzzedDataProvider& in) {
  std::vector<Value> values(in.ConsumeIntegralInRange<size_t>(0, 3));
  for (Value& v : values) v = AnyValue(in);
  return values;
}

// One piece of what the peer sends.
std::string Piece(FuzzedDataProvider& in) {
  // Call ids from a small range, so that replies meet the calls made.
  auto callId = [&] { return in.ConsumeIntegralInRange<uint32_t>(0, 12); };
  switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0: return EncodeFrame(Frame{FrameKind::kReply, callId(), Op(in), Values(in)});
    case 1: return EncodeFrame(Frame{FrameKind::kRequest, callId(), Op(in), Values(in)});
    case 2: return EncodeFrame(Frame{FrameKind::kEvent, 0, Op(in), Values(in)});
    case 3: {  // a frame cut short: the peer hangs up inside it, or what follows is read as its rest
      std::string frame = EncodeFrame(Frame{FrameKind::kReply, callId(), Op(in), Values(in)});
      return frame.substr(0, in.ConsumeIntegralInRange<size_t>(0, frame.size()));
    }
    case 4: {  // a body of any bytes under a right length
      std::string body = in.ConsumeRandomLengthString(32);
      return U32(static_cast<uint32_t>(body.size())) + body;
    }
    case 5: {  // announced far over the limit, with a head to answer it by
      uint32_t length = in.ConsumeIntegralInRange<uint32_t>(kMaxFrameBody + 1, 0xFFFFFFFF);
      return U32(length) + std::string(1, static_cast<char>(in.ConsumeIntegralInRange(0, 4))) + U32(callId()) +
             in.ConsumeRandomLengthString(32);
    }
    default: return in.ConsumeRandomLengthString(16);
  }
}

class Run {
 public:
  Channel& Link() { return *m_channel; }

  explicit Run(int fd) : m_channel(std::make_unique<Channel>(fd)) {
    m_channel->SetRequestHandler([this](const Frame& request) { return Serve(request.op); });
    m_channel->SetEventHandler([this](const Frame& event) { Serve(event.op); });
  }

  // A call as the owner or a handler makes it, checked.
  void Call(const std::string& op, std::vector<Value> args) {
    if (!m_channel) return;
    if (!m_channel->IsOpen()) {
      FUZZ_CHECK(!m_channel->Call(op, std::move(args)).has_value());
      return;
    }
    const uint32_t id = m_nextCallId++;  // the channel numbers its calls from 1
    ++m_depth;
    Channel* channel = m_channel.get();
    std::optional<Frame> reply = channel->Call(op, std::move(args));
    --m_depth;
    if (reply) {
      FUZZ_CHECK(reply->kind == FrameKind::kReply && reply->callId == id);
    } else if (m_channel.get() == channel) {
      // Ended empty: only once the connection is closed and everything
      // that came before the end was handled (the reply might be there).
      FUZZ_CHECK(!m_channel->IsOpen());
      FUZZ_CHECK(!m_channel->HasBufferedFrame());
    }
  }

  void Act(FuzzedDataProvider& in) {
    if (!m_channel) return;
    switch (in.ConsumeIntegralInRange(0, 3)) {
      case 0: Call(Op(in), Values(in)); break;
      case 1: m_channel->SendEvent(Op(in), Values(in)); break;
      case 2:
        if (!m_channel->Pump() && m_channel) FUZZ_CHECK(!m_channel->IsOpen());
        break;
      default:
        // Something is waiting exactly when handling it makes progress.
        if (m_channel->HasBufferedFrame()) m_channel->Pump();
        break;
    }
  }

  // Reads what is left until the hang-up.
  void Finish() {
    while (m_channel && m_channel->IsOpen()) {
      pollfd p{m_channel->Fd(), POLLIN, 0};
      FUZZ_CHECK(::poll(&p, 1, 5000) > 0);
      m_channel->Pump();
    }
  }

 private:
  Frame Serve(const std::string& op) {
    Frame answer;
    answer.op = kReplyValue;
    if (op == "nest" && m_depth < 4)
      Call(kGet, {Value::String("nested")});
    else if (op == "close" && m_channel)
      m_channel->Close();
    else if (op == "destroy")
      m_channel.reset();  // from inside the channel's own frame loop
    return answer;
  }

  std::unique_ptr<Channel> m_channel;
  uint32_t m_nextCallId = 1;
  int m_depth = 0;
};

// Room for everything either side writes in one run, so that neither
// waits for the other (the peer reads only at the end).
void Widen(int fd) {
  int size = 1 << 21;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 16384) return -1;  // keeps each side's writing within the socket buffers
  // The first two bytes split the rest between the peer's script and the
  // owner's, so that neither can starve the other.
  const size_t split = 2 + (data[0] | data[1] << 8) % (size - 1);
  FuzzedDataProvider script(data + 2, split - 2);
  FuzzedDataProvider in(data + split, size - split);
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
  Widen(fds[0]);
  Widen(fds[1]);

  const bool offerLane = data[1] & 0x80;
  std::string laneFrame;
  uint64_t laneMark = 0, laneCount = 0;
  if (offerLane) {
    laneFrame = Piece(script);
    laneMark = script.ConsumeIntegralInRange<uint64_t>(0, 1 << 16);
    laneCount = script.ConsumeIntegralInRange<uint64_t>(0, 1 << 16);
  }
  std::string peer;
  while (script.remaining_bytes() > 0) peer += Piece(script);
  for (size_t done = 0; done < peer.size();) {
    ssize_t n = ::send(fds[1], peer.data() + done, peer.size() - done, MSG_NOSIGNAL);
    FUZZ_CHECK(n > 0);
    done += static_cast<size_t>(n);
  }
  ::shutdown(fds[1], SHUT_WR);

  {
    Run run(fds[0]);
    std::unique_ptr<Lane> lane;
    if (offerLane && run.Link().OfferLane()) {
      // The peer takes the offer (the only bytes the channel sent yet).
      char bytes[256];
      std::vector<int> memory;
      FUZZ_CHECK(ReceiveWithDescriptors(fds[1], bytes, sizeof bytes, &memory, 1) > 0 && memory.size() == 1);
      lane = Lane::Attach(memory[0], Lane::Size());
      ::close(memory[0]);
      FUZZ_CHECK(lane != nullptr);
      lane->Post(laneFrame, laneMark);
      lane->NoteSent(laneCount);
    }
    for (int actions = 0; actions < 32 && in.remaining_bytes() > 0; ++actions) run.Act(in);
    run.Finish();
  }

  // What the channel wrote: whole, well-formed frames and nothing else.
  std::string written;
  char buffer[65536];
  for (ssize_t n; (n = ::recv(fds[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) written.append(buffer, static_cast<size_t>(n));
  for (size_t offset = 0; offset < written.size();) {
    Frame frame;
    size_t used = 0;
    FUZZ_CHECK(DecodeFrame(written.data() + offset, written.size() - offset, &frame, &used) == DecodeStatus::kFrame);
    offset += used;
  }
  ::close(fds[1]);
  return 0;
}
