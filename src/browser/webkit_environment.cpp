#include "browser/webkit_environment.h"

#include <glob.h>

#include <cstdlib>
#include <string>

#include "framework/system/launcher_environment.h"

namespace {

bool HasRenderNode() {
  glob_t found;
  bool any = ::glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  ::globfree(&found);
  return any;
}

}  // namespace

void PrepareWebKitEnvironment() {
  static bool done = false;
  if (done) return;
  done = true;
  // ---- WebKitGTK rendering work-arounds -----------------------------------
  // The DMA-BUF renderer shows blank pages on X servers without a usable GPU
  // (Xvfb) and on some NVIDIA drivers; with no render node at all,
  // accelerated compositing has nothing to run on either. Both variables
  // are left alone when the user set them, and programs the shell starts
  // do not inherit them. These lines can go once the
  // WebKitGTK we ship falls back to software rendering by itself on such
  // machines.
  SetShellOwnVariable("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
  if (!HasRenderNode()) {
    SetShellOwnVariable("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
    // Without compositing nothing in this process draws with GL (the shell
    // draws with cairo), so GDK need not load the software GL driver and
    // probe the X server's GL visuals at start-up, which costs more than
    // the rest of GTK's start.
    SetShellOwnVariable("GDK_GL", "disable");
    // To learn which render node to hand its web processes, WebKit would
    // set up EGL in this process: it loads the software GL driver and its
    // compiler (about 70 ms and 50 MiB here) only to find none. Naming a
    // file that is no render node tells it so at once; the web process
    // then draws without a device, as it would have.
    SetShellOwnVariable("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null");
  }
  // WebKit's sandbox gives the page's process the Wayland socket by its
  // name in the runtime folder; given as a whole path, the socket is not
  // there and the page's process cannot start.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (wayland && runtime) {
    const std::string named = WaylandDisplayInRuntimeDirectory(wayland, runtime);
    if (named != wayland) setenv("WAYLAND_DISPLAY", named.c_str(), 1);
  }
  // --------------------------------------------------------------------------
}

std::string WaylandDisplayInRuntimeDirectory(const std::string& display, const std::string& runtimeDir) {
  if (display.empty() || display[0] != '/' || runtimeDir.empty()) return display;
  std::string prefix = runtimeDir;
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  prefix += '/';
  const std::string rest = display.compare(0, prefix.size(), prefix) == 0 ? display.substr(prefix.size()) : "";
  // Only a socket right in the folder has a name there.
  return !rest.empty() && rest.find('/') == std::string::npos ? rest : display;
}
