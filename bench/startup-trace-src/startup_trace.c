// Preloaded into a program under test, records where start-up time goes:
// milliseconds since the exec (the caller passes the exec's moment in
// STARTUP_TRACE_T0, CLOCK_MONOTONIC nanoseconds) of main(), GTK's start,
// the first X map request and the first frame drawn (of the window titled
// STARTUP_TRACE_TITLE when that is set), and the time spent
// until that frame inside PNG decoding (png_read_image), waiting for X
// replies and in dlopen(). Printed to stderr at the first frame (the first
// cairo_paint after a map request). The first WebKit web context is
// stamped when made; STARTUP_TRACE_VERBOSE lists every dlopen, map
// request and the first calls of a few toolkit functions (fonts: FcInit).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static uint64_t Now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}
static uint64_t g_t0, g_main, g_gtkBegin, g_gtkEnd, g_map, g_frame, g_webview;
static uint64_t g_png, g_reply, g_dlopen;
static unsigned g_pngCount, g_replies, g_dlopens;
static int g_done;

// With STARTUP_TRACE_VERBOSE set, each dlopen and first calls are listed.
static int Verbose(void) { return getenv("STARTUP_TRACE_VERBOSE") != NULL; }

static double Ms(uint64_t t) { return t && g_t0 ? (double)(t - g_t0) / 1e6 : -1; }

// The next definition; WebKit's functions are looked up in WebKit itself,
// which the shell loads into a namespace of its own (RTLD_LOCAL).
static void* Next(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  if (!found) {
    void* webkit = dlopen("libwebkit2gtk-4.1.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (webkit) found = dlsym(webkit, name);
  }
  return found;
}
#define REAL(name, type) static type real_##name; if (!real_##name) real_##name = (type)Next(#name)
#define TIMED(acc, call) ({ uint64_t s_ = Now(); __typeof__(call) r_ = (call); if (!g_done) acc += Now() - s_; r_; })

__attribute__((constructor)) static void Start(void) {
  const char* t0 = getenv("STARTUP_TRACE_T0");
  g_t0 = t0 ? strtoull(t0, NULL, 10) : 0;
}

static double CpuMs(clockid_t clock) {
  struct timespec ts;
  clock_gettime(clock, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The processor time used so far is less disturbed by other programs on
// the machine than the time since the exec.
static void Report(void) {
  fprintf(stderr,
          "trace main %.1f ms | gtk_init %.1f..%.1f ms | first map request %.1f ms | first frame %.1f ms\n"
          "trace until first frame: png %u decodes %.1f ms | X replies waited %u, %.1f ms | "
          "dlopen %u, %.1f ms | cpu %.1f ms, main thread %.1f ms\n",
          Ms(g_main), Ms(g_gtkBegin), Ms(g_gtkEnd), Ms(g_map), Ms(g_frame), g_pngCount, g_png / 1e6,
          g_replies, g_reply / 1e6, g_dlopens, g_dlopen / 1e6, CpuMs(CLOCK_PROCESS_CPUTIME_ID),
          CpuMs(CLOCK_THREAD_CPUTIME_ID));
}

typedef int (*MainFn)(int, char**, char**);
static MainFn g_realMain;
static int TracedMain(int argc, char** argv, char** env) {
  g_main = Now();
  return g_realMain(argc, argv, env);
}
int __libc_start_main(MainFn main, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
  typedef int (*Fn)(MainFn, int, char**, void (*)(void), void (*)(void), void (*)(void), void*);
  REAL(__libc_start_main, Fn);
  g_realMain = main;
  return real___libc_start_main(TracedMain, argc, argv, init, fini, rtld_fini, stack_end);
}

int gtk_init_check(int* argc, char*** argv) {
  typedef int (*Fn)(int*, char***);
  REAL(gtk_init_check, Fn);
  g_gtkBegin = Now();
  int r = real_gtk_init_check(argc, argv);
  g_gtkEnd = Now();
  return r;
}

void gtk_init(int* argc, char*** argv) {
  typedef void (*Fn)(int*, char***);
  REAL(gtk_init, Fn);
  g_gtkBegin = Now();
  real_gtk_init(argc, argv);
  g_gtkEnd = Now();
}

// Whether the window is the one whose first frame is waited for: the one
// titled STARTUP_TRACE_TITLE, or any window when that is not set.
static int WatchedWindow(void* display, unsigned long window) {
  const char* title = getenv("STARTUP_TRACE_TITLE");
  if (!title) return 1;
  typedef int (*FetchFn)(void*, unsigned long, char**);
  typedef int (*FreeFn)(void*);
  FetchFn fetch = (FetchFn)dlsym(RTLD_DEFAULT, "XFetchName");
  FreeFn release = (FreeFn)dlsym(RTLD_DEFAULT, "XFree");
  char* name = NULL;
  int watched = fetch && fetch(display, window, &name) && name && strcmp(name, title) == 0;
  if (name && release) release(name);
  return watched;
}

int XMapWindow(void* display, unsigned long window) {
  typedef int (*Fn)(void*, unsigned long);
  REAL(XMapWindow, Fn);
  if (!g_map && WatchedWindow(display, window)) g_map = Now();
  if (Verbose()) fprintf(stderr, "trace map request for window 0x%lx at %.1f ms\n", window, Ms(Now()));
  return real_XMapWindow(display, window);
}

void cairo_paint(void* cr) {
  typedef void (*Fn)(void*);
  REAL(cairo_paint, Fn);
  real_cairo_paint(cr);
  static int paints;
  if (g_map && paints < 4 && Verbose()) fprintf(stderr, "trace paint %d at %.1f ms\n", ++paints, Ms(Now()));
  if (g_map && !g_done) {
    g_frame = Now();
    g_done = 1;
    Report();
  }
}

void png_read_image(void* png, void* rows) {
  typedef void (*Fn)(void*, void*);
  REAL(png_read_image, Fn);
  uint64_t s = Now();
  real_png_read_image(png, rows);
  if (!g_done) { g_png += Now() - s; ++g_pngCount; }
}

void* xcb_wait_for_reply(void* c, unsigned int request, void** e) {
  typedef void* (*Fn)(void*, unsigned int, void**);
  REAL(xcb_wait_for_reply, Fn);
  if (!g_done) ++g_replies;
  return TIMED(g_reply, real_xcb_wait_for_reply(c, request, e));
}
void* xcb_wait_for_reply64(void* c, uint64_t request, void** e) {
  typedef void* (*Fn)(void*, uint64_t, void**);
  REAL(xcb_wait_for_reply64, Fn);
  if (!g_done) ++g_replies;
  return TIMED(g_reply, real_xcb_wait_for_reply64(c, request, e));
}

void* dlopen(const char* file, int mode) {
  typedef void* (*Fn)(const char*, int);
  REAL(dlopen, Fn);
  uint64_t s = Now();
  void* r = real_dlopen(file, mode);
  if (!g_done) { g_dlopen += Now() - s; ++g_dlopens; }
  if (Verbose()) fprintf(stderr, "trace dlopen %s at %.1f ms took %.1f ms\n", file ? file : "(self)", Ms(s), (Now() - s) / 1e6);
  return r;
}

void* webkit_web_view_new_with_context(void* c) {
  typedef void* (*Fn)(void*);
  REAL(webkit_web_view_new_with_context, Fn);
  if (!g_webview) {
    g_webview = Now();
    fprintf(stderr, "trace first web view made at %.1f ms\n", Ms(g_webview));
  }
  return real_webkit_web_view_new_with_context(c);
}
void* webkit_web_context_new(void) {
  typedef void* (*Fn)(void);
  REAL(webkit_web_context_new, Fn);
  if (!g_webview) {
    g_webview = Now();
    fprintf(stderr, "trace first web context made at %.1f ms\n", Ms(g_webview));
  }
  return real_webkit_web_context_new();
}

// First calls, listed when verbose: where the time between GTK's start and
// the first map goes.
#define FIRST(name, ret, params, args)                                                              \
  ret name params {                                                                                 \
    typedef ret(*Fn) params;                                                                        \
    REAL(name, Fn);                                                                                 \
    static int seen;                                                                                \
    uint64_t s = Now();                                                                             \
    ret r = real_##name args;                                                                       \
    if (!seen++ && Verbose()) fprintf(stderr, "trace first %s at %.1f ms took %.1f ms\n", #name, Ms(s), (Now() - s) / 1e6); \
    return r;                                                                                       \
  }
FIRST(gtk_window_new, void*, (int type), (type))
FIRST(gtk_fixed_new, void*, (void), ())
FIRST(pango_cairo_create_layout, void*, (void* cr), (cr))
FIRST(FcConfigGetCurrent, void*, (void), ())
FIRST(FcInit, int, (void), ())
FIRST(gdk_screen_get_rgba_visual, void*, (void* screen), (screen))
FIRST(XOpenDisplay, void*, (const char* name), (name))
FIRST(g_bus_get_sync, void*, (int t, void* c, void** e), (t, c, e))
FIRST(webkit_web_view_get_type, unsigned long, (void), ())
FIRST(gtk_settings_get_default, void*, (void), ())
FIRST(gtk_style_context_get_type, unsigned long, (void), ())

void webkit_web_view_load_uri(void* view, const char* uri) {
  typedef void (*Fn)(void*, const char*);
  REAL(webkit_web_view_load_uri, Fn);
  if (Verbose()) fprintf(stderr, "trace load_uri at %.1f ms\n", Ms(Now()));
  real_webkit_web_view_load_uri(view, uri);
}
