/*
 * Tests the parsers for what the extension sends. ParseElements reads a JSON list of [id, tag] or
 * [id, tag, href] entries into ElementInfo values. ParseDocumentEvent reads a frame's positional
 * values into a DocumentEvent. Each case either parses fully or is refused, and a refused list
 * must leave the output vector as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/channel_protocol.h"
#include "browser/extension_events.h"

using channel::Frame;
using channel::Value;

namespace {

// "id:TAG" or "id:TAG=href" per element, joined by spaces.
std::wstring Describe(const std::vector<ElementInfo>& list) {
  // Entries with an href are marked anchor, so an empty href still prints "=", as in 3:A=.
  std::wstring out;
  for (const ElementInfo& e : list) {
    if (!out.empty()) out += L' ';
    out += std::to_wstring(e.id) + L':' + e.tag;
    if (e.anchor) out += L'=' + e.href;
  }
  return out;
}

TEST(ElementList, OnlyAWellFormedListIsTaken) {
  struct Case {
    const char* what;
    std::string json;
    bool ok;
    std::wstring elements;
  } cases[] = {
      {"empty", "[]", true, L""},
      {"as the extension writes it", R"([[1,"HTML"],[2,"A","http://127.0.0.1/x"],[3,"A",""]])", true,
       L"1:HTML 2:A=http://127.0.0.1/x 3:A="},
      {"white space anywhere", " [ [ 1 ,\n\"P\" ] ,\t[2,\"B\"] ] ", true, L"1:P 2:B"},
      {"escapes", R"([[1,"\u00e9\"\\\/\b\f\n\r\t"]])", true, L"1:\u00e9\"\\/\b\f\n\r\t"},
      {"a surrogate pair, then lone surrogates", R"([[1,"a\ud83d\ude00b\ud800c\udc00d\ud800\u0041"]])", true,
       L"1:a\U0001F600b\uFFFDc\uFFFDd\uFFFDA"},
      {"raw UTF-8", "[[1,\"登录\"]]", true, L"1:登录"},
      {"the largest id script counts exactly", "[[9007199254740992,\"P\"]]", true, L"9007199254740992:P"},
      {"an id beyond it", "[[9007199254740993,\"P\"]]", false, L""},
      {"an id far beyond it", "[[1e300,\"P\"]]", false, L""},
      {"an id with twenty-five digits", "[[1234567890123456789012345,\"P\"]]", false, L""},
      {"a negative id", "[[-5,\"P\"]]", false, L""},
      {"id zero", "[[0,\"P\"]]", false, L""},
      {"a fractional id", "[[1.5,\"P\"]]", false, L""},
      {"an id as text", "[[\"7\",\"P\"]]", false, L""},
      {"a tag that is not text", "[[1,2]]", false, L""},
      {"an address that is not text", "[[1,\"A\",null]]", false, L""},
      {"an entry of one value", "[[1]]", false, L""},
      {"an entry of four values", "[[1,\"A\",\"x\",\"y\"]]", false, L""},
      {"a list nested past any reader's depth", std::string(100000, '['), false, L""},
      {"nested and closed", std::string(5000, '[') + std::string(5000, ']'), false, L""},
      {"not a list", "{}", false, L""},
      {"nothing", "", false, L""},
      {"text after the list", "[]x", false, L""},
      {"a comma too many", "[[1,\"P\"],]", false, L""},
      {"an unterminated text", "[[1,\"P]]", false, L""},
      {"a control character in the text", "[[1,\"a\nb\"]]", false, L""},
      {"an unknown escape", R"([[1,"\q"]])", false, L""},
      {"a short \\u escape", R"([[1,"\u12"]])", false, L""},
      {"a \\u escape that is not hex", R"([[1,"\u12G4"]])", false, L""},
      {"a backslash at the end", "[[1,\"\\", false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Seeded with a sentinel entry, so a refused parse that touched the vector would show.
    std::vector<ElementInfo> list = {{99, L"KEPT", false, L""}};
    ASSERT_EQ(c.ok, ParseElements(c.json, &list));
    EXPECT_EQ(c.ok ? c.elements : L"99:KEPT", Describe(list)) << "a refused list leaves the output alone";
  }
}

TEST(ElementList, NoLongerThanTheExtensionSends) {
  std::string json = "[";
  // Builds exactly kMaxElements entries with ids from 1 upward; one entry more must be refused.
  for (unsigned i = 1; i <= channel::kMaxElements; ++i) json += (i > 1 ? ",[" : "[") + std::to_string(i) + ",\"P\"]";
  std::vector<ElementInfo> list;
  ASSERT_TRUE(ParseElements(json + "]", &list));
  EXPECT_EQ(channel::kMaxElements, list.size());
  EXPECT_FALSE(ParseElements(json + ",[1,\"P\"]]", &list));
}

TEST(DocumentEvent, EveryFieldMustBeThereWithItsType) {
  // Positional values: the top-level flag as a bool, the frame id as an integer, the address and
  // the serial as text. A fifth text value, the element list, is optional.
  const std::vector<Value> good = {Value::Bool(true), Value::Int(7), Value::String("http://127.0.0.1/"),
                                   Value::String("12:1")};
  auto with = [&](size_t index, Value v) {
    std::vector<Value> args = good;
    args[index] = std::move(v);
    return args;
  };
  struct Case {
    const char* what;
    std::vector<Value> args;
    bool ok;
  } cases[] = {
      {"navigated", good, true},
      {"loaded, elements after them", {good[0], good[1], good[2], good[3], Value::String("[]")}, true},
      {"one missing", {good[0], good[1], good[2]}, false},
      {"none", {}, false},
      {"top-level as a number", with(0, Value::Int(1)), false},
      {"frame id as a double", with(1, Value::Double(7)), false},
      {"address undefined", with(2, Value::Undefined()), false},
      {"serial as a number", with(3, Value::Int(12)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DocumentEvent e;
    // Types are strict: an integer 1 is not a bool and a double 7 is not an integer, so each
    // mismatch refuses the event.
    ASSERT_EQ(c.ok, ParseDocumentEvent(Frame{channel::FrameKind::kEvent, 0, channel::kLoaded, c.args}, &e));
    if (!c.ok) continue;
    EXPECT_TRUE(e.topLevel);
    EXPECT_EQ(7, e.frameId);
    EXPECT_EQ("http://127.0.0.1/", e.url);
    EXPECT_EQ("12:1", e.serial);
  }
}

}  // namespace
