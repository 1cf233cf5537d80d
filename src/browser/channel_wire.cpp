/*
 * Builds and parses the channel's frames: a 4-byte little-endian body length, then a kind byte, a
 * 32-bit call id, the op as length-prefixed text, a 32-bit value count and that many tagged
 * values. EncodedBodySize mirrors EncodeFrame byte for byte, so FitsOneFrame can check the limits
 * before anything is encoded. DecodeFrame reads through a bounds-checked Reader and tells an
 * incomplete frame from a malformed one. PeekFrameHead reads only the length, kind and call id,
 * enough to pass over and answer a frame that cannot be decoded.
 */
#include "channel_wire.h"

#include <cstring>

namespace channel {

Value Value::Null() {
  Value v;
  v.type = Type::kNull;
  return v;
}
Value Value::Bool(bool b) {
  Value v;
  v.type = Type::kBool;
  v.boolean = b;
  return v;
}
Value Value::Int(int64_t i) {
  Value v;
  v.type = Type::kInt;
  v.integer = i;
  return v;
}
Value Value::Double(double d) {
  Value v;
  v.type = Type::kDouble;
  v.number = d;
  return v;
}
Value Value::String(std::string s) {
  Value v;
  v.type = Type::kString;
  v.text = std::move(s);
  return v;
}

bool Value::operator==(const Value& other) const {
  if (type != other.type) return false;
  switch (type) {
    case Type::kUndefined:
    case Type::kNull: return true;
    case Type::kBool: return boolean == other.boolean;
    case Type::kInt: return integer == other.integer;
    // Doubles compare by their bits: the same NaN equals itself, while 0.0 and -0.0 differ.
    case Type::kDouble: return std::memcmp(&number, &other.number, sizeof number) == 0;
    case Type::kString: return text == other.text;
  }
  return false;
}

namespace {

// Numbers go little-endian, whatever the machine.
template <class Unsigned>
void PutLittleEndian(std::string& out, Unsigned v) {
  // Byte i holds bits 8i to 8i+7, so 0x01020304 goes out as 04 03 02 01.
  for (size_t i = 0; i < sizeof v; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU32(std::string& out, uint32_t v) { PutLittleEndian(out, v); }
void PutU64(std::string& out, uint64_t v) { PutLittleEndian(out, v); }
// The text's size is cast to uint32_t; FitsOneFrame's body limit is what keeps sizes within that
// range.
void PutText(std::string& out, const std::string& text) {
  PutU32(out, static_cast<uint32_t>(text.size()));
  out += text;
}

// Reads from a bounded range; every read checks what is left.
class Reader {
 public:
  Reader(const char* p, size_t n) : m_p(reinterpret_cast<const unsigned char*>(p)), m_left(n) {}
  bool U8(uint8_t* v) {
    if (m_left < 1) return false;
    *v = *m_p++;
    --m_left;
    return true;
  }
  bool U32(uint32_t* v) { return LittleEndian(v); }
  bool U64(uint64_t* v) { return LittleEndian(v); }
  bool Text(std::string* s) {
    uint32_t n;
    // The length read is checked against the bytes left before any copy, so a long claimed length
    // fails instead of over-reading.
    if (!U32(&n) || n > m_left) return false;
    s->assign(reinterpret_cast<const char*>(m_p), n);
    m_p += n;
    m_left -= n;
    return true;
  }
  size_t Left() const { return m_left; }

 private:
  template <class Unsigned>
  bool LittleEndian(Unsigned* v) {
    if (m_left < sizeof *v) return false;
    *v = 0;
    // Each byte is widened to Unsigned before shifting, so shifts up to 56 bits stay in range.
    for (size_t i = 0; i < sizeof *v; ++i) *v |= static_cast<Unsigned>(m_p[i]) << (8 * i);
    m_p += sizeof *v;
    m_left -= sizeof *v;
    return true;
  }

  const unsigned char* m_p;
  size_t m_left;
};

// An unknown tag, a bool byte other than 0 or 1, or any truncated payload makes the value
// unreadable.
bool ReadValue(Reader& r, Value* v) {
  uint8_t tag;
  if (!r.U8(&tag)) return false;
  switch (static_cast<Value::Type>(tag)) {
    case Value::Type::kUndefined: *v = Value::Undefined(); return true;
    case Value::Type::kNull: *v = Value::Null(); return true;
    case Value::Type::kBool: {
      uint8_t b;
      if (!r.U8(&b) || b > 1) return false;
      *v = Value::Bool(b == 1);
      return true;
    }
    case Value::Type::kInt: {
      uint64_t i;
      if (!r.U64(&i)) return false;
      *v = Value::Int(static_cast<int64_t>(i));
      return true;
    }
    case Value::Type::kDouble: {
      uint64_t bits;
      if (!r.U64(&bits)) return false;
      double d;
      // The bits are copied rather than cast, keeping the exact bit pattern, NaNs included.
      std::memcpy(&d, &bits, sizeof d);
      *v = Value::Double(d);
      return true;
    }
    case Value::Type::kString: {
      std::string s;
      if (!r.Text(&s)) return false;
      *v = Value::String(std::move(s));
      return true;
    }
  }
  return false;
}

}  // namespace

size_t EncodedBodySize(const Frame& frame) {
  // Kind, call id, op length, op bytes and value count. For op "get" with one string "x": 1 + 4 +
  // 4 + 3 + 4 = 16, plus 1 tag, 4 length and 1 byte gives 22.
  size_t size = 1 + 4 + 4 + frame.op.size() + 4;
  for (const Value& v : frame.args) {
    size += 1;
    switch (v.type) {
      case Value::Type::kUndefined:
      case Value::Type::kNull: break;
      case Value::Type::kBool: size += 1; break;
      case Value::Type::kInt:
      case Value::Type::kDouble: size += 8; break;
      case Value::Type::kString: size += 4 + v.text.size(); break;
    }
  }
  return size;
}

bool FitsOneFrame(const Frame& frame) {
  // The count limit is checked first, so an oversized list is refused without walking it.
  return frame.args.size() <= kMaxFrameValues && EncodedBodySize(frame) <= kMaxFrameBody;
}

std::string EncodeFrame(const Frame& frame) {
  std::string body;
  body.push_back(static_cast<char>(frame.kind));
  PutU32(body, frame.callId);
  PutText(body, frame.op);
  PutU32(body, static_cast<uint32_t>(frame.args.size()));
  for (const Value& v : frame.args) {
    body.push_back(static_cast<char>(v.type));
    switch (v.type) {
      case Value::Type::kUndefined:
      case Value::Type::kNull: break;
      case Value::Type::kBool: body.push_back(v.boolean ? 1 : 0); break;
      case Value::Type::kInt: PutU64(body, static_cast<uint64_t>(v.integer)); break;
      case Value::Type::kDouble: {
        uint64_t bits;
        std::memcpy(&bits, &v.number, sizeof bits);
        PutU64(body, bits);
        break;
      }
      case Value::Type::kString: PutText(body, v.text); break;
    }
  }
  // The body is built first so that its length can be written ahead of it; the 22-byte body above
  // goes out as 26 bytes.
  std::string out;
  out.reserve(body.size() + 4);
  PutU32(out, static_cast<uint32_t>(body.size()));
  out += body;
  return out;
}

// kNeedMore while the length or the whole body has not arrived. A length over kMaxFrameBody is
// kMalformed at once, before its body is waited for, so the caller can start passing it over.
DecodeStatus DecodeFrame(const char* bytes, size_t size, Frame* frame, size_t* consumed) {
  Reader head(bytes, size);
  uint32_t length;
  if (!head.U32(&length)) return DecodeStatus::kNeedMore;
  if (length > kMaxFrameBody) return DecodeStatus::kMalformed;
  if (head.Left() < length) return DecodeStatus::kNeedMore;

  Reader r(bytes + 4, length);
  uint8_t kind;
  uint32_t count;
  Frame out;
  // Kinds 1 to 3 are the only ones accepted.
  if (!r.U8(&kind) || kind < 1 || kind > 3) return DecodeStatus::kMalformed;
  out.kind = static_cast<FrameKind>(kind);
  if (!r.U32(&out.callId) || !r.Text(&out.op) || !r.U32(&count)) return DecodeStatus::kMalformed;
  // Each value takes at least one byte, so a count beyond the bytes left
  // is a lie; checking first keeps a hostile count from reserving memory.
  if (count > kMaxFrameValues || count > r.Left()) return DecodeStatus::kMalformed;
  out.args.resize(count);
  for (Value& v : out.args)
    if (!ReadValue(r, &v)) return DecodeStatus::kMalformed;
  // Bytes left over after the last value make the frame malformed, since the length must match the
  // contents exactly.
  if (r.Left() != 0) return DecodeStatus::kMalformed;
  *frame = std::move(out);
  *consumed = 4 + static_cast<size_t>(length);
  return DecodeStatus::kFrame;
}

bool PeekFrameHead(const char* bytes, size_t size, FrameHead* head) {
  Reader r(bytes, size);
  uint32_t length;
  if (!r.U32(&length)) return false;
  FrameHead out;
  // Computed in 64 bits, so a length of 0xFFFFFFFF gives a total of 4294967299 instead of
  // wrapping.
  out.total = 4 + static_cast<uint64_t>(length);
  // A body of five bytes or more holds the kind and call id, and these are read; the call returns
  // false until they have arrived. A shorter body leaves the head's other fields at their
  // defaults.
  if (length >= 5) {
    uint8_t kind;
    if (!r.U8(&kind) || !r.U32(&out.callId)) return false;
    out.known = kind >= 1 && kind <= 3;
    if (out.known) out.kind = static_cast<FrameKind>(kind);
  }
  *head = out;
  return true;
}

}  // namespace channel
