/*
 * Opens libcurl at run time, resolves each function the program calls into CurlLibrary, and runs
 * the library's global initialisation. All of this happens once, inside call_once. The outcome,
 * success or the failure text, lives in function statics, so every later call gets the same answer
 * without retrying.
 */
#include "framework/system/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace {

const char kCurlSoname[] = "libcurl.so.4";

// Casts the dlsym result to the member's function-pointer type. A missing symbol leaves it null
// and gives false.
template <typename Function>
bool Resolve(void* library, const char* name, Function& out) {
  out = reinterpret_cast<Function>(::dlsym(library, name));
  return out != nullptr;
}

}  // namespace

const CurlLibrary* LoadCurlLibrary(std::string& why) {
  static std::once_flag once;
  static CurlLibrary curl{};
  // Stays null after any failure, which is how a later caller learns of it.
  static const CurlLibrary* loaded = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    // Kept for the life of the process: libcurl's global state cannot be
    // torn down while another thread might still use it.
    void* library = ::dlopen(kCurlSoname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* error = ::dlerror();
      // dlerror can return null, and then the library's name is reported instead.
      failure = std::string("libcurl could not be loaded: ") + (error ? error : kCurlSoname);
      return;
    }
    CURLcode (*globalInit)(long) = nullptr;
    // The && chain stops at the first missing symbol. The fields after it stay null, but loaded is
    // never set, so the partial table is never handed out.
    bool complete = Resolve(library, "curl_global_init", globalInit) &&
                    Resolve(library, "curl_easy_init", curl.easy_init) &&
                    Resolve(library, "curl_easy_setopt", curl.easy_setopt) &&
                    Resolve(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                    Resolve(library, "curl_easy_perform", curl.easy_perform) &&
                    Resolve(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                    Resolve(library, "curl_easy_strerror", curl.easy_strerror) &&
                    Resolve(library, "curl_slist_append", curl.slist_append) &&
                    Resolve(library, "curl_slist_free_all", curl.slist_free_all);
    if (!complete) {
      failure = std::string(kCurlSoname) + " lacks a function this program calls";
      return;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      failure = "libcurl could not be initialised";
      return;
    }
    loaded = &curl;
  });
  // why is written only on failure and left as it was on success.
  if (!loaded) why = failure;
  return loaded;
}
