// Where remembered logins live, and that the directories are private.
#include "browser/browser_storage.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

// One row of the table: the variables the lookup can see, the home the password database reports,
// and the data and cache directories expected, with empty meaning no directory.
struct Case {
  const char* what;
  std::map<std::string, std::string> env;
  std::string passwdHome;
  std::string data;
  std::string cache;
};

TEST(BrowserStorage, DirectoriesFollowTheXdgVariables) {
  const Case cases[] = {
      {"defaults under HOME", {{"HOME", "/home/p"}}, "/x", "/home/p/.local/share/quorin-login", "/home/p/.cache/quorin-login"},
      {"XDG variables win",
       {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CACHE_HOME", "/c"}},
       "",
       "/d/quorin-login",
       "/c/quorin-login"},
      {"relative or empty XDG values are ignored",
       {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "rel/d"}, {"XDG_CACHE_HOME", ""}},
       "",
       "/home/p/.local/share/quorin-login",
       "/home/p/.cache/quorin-login"},
      {"no HOME: the password database's home", {}, "/pw", "/pw/.local/share/quorin-login", "/pw/.cache/quorin-login"},
      {"no home at all", {}, "", "", ""},
  };
  for (const Case& c : cases) {
    // Returns nullptr for a name absent from the map, like getenv, so an unset variable and an
    // empty one such as XDG_CACHE_HOME "" stay distinct.
    auto get = [&](const char* name) -> const char* {
      auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    };
    BrowserStorageDirectories dirs = BrowserStorageDirectoriesFor(get, c.passwdHome);
    EXPECT_EQ(dirs.data, c.data) << c.what;
    EXPECT_EQ(dirs.cache, c.cache) << c.what;
  }
}

// Returns the permission bits including setuid, setgid and sticky, or 0 when stat fails, so a
// missing path never passes as 0700.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(BrowserStorage, PrivateDirectoriesAreMadeTightenedAndLocked) {
  TempDir base;
  const std::string root = base.Path();
  const std::string made = root + "/new/share/quorin-login";
  ASSERT_TRUE(MakePrivateDirectory(made));
  EXPECT_EQ(ModeOf(made), 0700u);
  EXPECT_EQ(ModeOf(root + "/new"), 0700u);  // missing parents too

  // Made with mode 0755 first, so the call must tighten an existing directory, not only create a
  // new one.
  const std::string open = root + "/open";
  ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
  ASSERT_TRUE(MakePrivateDirectory(open));
  EXPECT_EQ(ModeOf(open), 0700u);

  const std::string file = root + "/file";
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // A regular file in the way, a relative path and an empty path are each refused.
  EXPECT_FALSE(MakePrivateDirectory(file));
  EXPECT_FALSE(MakePrivateDirectory("relative/dir"));
  EXPECT_FALSE(MakePrivateDirectory(""));

  // One user of the stores at a time.
  EXPECT_TRUE(LockStorageDirectory(made));
  // The first lock is still held by this process, so a second lock on the same directory fails. A
  // directory that does not exist cannot be locked.
  EXPECT_FALSE(LockStorageDirectory(made));
  EXPECT_FALSE(LockStorageDirectory(root + "/missing"));
}

}  // namespace
