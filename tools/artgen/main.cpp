// artgen: paints the shell's pictures and writes them into a folder
// (src/res/art by default). The outputs are committed; run it again only
// to change the art:  cmake --build BUILD --target artgen && BUILD/tools/artgen/artgen src/res/art
#include <cairo.h>

#include <cstdio>
#include <string>

#include "paint.h"
#include "pictures.h"

namespace {

bool Save(cairo_surface_t* surface, const std::string& path, bool bmp) {
  bool ok = surface && (bmp ? art::WriteBmp24(surface, path) : art::WritePng(surface, path));
  if (surface) cairo_surface_destroy(surface);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "src/res/art";
  bool ok = true;
  // Each picture at 1× and, for scale-2 displays, at 2× ("name@2x.ext").
  for (int scale : {1, 2}) {
    const std::string at = scale == 1 ? "" : "@" + std::to_string(scale) + "x";
    ok &= Save(art::PaintBackground(scale), dir + "/background_155" + at + ".png", false);
    ok &= Save(art::PaintCloseStrip(scale), dir + "/close_160" + at + ".png", false);
    ok &= Save(art::PaintMinimiseStrip(scale), dir + "/minimise_162" + at + ".png", false);
    ok &= Save(art::PaintConfirmStrip(scale), dir + "/confirm_175" + at + ".png", false);
    ok &= Save(art::PaintCancelStrip(scale), dir + "/cancel_176" + at + ".png", false);
    ok &= Save(art::PaintConfirmBackdrop(scale), dir + "/confirm_backdrop_177" + at + ".bmp", true);
    ok &= Save(art::PaintIcon(64 * scale), dir + "/icon_128" + at + ".png", false);
  }
  // The desktop's icon theme (hicolor) at its usual application sizes.
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    ok &= Save(art::PaintIcon(size), dir + "/hicolor/" + std::to_string(size) + ".png", false);
  return ok ? 0 : 1;
}
