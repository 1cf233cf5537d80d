#include "browser/webkit_environment.h"

#include <glob.h>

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
  // --------------------------------------------------------------------------
}
