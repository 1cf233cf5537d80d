#include "json_text.h"

#include <cstdint>

namespace json_text {

namespace {

// Encodes by the size of the code point; for example U+00E9 becomes 0xC3 0xA9, and U+1F600 takes
// four bytes beginning with 0xF0.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The four hex digits of a \u escape at text[pos].
bool ReadHex4(const char* text, size_t size, size_t pos, uint32_t* unit) {
  // pos > size is tested first so that size - pos cannot wrap around.
  if (pos > size || size - pos < 4) return false;
  *unit = 0;
  for (size_t i = pos; i < pos + 4; ++i) {
    char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else
      return false;
    *unit = *unit * 16 + digit;
  }
  return true;
}

bool IsHigh(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool ReadString(const char* text, size_t size, size_t* pos, std::string* out) {
  size_t i = *pos;
  if (i >= size || text[i] != '"') return false;
  ++i;
  for (;;) {
    // Plain characters go over in runs.
    size_t start = i;
    while (i < size && text[i] != '"' && text[i] != '\\' && static_cast<unsigned char>(text[i]) >= 0x20) ++i;
    out->append(text + start, i - start);
    // A raw control character fails, and so does text that ends before the closing quote.
    if (i >= size || static_cast<unsigned char>(text[i]) < 0x20) return false;
    if (text[i] == '"') {
      *pos = i + 1;
      return true;
    }
    if (++i >= size) return false;  // the character after the backslash
    char escape = text[i++];
    switch (escape) {
      case '"': out->push_back('"'); break;
      case '\\': out->push_back('\\'); break;
      case '/': out->push_back('/'); break;
      case 'b': out->push_back('\b'); break;
      case 'f': out->push_back('\f'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 't': out->push_back('\t'); break;
      case 'u': {
        uint32_t unit;
        if (!ReadHex4(text, size, i, &unit)) return false;
        i += 4;
        uint32_t low;
        if (IsHigh(unit) && size - i >= 6 && text[i] == '\\' && text[i + 1] == 'u' &&
            ReadHex4(text, size, i + 2, &low) && IsLow(low)) {
          i += 6;
          AppendUtf8(*out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else {
          AppendUtf8(*out, IsHigh(unit) || IsLow(unit) ? 0xFFFD : unit);
        }
        break;
      }
      default: return false;
    }
  }
}

}  // namespace json_text
