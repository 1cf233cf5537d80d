// Public test corpora (PngSuite, the JSON parsing suite, C-runtime
// command-line vectors) are kept outside the repository. The build names
// their folder in QUORIN_CORPORA_DIR, empty when there is none; tests that
// read a corpus skip with a one-line reason instead of failing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The corpus folder `name` under the corpora directory, or "" when the
// build has no corpora or this one is missing.
inline std::string CorpusDir(const char* name) {
  std::string root = QUORIN_CORPORA_DIR;
  if (root.empty()) return "";
  std::string dir = root + "/" + name;
  return std::filesystem::is_directory(dir) ? dir : "";
}

// Skips the running test when corpus `name` is not there.
#define SKIP_WITHOUT_CORPUS(name)                                                          \
  if (CorpusDir(name).empty())                                                             \
  GTEST_SKIP() << "corpus \"" << (name) << "\" not present (configure with -DQUORIN_CORPORA_DIR=<dir>)"
