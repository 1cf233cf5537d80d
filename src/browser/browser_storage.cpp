#include "browser/browser_storage.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "framework/core/log.h"

namespace {

constexpr const char* kSubdirectory = "/quorin-login";

std::string AbsoluteOrEmpty(const char* value) { return value && value[0] == '/' ? std::string(value) : std::string(); }

std::string PasswdHome() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

}  // namespace

BrowserStorageDirectories BrowserStorageDirectoriesFor(const std::function<const char*(const char*)>& getenv,
                                                       const std::string& home) {
  std::string userHome = AbsoluteOrEmpty(getenv("HOME"));
  if (userHome.empty()) userHome = home;
  std::string data = AbsoluteOrEmpty(getenv("XDG_DATA_HOME"));
  std::string cache = AbsoluteOrEmpty(getenv("XDG_CACHE_HOME"));
  if (data.empty() && !userHome.empty()) data = userHome + "/.local/share";
  if (cache.empty() && !userHome.empty()) cache = userHome + "/.cache";
  BrowserStorageDirectories dirs;
  if (!data.empty()) dirs.data = data + kSubdirectory;
  if (!cache.empty()) dirs.cache = cache + kSubdirectory;
  return dirs;
}

bool MakePrivateDirectory(const std::string& dir) {
  if (dir.empty() || dir[0] != '/') {
    errno = EINVAL;
    return false;
  }
  for (size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1)) {
    if (::mkdir(dir.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  // It holds login cookies: nobody else may read it, whoever made it.
  return (st.st_mode & 07777) == 0700 || ::chmod(dir.c_str(), 0700) == 0;
}

bool LockStorageDirectory(const std::string& dir) {
  // Kept open for the life of the process; never inherited.
  int fd = ::open((dir + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  ::close(fd);
  return false;
}

namespace {

WebKitWebsiteDataManager* MakeBrowserDataManager() {
  BrowserStorageDirectories dirs = BrowserStorageDirectoriesFor(&std::getenv, PasswdHome());
  for (const std::string* dir : {&dirs.data, &dirs.cache}) {
    if (!MakePrivateDirectory(*dir)) {
      LogWarning(LogDomain::kBrowser, "cannot make the private directory %s (%s); logins will not be remembered",
                 dir->empty() ? "(no home directory)" : dir->c_str(), std::strerror(errno));
      return webkit_website_data_manager_new_ephemeral();
    }
  }
  if (!LockStorageDirectory(dirs.data)) {
    LogMessage(LogDomain::kBrowser, "another quorin-login is using %s; logins in this one will not be remembered",
               dirs.data.c_str());
    return webkit_website_data_manager_new_ephemeral();
  }
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", dirs.data.c_str(), "base-cache-directory", dirs.cache.c_str(), nullptr);
  std::string cookies = dirs.data + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager), cookies.c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return manager;
}

}  // namespace

WebKitWebsiteDataManager* BrowserDataManager() {
  static WebKitWebsiteDataManager* shared = MakeBrowserDataManager();
  return WEBKIT_WEBSITE_DATA_MANAGER(g_object_ref(shared));
}
