// Which folder holds the launcher. Beside the program, as always, unless
// the program's folder is not the player's to write (an installed package
// in a folder of root's): then the player's own folder takes its place,
// so that a first login can still fetch the launcher.
#pragma once

#include <string>

// The folder the launcher is looked for in, fetched to and started from:
// appDirectory when a launcher ready to run lies there (one the package
// ships is used as it is) or the player may write there; otherwise
// playerDirectory, or appDirectory when there is none.
std::string LauncherDirectory(const std::string& appDirectory, bool appDirectoryWritable, bool readyBeside,
                              const std::string& playerDirectory);

// Whether this process may create files in dir (its effective ids, and a
// read-only mount, count).
bool DirectoryWritable(const std::string& dir);
