/*
 * Checks two lookups against real folders made under a TempDir. WebExtensionDirectoryFor picks
 * which folder holds the web extension module, given the executable's folder and a build folder.
 * WebKitExtensionDirectory names that folder for WebKit, either directly or through a symbolic
 * link when the folder's own name is not UTF-8.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "browser/web_extension_directory.h"
#include "test_files.h"

namespace {

// mkdir's result is ignored, so calling Touch on a folder that already exists just rewrites the
// module file.
void Touch(const std::string& dir) {
  ::mkdir(dir.c_str(), 0755);
  std::ofstream(dir + "/" + kWebExtensionFileName) << "module";
}

TEST(WebExtensionDirectory, FoundBesideTheExecutableWhereverTheTreeLies) {
  TempDir folder;
  const std::string root = folder.Path();
  const std::string bin = root + "/bin", lib = root + "/lib", installed = root + "/lib/quorin-login";
  const std::string build = root + "/build";
  ::mkdir(bin.c_str(), 0755);
  ::mkdir(lib.c_str(), 0755);

  // The lookup is checked in order of precedence. The build folder is used when it is the only one
  // with the module, the executable's folder beats it, and the folder under lib beats both. That
  // last one comes back as a path relative to bin; with an empty bin, the build folder is still
  // found.
  EXPECT_EQ("", WebExtensionDirectoryFor(bin, build)) << "nowhere yet";
  Touch(build);
  EXPECT_EQ(build, WebExtensionDirectoryFor(bin, build));
  Touch(bin);
  EXPECT_EQ(bin, WebExtensionDirectoryFor(bin, build));
  Touch(installed);
  EXPECT_EQ(bin + "/../lib/quorin-login", WebExtensionDirectoryFor(bin, build));
  EXPECT_EQ(build, WebExtensionDirectoryFor("", build));

}

// WebKit passes the folder's name on as UTF-8: one that is not gets a
// name of that kind, a link that leads to it.
TEST(WebExtensionDirectory, NamedForWebKitInUtf8) {
  TempDir folder;
  const std::string root = folder.Path();
  const std::string legacy = root + "/Spiele-M\xfcller/lib";
  ::mkdir((root + "/Spiele-M\xfcller").c_str(), 0755);
  Touch(legacy);
  Touch(root + "/utf8 ü");
  ::mkdir((root + "/private").c_str(), 0700);
  const std::string link = root + "/private/extension";
  // A dangling link already sits at the link path. The second case expects it to be replaced by
  // one that leads to the legacy folder; the stat below proves the module can be reached through
  // it.
  ASSERT_EQ(0, ::symlink("/nonexistent", link.c_str()));  // left by an earlier browser
  const struct {
    const char* name;
    std::string directory, linkPath, named;
  } cases[] = {
      {"UTF-8 as it is", root + "/utf8 ü", link, root + "/utf8 ü"},
      {"not UTF-8: through the link", legacy, link, link},
      {"not UTF-8, nor is the link's path", legacy, root + "/\xff/extension", ""},
      {"not UTF-8, no link", legacy, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty result means WebKit is given no folder: either the link's own path is not UTF-8 or
    // there is no link path at all.
    EXPECT_EQ(WebKitExtensionDirectory(c.directory, c.linkPath), c.named);
    if (c.named == link) {
      struct stat st;
      EXPECT_EQ(0, ::stat((link + "/" + kWebExtensionFileName).c_str(), &st)) << "the link leads to the module";
    }
  }
}

}  // namespace
