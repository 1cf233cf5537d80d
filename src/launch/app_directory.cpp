/*
 * Derives the executable's directory from its full path, as wide text or as raw bytes, asking the
 * system for the path with a buffer that grows until the path fits.
 */
#include "launch/app_directory.h"

#include <utility>
#include <vector>

#include "framework/system/module_path.h"

namespace {

// Works on its own copy: separators are rewritten first so one rfind finds either kind, e.g.
// "C:\a\b.exe" gives "C:/a".
template <typename Text>
Text DirectoryOf(Text path) {
  for (auto& c : path)
    if (c == '\\') c = '/';
  size_t slash = path.rfind('/');
  return slash == Text::npos ? Text() : path.substr(0, slash);
}

}  // namespace

std::wstring AppDirectoryFromModulePath(std::wstring modulePath) { return DirectoryOf(std::move(modulePath)); }

std::string AppDirectoryFromModulePath(std::string modulePath) { return DirectoryOf(std::move(modulePath)); }

std::string GetAppDirectoryPath() { return AppDirectoryFromModulePath(ExecutablePath()); }

std::wstring GetAppDirectory() {
  // The classic 260-character buffer, grown when the path fills it: a cut
  // path would name the wrong directory.
  std::vector<wchar_t> buffer(260);
  for (;;) {
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    // A length below the buffer size means the whole path fit.
    if (length < size || buffer.size() >= (1u << 20)) return AppDirectoryFromModulePath(std::wstring(buffer.data(), length < size ? length : size - 1));
    buffer.resize(buffer.size() * 4);
  }
}
