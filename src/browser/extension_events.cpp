/*
 * Reads the typed arguments of frames sent by web processes and parses the element list carried by
 * a loaded event. TakeString, TakeInt and TakeBool each check one position for presence and type,
 * and ParseDocumentEvent chains them in a fixed order, stopping at the first mismatch.
 * ParseElements drives ListReader, a cursor over the raw text that skips white space before each
 * token. The result is written to the caller only after the whole text has been read.
 */
#include "browser/extension_events.h"

#include "browser/channel_protocol.h"
#include "browser/json_text.h"
#include "framework/core/text.h"

bool TakeString(const channel::Frame& frame, size_t index, std::string* out) {
  if (index >= frame.args.size() || frame.args[index].type != channel::Value::Type::kString) return false;
  *out = frame.args[index].text;
  return true;
}

bool TakeInt(const channel::Frame& frame, size_t index, int64_t* out) {
  if (index >= frame.args.size() || frame.args[index].type != channel::Value::Type::kInt) return false;
  *out = frame.args[index].integer;
  return true;
}

bool TakeBool(const channel::Frame& frame, size_t index, bool* out) {
  if (index >= frame.args.size() || frame.args[index].type != channel::Value::Type::kBool) return false;
  *out = frame.args[index].boolean;
  return true;
}

// Fields are filled as they are read, so on false out may already hold the ones before the failing
// argument.
bool ParseDocumentEvent(const channel::Frame& event, DocumentEvent* out) {
  return TakeBool(event, 0, &out->topLevel) && TakeInt(event, 1, &out->frameId) && TakeString(event, 2, &out->url) &&
         TakeString(event, 3, &out->serial);
}

namespace {

// This is 2^53 = 9007199254740992.
constexpr uint64_t kLargestId = uint64_t{1} << 53;

class ListReader {
 public:
  explicit ListReader(const std::string& text) : m_text(text.data()), m_size(text.size()) {}

  void SkipSpace() {
    while (m_pos < m_size && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' ||
                              m_text[m_pos] == '\r'))
      ++m_pos;
  }
  // The next character after white space, taken when it is c.
  bool Take(char c) {
    SkipSpace();
    if (m_pos >= m_size || m_text[m_pos] != c) return false;
    ++m_pos;
    return true;
  }
  // Accepts digits only, with no sign. Reading stops with false as soon as the value passes 2^53,
  // so the multiply can never overflow. "0" fails the value >= 1 test, and an empty run fails
  // m_pos > start.
  bool Id(uint64_t* id) {
    SkipSpace();
    size_t start = m_pos;
    uint64_t value = 0;
    while (m_pos < m_size && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
      value = value * 10 + static_cast<uint64_t>(m_text[m_pos++] - '0');
      if (value > kLargestId) return false;
    }
    *id = value;
    return m_pos > start && value >= 1;
  }
  bool Text(std::wstring* out) {
    SkipSpace();
    std::string text;
    // json_text::ReadString reads the quoted string and moves m_pos past it. The bytes are then
    // widened to a wide string.
    if (!json_text::ReadString(m_text, m_size, &m_pos, &text)) return false;
    *out = WidenText(text);
    return true;
  }
  bool AtEnd() {
    SkipSpace();
    return m_pos == m_size;
  }

 private:
  const char* m_text;
  size_t m_size;
  size_t m_pos = 0;
};

}  // namespace

bool ParseElements(const std::string& json, std::vector<ElementInfo>* out) {
  ListReader r(json);
  std::vector<ElementInfo> list;
  if (!r.Take('[')) return false;
  if (!r.Take(']')) {
    do {
      // The limit is checked before each entry is read, so a list of kMaxElements + 1 entries
      // fails on the last one.
      if (list.size() >= channel::kMaxElements) return false;
      ElementInfo info;
      if (!r.Take('[') || !r.Id(&info.id) || !r.Take(',') || !r.Text(&info.tag)) return false;
      // A third item marks the entry as a link. For example, [3,"a","/x"] sets anchor and href,
      // while [3,"a"] leaves both unset.
      if (r.Take(',')) {
        info.anchor = true;
        if (!r.Text(&info.href)) return false;
      }
      if (!r.Take(']')) return false;
      list.push_back(std::move(info));
    } while (r.Take(','));
    if (!r.Take(']')) return false;
  }
  // Trailing text after the closing bracket refuses the whole list. On any failure out is left
  // untouched.
  if (!r.AtEnd()) return false;
  *out = std::move(list);
  return true;
}
