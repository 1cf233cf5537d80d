#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "browser/web_extension_directory.h"
#include "test_files.h"

namespace {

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

  EXPECT_EQ("", WebExtensionDirectoryFor(bin, build)) << "nowhere yet";
  Touch(build);
  EXPECT_EQ(build, WebExtensionDirectoryFor(bin, build));
  Touch(bin);
  EXPECT_EQ(bin, WebExtensionDirectoryFor(bin, build));
  Touch(installed);
  EXPECT_EQ(bin + "/../lib/quorin-login", WebExtensionDirectoryFor(bin, build));
  EXPECT_EQ(build, WebExtensionDirectoryFor("", build));

}

}  // namespace
