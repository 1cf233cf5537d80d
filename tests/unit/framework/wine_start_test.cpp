// The pieces of a start through wine that do not need wine: the Windows
// name wine gives a Unix path, the locale test behind it, and the form the
// command line travels in.
#include "framework/system/wine_start.h"

#include <gtest/gtest.h>

namespace {

TEST(WineWindowsPath, Table) {
  const struct {
    const char* name;
    std::string path;
    bool utf8Locale;
    std::string windowsPath;  // empty: wine has no name for it
  } cases[] = {
      {"plain", "/home/p/game/tavrek_launch.exe", true, "Z:\\home\\p\\game\\tavrek_launch.exe"},
      {"spaces and shell syntax", "/opt/my game/$x&y;(z)'/l.exe", true, "Z:\\opt\\my game\\$x&y;(z)'\\l.exe"},
      {"root", "/", true, "Z:\\"},
      {"ASCII in any locale", "/opt/game dir/l.exe", false, "Z:\\opt\\game dir\\l.exe"},
      {"UTF-8 in a UTF-8 locale", "/home/玩家/ü/l.exe", true, "Z:\\home\\玩家\\ü\\l.exe"},
      {"UTF-8 in another locale", "/home/玩家/l.exe", false, ""},
      {"Latin-1 bytes", "/home/\xe9t\xe9/l.exe", true, ""},
      {"overlong form", "/home/\xc0\xaf/l.exe", true, ""},
      {"surrogate", "/home/\xed\xa0\x80/l.exe", true, ""},
      {"cut sequence", "/home/\xe4\xb8", true, ""},
      {"relative", "game/l.exe", true, ""},
      {"empty", "", true, ""},
      {"double quote", "/opt/a\"b/l.exe", true, ""},
      {"colon", "/opt/a:b/l.exe", true, ""},
      {"backslash", "/opt/a\\b/l.exe", true, ""},
      {"asterisk, question mark, angle brackets, bar", "/opt/*?<>|/l.exe", true, ""},
      {"tab", "/opt/a\tb/l.exe", true, ""},
      {"delete", "/opt/a\x7f" "b/l.exe", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WineWindowsPath(c.path, c.utf8Locale), c.windowsPath);
  }
}

TEST(NamesUtf8Locale, FirstSetVariableDecides) {
  const struct {
    const char *lcAll, *lcCtype, *lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "en_US.utf8", true},
      {nullptr, nullptr, "de_DE.UTF-8@euro", true},
      {nullptr, nullptr, "en_US", false},
      {nullptr, nullptr, "zh_CN.GB18030", false},
      {"C", nullptr, "en_US.UTF-8", false},
      {"", "zh_CN.UTF-8", "C", true},
      {nullptr, "", "POSIX", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcCtype ? c.lcCtype : "-") + " " +
                 (c.lang ? c.lang : "-"));
    EXPECT_EQ(NamesUtf8Locale(c.lcAll, c.lcCtype, c.lang), c.utf8);
  }
}

// Only printable ASCII other than '%' passes as itself; everything else,
// UTF-8 included, becomes %XX of its bytes.
TEST(EncodeStartLine, KeepsPrintableAsciiAndEscapesTheRest) {
  EXPECT_EQ(EncodeStartLine("\"Z:\\a b\" ,id^1&x  y\t\"q\"%20~"), "\"Z:\\a b\" ,id^1&x  y%09\"q\"%2520~");
  EXPECT_EQ(EncodeStartLine("é中\n\x7f"), "%C3%A9%E4%B8%AD%0A%7F");
  EXPECT_EQ(EncodeStartLine(""), "");
}

// The encoded line goes in pieces no longer than a variable carries whole
// under wine, the first saying how long the whole is; put together they
// are the encoded line.
TEST(StartLineVariables, PiecesUnderTheVariableLimitWithTheWholeLength) {
  const struct {
    const char* name;
    std::string line;
    size_t pieces;
  } cases[] = {
      {"short", "\"Z:\\l.exe\" a", 1},
      {"empty", "", 1},
      {"exactly one piece", std::string(kStartLinePiece, 'a'), 1},
      {"one character more", std::string(kStartLinePiece + 1, 'a'), 2},
      // 9 characters for each: 10,000 of them fill three pieces.
      {"non-ASCII", std::string("\"Z:\\l.exe\" ") + [] {
         std::string text;
         for (int i = 0; i < 10000; ++i) text += "中";
         return text;
       }(), 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto variables = StartLineVariables(c.line);
    ASSERT_EQ(variables.size(), c.pieces);
    const std::string encoded = EncodeStartLine(c.line);
    const std::string lengthPrefix = std::to_string(encoded.size()) + ":";
    ASSERT_EQ(variables[0].first, kWineStartLineVariable);
    ASSERT_EQ(variables[0].second.compare(0, lengthPrefix.size(), lengthPrefix), 0);
    std::string joined = variables[0].second.substr(lengthPrefix.size());
    EXPECT_LE(joined.size(), kStartLinePiece);
    for (size_t i = 1; i < variables.size(); ++i) {
      EXPECT_EQ(variables[i].first, std::string(kWineStartLineVariable) + "_" + std::to_string(i + 1));
      EXPECT_LE(variables[i].second.size(), kStartLinePiece);
      EXPECT_FALSE(variables[i].second.empty());
      joined += variables[i].second;
    }
    EXPECT_EQ(joined, encoded);
  }
}

}  // namespace
