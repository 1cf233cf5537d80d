// The byte format of the channel between the shell and the web-process
// extension. A frame is a 4-byte little-endian body length followed by the
// body: kind (1 byte), call id (4 bytes), operation name, then the
// arguments as tagged values. Nothing here trusts the bytes it decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace channel {

// One script value as it crosses the channel. Text is UTF-8.
struct Value {
  enum class Type : uint8_t { kUndefined = 0, kNull = 1, kBool = 2, kInt = 3, kDouble = 4, kString = 5 };
  Type type = Type::kUndefined;
  bool boolean = false;
  int64_t integer = 0;
  double number = 0;
  std::string text;

  static Value Undefined() { return Value{}; }
  static Value Null();
  static Value Bool(bool b);
  static Value Int(int64_t i);
  static Value Double(double d);
  static Value String(std::string s);
  bool operator==(const Value& other) const;
};

enum class FrameKind : uint8_t { kRequest = 1, kReply = 2, kEvent = 3 };

struct Frame {
  FrameKind kind = FrameKind::kEvent;
  uint32_t callId = 0;  // pairs a reply with its request; 0 for events
  std::string op;
  std::vector<Value> args;
};

// Frames larger than this are refused: a peer that announces more is
// broken or hostile.
constexpr uint32_t kMaxFrameBody = 64u * 1024 * 1024;
// So are frames with more values than this: every value decoded takes
// memory of its own, so the count bounds what a frame costs as much as
// its length does (a body of one-byte values would otherwise decode to
// dozens of times its size).
constexpr uint32_t kMaxFrameValues = 65536;

// The length of the body EncodeFrame gives the frame.
size_t EncodedBodySize(const Frame& frame);
// Within both limits: the peer will take it.
bool FitsOneFrame(const Frame& frame);

// Only for a frame that fits.
std::string EncodeFrame(const Frame& frame);

enum class DecodeStatus { kFrame, kNeedMore, kMalformed };

// Decodes the frame at the start of bytes[0, size). On kFrame, *consumed is
// the frame's total length. kNeedMore when the frame is not complete yet;
// kMalformed when the bytes cannot be a frame: one over the limits is
// reported as soon as its length is read, any other once it is complete.
DecodeStatus DecodeFrame(const char* bytes, size_t size, Frame* frame, size_t* consumed);

// What the first bytes of a frame tell, even of one that is malformed or
// too large to take in: its total length (the length field included) and,
// when the body holds them, its kind and call id. Enough to pass the frame
// over and to answer it.
struct FrameHead {
  uint64_t total = 0;
  bool known = false;  // kind and callId are valid
  FrameKind kind = FrameKind::kEvent;
  uint32_t callId = 0;
};
// False while too few bytes are there to tell.
bool PeekFrameHead(const char* bytes, size_t size, FrameHead* head);

}  // namespace channel
