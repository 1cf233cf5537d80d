// Channel frame decoding on any bytes: frames are read one after another
// as the channel reads them. Every frame decoded encodes back to exactly
// the bytes it came from and decodes again to itself; its head tells its
// length, kind and call id; anything cut short of it asks for more. Where
// decoding stops, the head says why.
#include <cstdint>
#include <cstring>
#include <string>

#include "browser/channel_wire.h"
#include "fuzz_check.h"

using namespace channel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  for (size_t offset = 0; offset < size;) {
    const char* at = bytes + offset;
    const size_t left = size - offset;
    Frame frame;
    size_t consumed = 0;
    DecodeStatus status = DecodeFrame(at, left, &frame, &consumed);
    FrameHead head;
    bool told = PeekFrameHead(at, left, &head);
    if (status == DecodeStatus::kNeedMore) {
      FUZZ_CHECK(!told || head.total > left);
      return 0;
    }
    if (status == DecodeStatus::kMalformed) {
      // The channel passes such a frame over by its head, which a frame
      // that is complete always has.
      if (!told) return 0;
      FUZZ_CHECK(head.total >= 4);
      if (head.total > left) {
        FUZZ_CHECK(head.total > 4 + uint64_t{kMaxFrameBody});  // else it would be waiting for more
        return 0;
      }
      offset += static_cast<size_t>(head.total);
      continue;
    }
    FUZZ_CHECK(consumed >= 4 + 13 && consumed <= left);
    FUZZ_CHECK(told && head.known && head.total == consumed && head.kind == frame.kind && head.callId == frame.callId);
    FUZZ_CHECK(FitsOneFrame(frame));
    FUZZ_CHECK(EncodedBodySize(frame) + 4 == consumed);
    const std::string again = EncodeFrame(frame);
    FUZZ_CHECK(again.size() == consumed && std::memcmp(again.data(), at, consumed) == 0);
    Frame back;
    size_t used = 0;
    FUZZ_CHECK(DecodeFrame(again.data(), again.size(), &back, &used) == DecodeStatus::kFrame && used == consumed);
    FUZZ_CHECK(back.kind == frame.kind && back.callId == frame.callId && back.op == frame.op && back.args == frame.args);
    Frame cut;
    FUZZ_CHECK(DecodeFrame(at, consumed - 1, &cut, &used) == DecodeStatus::kNeedMore);
    offset += consumed;
  }
  return 0;
}
