/*
 * Implements the temporary folder, the scoped current directory and environment variable, and the
 * file helpers on POSIX calls and std::filesystem. Each scoped class saves the prior state in its
 * constructor and restores it in its destructor, where errors are ignored.
 */
#include "test_files.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "quorin-test-XXXXXX").string();
  if (!mkdtemp(&pattern[0])) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Owner permissions are added first, so a folder that a test made unreadable or unwritable can
  // still be emptied and removed.
  fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(m_path, ignored);
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& path) : m_previous(fs::current_path().string()) {
  fs::current_path(path);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  std::error_code ignored;
  fs::current_path(m_previous, ignored);
}

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : m_name(name) {
  // The old value is copied before setenv, which may invalidate the pointer that getenv returned.
  const char* previous = getenv(name);
  m_had = previous != nullptr;
  if (m_had) m_previous = previous;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (m_had)
    setenv(m_name.c_str(), m_previous.c_str(), 1);
  else
    unsetenv(m_name.c_str());
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes, unsigned mode) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
  }
  chmod(path.c_str(), mode);
}

bool FileExists(const std::string& path) {
  struct stat info;
  // lstat counts a dangling symbolic link as existing.
  return lstat(path.c_str(), &info) == 0;
}

unsigned FileMode(const std::string& path) {
  struct stat info;
  // The 07777 mask keeps the permission bits plus setuid, setgid and sticky; a path that cannot be
  // stat'ed gives 0.
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

std::vector<std::string> DirectoryEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
