// Where the shell's helper files (the web-process extension, the wine
// starter) are found, relative to the running executable so that an
// installed tree can be moved as a whole:
//   <executable dir>/../lib/quorin-login   (installed tree)
//   <executable dir>                       (copied beside the program)
//   the build tree's lib/quorin-login      (only for an executable that
//                                           lies inside the build tree)
// The first that holds the file wins. An installed or copied program never
// looks into the build tree it was made in: that folder may since belong to
// somebody else.
#pragma once

#include <string>

// The directory of the running executable; empty when unknown.
std::string ExecutableDirectory();

// The directory for executableDir and buildDir that holds the regular file
// fileName; empty when none does.
std::string HelperDirectoryFor(const std::string& fileName, const std::string& executableDir,
                               const std::string& buildDir);

// buildHelperDir when executableDir lies inside buildTree (both taken as
// real paths), else empty: the build directory a program may look in.
std::string BuildHelperDirectoryFor(const std::string& executableDir, const std::string& buildTree,
                                    const std::string& buildHelperDir);

// The full path of the helper file fileName for the running executable;
// empty when none of the directories holds it.
std::string HelperFilePath(const std::string& fileName);
