/*
 * Finds the running executable's path through the /proc/self/exe link and tests whether a path
 * exists, with wide-character entry points layered over the byte-based ones.
 */
#include "framework/system/module_path.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "framework/core/text.h"

std::string ExecutablePath() {
  std::string path(PATH_MAX, '\0');
  // readlink writes no terminator and at most PATH_MAX bytes; n is the path's length, so resize
  // drops the unused zeros.
  ssize_t n = readlink("/proc/self/exe", &path[0], path.size());
  if (n <= 0) return {};
  path.resize(static_cast<size_t>(n));
  return path;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  if (module != nullptr || buffer == nullptr || size == 0) return 0;
  std::string path = ExecutablePath();
  if (path.empty()) {
    buffer[0] = L'\0';
    return 0;
  }
  std::wstring wide = WidenText(path);
  DWORD count = static_cast<DWORD>(wide.size());
  // Example: a 10-character path with size 8 copies 7 characters plus a terminator and answers 8.
  if (count >= size) {
    wide.copy(buffer, size - 1);
    buffer[size - 1] = L'\0';
    return size;
  }
  wide.copy(buffer, count);
  buffer[count] = L'\0';
  return count;
}

BOOL PathFileExistsW(LPCWSTR path) {
  if (path == nullptr) return FALSE;
  return PathFileExistsA(NarrowText(path, std::char_traits<wchar_t>::length(path)).c_str());
}

BOOL PathFileExistsA(LPCSTR path) {
  struct stat info;
  return path != nullptr && stat(path, &info) == 0 ? TRUE : FALSE;
}
