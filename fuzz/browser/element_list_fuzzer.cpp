// The element list as the shell reads it, on any text. A list taken has
// ids within range and no more entries than allowed; written out again
// as JSON it reads back to the same list; and handed to a document twice,
// each element keeps its object.
#include <cstdint>
#include <string>
#include <vector>

#include "browser/channel_protocol.h"
#include "browser/extension_events.h"
#include "framework/core/text.h"
#include "fuzz_check.h"

namespace {

void AppendJsonString(std::string& out, const std::wstring& text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : NarrowText(text)) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string Json(const std::vector<ElementInfo>& list) {
  std::string out = "[";
  for (const ElementInfo& e : list) {
    if (out.size() > 1) out += ',';
    out += '[' + std::to_string(e.id) + ',';
    AppendJsonString(out, e.tag);
    if (e.anchor) {
      out += ',';
      AppendJsonString(out, e.href);
    }
    out += ']';
  }
  return out + "]";
}

bool Same(const ElementInfo& a, const ElementInfo& b) {
  return a.id == b.id && a.tag == b.tag && a.anchor == b.anchor && a.href == b.href;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ElementInfo> list;
  if (!ParseElements(text, &list)) {
    FUZZ_CHECK(list.empty());  // a refused list leaves the output alone
    return 0;
  }
  FUZZ_CHECK(list.size() <= channel::kMaxElements);
  for (const ElementInfo& e : list) FUZZ_CHECK(e.id >= 1 && e.id <= (uint64_t{1} << 53));

  std::vector<ElementInfo> again;
  FUZZ_CHECK(ParseElements(Json(list), &again));
  FUZZ_CHECK(again.size() == list.size());
  for (size_t i = 0; i < list.size(); ++i) FUZZ_CHECK(Same(list[i], again[i]));

  auto* document = new HtmlDocument(L"http://127.0.0.1/", "1:1");
  document->SetElements(list);
  std::vector<HtmlElement*> first;
  for (size_t i = 0; i < document->ElementCount(); ++i) first.push_back(document->ElementAt(i));
  document->SetElements(list);
  FUZZ_CHECK(document->ElementCount() == list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    // Repeated ids share one element, which holds the last entry's fields.
    FUZZ_CHECK(document->ElementAt(i) == first[i] && document->ElementById(list[i].id) == first[i]);
    FUZZ_CHECK(document->DispatchClick(list[i].id));
  }
  document->Release();
  return 0;
}
