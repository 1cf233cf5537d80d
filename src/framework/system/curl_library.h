// libcurl, loaded on the first transfer rather than with the program: it
// brings its TLS, authentication and directory libraries, whose loading and
// start-up would otherwise come before the window shows, for a download
// most starts never make.
#pragma once

#include <curl/curl.h>

#include <string>

struct CurlLibrary {
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  CURLcode (*easy_perform)(CURL*);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

// The library, loaded and globally initialised once (safe from any
// thread); null when it cannot be loaded, with the reason in `why`.
const CurlLibrary* LoadCurlLibrary(std::string& why);
