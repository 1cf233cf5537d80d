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

}  // namespace
