// The files are pulled in whole by the assembler (.incbin), which is much
// faster to build than a byte array of the same data. QUORIN_ART_DIR is
// the absolute path of src/res/art.
#include "embedded_art.h"

// Each use emits, in read-only data aligned to 16 bytes, a symbol at the first byte of the file
// and a name_end symbol just past its last byte. Both are hidden, so neither is exported from the
// executable. The size is the distance between the two symbols, so no length is written anywhere.
// The declarations are extern "C" so that they match the assembler's unmangled labels, and
// .previous returns to whatever section the compiler was using.
#define QUORIN_EMBED(name, file)                                                                      \
  __asm__(".section .rodata\n"                                                                      \
          ".balign 16\n"                                                                            \
          ".global " #name "\n"                                                                     \
          ".hidden " #name "\n"                                                                     \
          ".type " #name ", @object\n" #name ":\n"                                                  \
          ".incbin \"" QUORIN_ART_DIR "/" file "\"\n"                                               \
          ".global " #name "_end\n"                                                                 \
          ".hidden " #name "_end\n" #name "_end:\n"                                                 \
          ".previous\n");                                                                           \
  extern "C" const unsigned char name[];                                                            \
  extern "C" const unsigned char name##_end[];                                                      \
  static EmbeddedFile name##_file() { return EmbeddedFile{name, static_cast<size_t>(name##_end - name)}; }

// The file names are resolved under QUORIN_ART_DIR when the file is assembled, so a missing file
// stops the build. For example, a 1000-byte background_155.png gives quorin_art_background_end
// minus quorin_art_background = 1000.
QUORIN_EMBED(quorin_art_background, "background_155.png")
QUORIN_EMBED(quorin_art_close, "close_160.png")
QUORIN_EMBED(quorin_art_minimise, "minimise_162.png")
QUORIN_EMBED(quorin_art_confirm, "confirm_175.png")
QUORIN_EMBED(quorin_art_cancel, "cancel_176.png")
QUORIN_EMBED(quorin_art_backdrop, "confirm_backdrop_177.bmp")
QUORIN_EMBED(quorin_art_icon, "icon_128.png")
QUORIN_EMBED(quorin_art_background_2x, "background_155@2x.png")
QUORIN_EMBED(quorin_art_close_2x, "close_160@2x.png")
QUORIN_EMBED(quorin_art_minimise_2x, "minimise_162@2x.png")
QUORIN_EMBED(quorin_art_confirm_2x, "confirm_175@2x.png")
QUORIN_EMBED(quorin_art_cancel_2x, "cancel_176@2x.png")
QUORIN_EMBED(quorin_art_backdrop_2x, "confirm_backdrop_177@2x.bmp")
QUORIN_EMBED(quorin_art_icon_2x, "icon_128@2x.png")

EmbeddedFile BackgroundPng() { return quorin_art_background_file(); }
// Each accessor returns a pointer into the embedded data together with its size; the bytes
// themselves are not copied.
EmbeddedFile CloseStripPng() { return quorin_art_close_file(); }
EmbeddedFile MinimiseStripPng() { return quorin_art_minimise_file(); }
EmbeddedFile ConfirmStripPng() { return quorin_art_confirm_file(); }
EmbeddedFile CancelStripPng() { return quorin_art_cancel_file(); }
EmbeddedFile ConfirmBackdropBmp() { return quorin_art_backdrop_file(); }
EmbeddedFile IconPng() { return quorin_art_icon_file(); }
// The @2x files pair with the plain ones only by being passed together to RegisterFile in
// RegisterApplicationResources; nothing here links them.
EmbeddedFile BackgroundPng2x() { return quorin_art_background_2x_file(); }
EmbeddedFile CloseStripPng2x() { return quorin_art_close_2x_file(); }
EmbeddedFile MinimiseStripPng2x() { return quorin_art_minimise_2x_file(); }
EmbeddedFile ConfirmStripPng2x() { return quorin_art_confirm_2x_file(); }
EmbeddedFile CancelStripPng2x() { return quorin_art_cancel_2x_file(); }
EmbeddedFile ConfirmBackdropBmp2x() { return quorin_art_backdrop_2x_file(); }
EmbeddedFile IconPng2x() { return quorin_art_icon_2x_file(); }
