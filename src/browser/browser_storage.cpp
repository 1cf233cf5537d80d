/*
 * Picks the process's website data store: persistent directories guarded by a lock, or an
 * ephemeral manager when the directories cannot be made or another process holds the lock. The
 * first BrowserDataManager call builds it, and every later call shares it.
 */
#include "browser/browser_storage.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "framework/core/log.h"

bool LockStorageDirectory(const std::string& dir) {
  // Kept open for the life of the process; never inherited.
  int fd = ::open((dir + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // LOCK_NB makes a lock held elsewhere fail at once rather than wait. On success the descriptor
  // stays open, which keeps the lock held.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  ::close(fd);
  return false;
}

namespace {

WebKitWebsiteDataManager* MakeBrowserDataManager() {
  BrowserStorageDirectories dirs = CurrentUserDirectories();
  // The data directory is tried first, then the cache; the first failure decides.
  for (const std::string* dir : {&dirs.data, &dirs.cache}) {
    if (!MakePrivateDirectory(*dir)) {
      LogWarning(LogDomain::kBrowser, "cannot make the private directory %s (%s); logins will not be remembered",
                 dir->empty() ? "(no home directory)" : dir->c_str(), std::strerror(errno));
      return webkit_website_data_manager_new_ephemeral();
    }
  }
  // The lock is taken only after both directories exist, because it lives as a file in the data
  // directory.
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
  // The static is initialised once, even across threads, and keeps its reference forever; each
  // caller gets one extra reference to unref.
  static WebKitWebsiteDataManager* shared = MakeBrowserDataManager();
  return WEBKIT_WEBSITE_DATA_MANAGER(g_object_ref(shared));
}
