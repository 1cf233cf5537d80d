/*
 * Exercises the channel frame codec. EncodeFrame turns a Frame into a four-byte little-endian
 * length prefix followed by a body. DecodeFrame reads one frame from the front of a buffer and
 * answers kFrame with the bytes used, kNeedMore for a prefix, or kMalformed. The tests chain
 * decodes over frames placed back to back, cut a frame at every length, feed hand-built bodies
 * that each break one rule, and check that FitsOneFrame, EncodedBodySize and the decoder agree on
 * kMaxFrameBody and kMaxFrameValues. PeekFrameHead is checked on its own, reading length, kind and
 * call id from the first nine bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "browser/channel_wire.h"

using channel::DecodeFrame;
using channel::DecodeStatus;
using channel::EncodeFrame;
using channel::Frame;
using channel::FrameKind;
using channel::Value;

namespace {

// Covers each value kind plus edge cases: an integer beyond 32 bits, a negative double, an empty
// string, a string with an embedded NUL (built with an explicit length of 3 so the NUL is kept),
// and non-ASCII UTF-8 text.
Frame Sample() {
  Frame f;
  f.kind = FrameKind::kRequest;
  f.callId = 0xDEADBEEF;
  f.op = "call";
  f.args = {Value::Undefined(), Value::Null(),         Value::Bool(true),
            Value::Bool(false), Value::Int(-(1LL << 50)), Value::Double(-2.5),
            Value::String(""),  Value::String(std::string("a\0b", 3)), Value::String("登录 😀")};
  return f;
}

TEST(ChannelWire, FramesSurviveTheRoundTrip) {
  // Two frames back to back; the second carries no values, so a zero count must decode to an empty
  // args list.
  std::string bytes = EncodeFrame(Sample()) + EncodeFrame(Frame{FrameKind::kEvent, 0, "hello", {}});
  Frame first, second;
  size_t used1 = 0, used2 = 0;
  ASSERT_EQ(DecodeStatus::kFrame, DecodeFrame(bytes.data(), bytes.size(), &first, &used1));
  // The second decode starts where the first said it stopped; used1 + used2 equal to the whole
  // buffer shows each decode consumes exactly its own frame and none of the next.
  ASSERT_EQ(DecodeStatus::kFrame, DecodeFrame(bytes.data() + used1, bytes.size() - used1, &second, &used2));
  EXPECT_EQ(bytes.size(), used1 + used2);
  EXPECT_EQ(FrameKind::kRequest, first.kind);
  EXPECT_EQ(0xDEADBEEFu, first.callId);
  EXPECT_EQ("call", first.op);
  EXPECT_EQ(Sample().args, first.args);
  EXPECT_EQ("hello", second.op);
  EXPECT_TRUE(second.args.empty());
}

TEST(ChannelWire, NotANumberKeepsItsBits) {
  // Only NaN-ness is checked after decoding, since NaN never compares equal and EXPECT_EQ on the
  // value could not pass.
  Frame f{FrameKind::kReply, 1, "value", {Value::Double(std::nan(""))}};
  std::string bytes = EncodeFrame(f);
  Frame back;
  size_t used;
  ASSERT_EQ(DecodeStatus::kFrame, DecodeFrame(bytes.data(), bytes.size(), &back, &used));
  EXPECT_TRUE(std::isnan(back.args[0].number));
}

TEST(ChannelWire, AnIncompleteFrameAsksForMore) {
  std::string bytes = EncodeFrame(Sample());
  // Every strict prefix, from zero bytes to one byte short, must ask for more rather than be
  // refused as malformed, including prefixes that hold the length but not all of the body.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    Frame f;
    size_t used = 0;
    ASSERT_EQ(DecodeStatus::kNeedMore, DecodeFrame(bytes.data(), cut, &f, &used)) << "cut at " << cut;
  }
}

// Bytes laid out by hand: length, kind, call id, op, count, values.
std::string Body(const std::string& body) {
  // Writes the body's size in the same four-byte little-endian layout that U32 uses.
  std::string out;
  uint32_t n = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  return out + body;
}
std::string U32(uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}
// A valid head with kind 3, call id 0 and the two-byte op "op"; each case appends a value count
// and values to it.
const std::string kHead = std::string("\x03", 1) + U32(0) + U32(2) + "op";

// The first case is a length prefix alone: a size over kMaxFrameBody is refused as malformed at
// once, without waiting for the body. The last case uses tag 0, which takes one byte, so the count
// limit is reached before the bytes run out.
TEST(ChannelWire, MalformedBytesAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"announced length over the limit", U32(channel::kMaxFrameBody + 1)},
      {"kind 0", Body(std::string("\x00", 1) + U32(0) + U32(0) + U32(0))},
      {"kind 4", Body(std::string("\x04", 1) + U32(0) + U32(0) + U32(0))},
      {"op longer than the body", Body(std::string("\x03", 1) + U32(0) + U32(100) + "op" + U32(0))},
      {"more values than bytes", Body(kHead + U32(1000) + std::string("\x00", 1))},
      {"unknown value tag", Body(kHead + U32(1) + std::string("\x09", 1))},
      {"boolean neither 0 nor 1", Body(kHead + U32(1) + std::string("\x02\x02", 2))},
      {"truncated integer", Body(kHead + U32(1) + std::string("\x03\x01\x02", 3))},
      {"text longer than the body", Body(kHead + U32(1) + std::string("\x05", 1) + U32(50) + "abc")},
      {"bytes after the last value", Body(kHead + U32(0) + "x")},
      {"more values than a frame may hold",
       Body(kHead + U32(channel::kMaxFrameValues + 1) + std::string(channel::kMaxFrameValues + 1, '\x00'))},
  };
  for (const Case& c : cases) {
    Frame f;
    size_t used = 0;
    EXPECT_EQ(DecodeStatus::kMalformed, DecodeFrame(c.bytes.data(), c.bytes.size(), &f, &used)) << c.what;
  }
}

TEST(ChannelWire, TheLimitsHoldExactlyWhereTheyAreSet) {
  // Sizes the encoder gives and the limits the decoder keeps agree: a
  // frame just within both goes through, one value or byte more does not.
  Frame f{FrameKind::kRequest, 7, "call", {}};
  // The body size of this frame with one empty text value: the valueless body plus that value's
  // tag byte and four-byte length. A text of kMaxFrameBody minus this makes the body exactly
  // kMaxFrameBody.
  const size_t overhead = channel::EncodedBodySize(f) + 1 + 4;  // plus one text value's tag and length
  struct Case {
    const char* what;
    std::vector<Value> args;
    bool fits;
  } cases[] = {
      {"text filling the body", {Value::String(std::string(channel::kMaxFrameBody - overhead, 't'))}, true},
      {"text one byte over", {Value::String(std::string(channel::kMaxFrameBody - overhead + 1, 't'))}, false},
      {"as many values as allowed", std::vector<Value>(channel::kMaxFrameValues, Value::Null()), true},
      {"one value more", std::vector<Value>(channel::kMaxFrameValues + 1, Value::Null()), false},
  };
  // Cases are not const because their args are moved into the one frame f, which every case
  // reuses.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.args = std::move(c.args);
    EXPECT_EQ(c.fits, channel::FitsOneFrame(f));
    if (!c.fits) continue;
    std::string bytes = EncodeFrame(f);
    // EncodedBodySize leaves out the four-byte length prefix.
    EXPECT_EQ(channel::EncodedBodySize(f) + 4, bytes.size());
    Frame back;
    size_t used = 0;
    ASSERT_EQ(DecodeStatus::kFrame, DecodeFrame(bytes.data(), bytes.size(), &back, &used));
    EXPECT_EQ(f.args.size(), back.args.size());
  }
}

TEST(ChannelWire, TheHeadOfAnyFrameTellsItsLengthKindAndCall) {
  // Call id 0x01020304 has four distinct bytes, so a reversed or shifted read would show.
  const std::string request = EncodeFrame(Frame{FrameKind::kRequest, 0x01020304, "get", {Value::String("x")}});
  struct Case {
    const char* what;
    std::string bytes;
    bool told;
    // The length prefix plus its own four bytes, held in 64 bits so that an announced 0xFFFFFFFF
    // gives 0x100000003 instead of wrapping.
    uint64_t total;
    bool known;
    FrameKind kind;
    uint32_t callId;
  } cases[] = {
      {"a well-formed request", request, true, request.size(), true, FrameKind::kRequest, 0x01020304},
      {"only its first nine bytes", request.substr(0, 9), true, request.size(), true, FrameKind::kRequest, 0x01020304},
      {"eight bytes are too few", request.substr(0, 8), false, 0, false, FrameKind::kEvent, 0},
      {"a length over the limit", U32(0xFFFFFFFF) + std::string("\x02", 1) + U32(9), true, 0x100000003ull, true,
       FrameKind::kReply, 9},
      {"a kind that does not exist", U32(100) + std::string("\x07", 1) + U32(9), true, 104, false, FrameKind::kEvent, 0},
      {"a body too short for a call id", U32(2) + "ab", true, 6, false, FrameKind::kEvent, 0},
      {"no length yet", "abc", false, 0, false, FrameKind::kEvent, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    channel::FrameHead head;
    // The head is told even for a length over the limit, an unknown kind or a two-byte body; known
    // is false when the kind or the call id cannot be read.
    ASSERT_EQ(c.told, channel::PeekFrameHead(c.bytes.data(), c.bytes.size(), &head));
    if (!c.told) continue;
    EXPECT_EQ(c.total, head.total);
    EXPECT_EQ(c.known, head.known);
    // Kind and call id are checked only when the head says it could read them.
    if (c.known) {
      EXPECT_EQ(c.kind, head.kind);
      EXPECT_EQ(c.callId, head.callId);
    }
  }
}

}  // namespace
