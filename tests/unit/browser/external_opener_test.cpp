// What reaches the user's default browser, and how a page's addresses are
// logged.
#include <gtest/gtest.h>

#include <string>

#include "browser/external_opener.h"

// One click that follows hundreds of links opens one page; the next press,
// or without one a second later, opens again. Each burst is reported once.
TEST(ExternalOpener, OneBurstOpensOnePage) {
  using V = ExternalOpenLimit::Verdict;
  ExternalOpenLimit limit;
  const struct {
    int64_t atMs;
    V verdict;
  } asks[] = {
      {10000, V::kOpen},  {10000, V::kRefuseAndReport}, {10001, V::kRefuse}, {10999, V::kRefuse},
      {11000, V::kOpen},  {11500, V::kRefuseAndReport}, {13000, V::kOpen},   {13000, V::kRefuseAndReport},
  };
  for (const auto& a : asks) EXPECT_EQ(limit.Ask(a.atMs), a.verdict) << "at " << a.atMs;
  // A new press in the page opens its one page at once.
  limit.OnUserGesture();
  EXPECT_EQ(limit.Ask(13001), V::kOpen);
  EXPECT_EQ(limit.Ask(13002), V::kRefuseAndReport);
  int opened = 0;
  ExternalOpenLimit fresh;
  for (int i = 0; i < 995; ++i) opened += fresh.Ask(20000 + i / 100) == V::kOpen;
  EXPECT_EQ(opened, 1);
}

TEST(ExternalOpener, LoggedAddressesAreShortAndPrintable) {
  const std::string longAddress = "https://example.test/?q=" + std::string(3 << 20, 'a');
  const std::string logged = AddressForLog(longAddress);
  EXPECT_EQ(logged, longAddress.substr(0, kLoggedAddressBytes) + "… (" + std::to_string(longAddress.size()) +
                        " bytes)");
  EXPECT_EQ(AddressForLog("http://a.test/\x1b[2J\n"), "http://a.test/?[2J?");
  // Cut on a character's start, never inside one.
  const std::string wide = std::string(kLoggedAddressBytes - 1, 'a') + "玩" + "tail";
  EXPECT_EQ(AddressForLog(wide),
            std::string(kLoggedAddressBytes - 1, 'a') + "… (" + std::to_string(wide.size()) + " bytes)");
  EXPECT_EQ(AddressForLog("https://short.test/"), "https://short.test/");
}
