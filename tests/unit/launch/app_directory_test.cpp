// The shell's own directory, where the launcher is looked for.
#include <gtest/gtest.h>

#include <filesystem>

#include "launch/app_directory.h"
#include "framework/core/text.h"

namespace {

// The directory is everything before the last separator. Backslashes count as separators and come
// out as forward slashes, so "/usr/lo\cal/bin\quorin-login" gives "/usr/lo/cal/bin". A name whose
// only separator is the leading one, or that has none, gives an empty directory.
TEST(AppDirectory, FromModulePath) {
  const struct {
    const wchar_t* path;
    const wchar_t* directory;
  } cases[] = {
      {L"C:\\Games\\Client\\login.exe", L"C:/Games/Client"},
      {L"/opt/quorin/bin/quorin-login", L"/opt/quorin/bin"},
      {L"/usr/lo\\cal/bin\\quorin-login", L"/usr/lo/cal/bin"},
      {L"/quorin-login", L""},
      {L"quorin-login", L""},
      {L"/opt/游戏 目录/quorin-login", L"/opt/游戏 目录"},
  };
  for (const auto& c : cases) EXPECT_EQ(AppDirectoryFromModulePath(c.path), c.directory) << NarrowText(c.path);
  // File-system bytes pass through whatever their encoding.
  EXPECT_EQ(AppDirectoryFromModulePath(std::string("/opt/\xd3\xce\xff/quorin-login")), "/opt/\xd3\xce\xff");
}

TEST(AppDirectory, IsTheRunningExecutablesDirectory) {
  // The wide and the narrow form must both name the canonical build directory of these tests.
  EXPECT_EQ(GetAppDirectory(), WidenText(std::filesystem::canonical(LAUNCH_TESTS_DIR).string()));
  EXPECT_EQ(GetAppDirectoryPath(), std::filesystem::canonical(LAUNCH_TESTS_DIR).string());
}

}  // namespace
