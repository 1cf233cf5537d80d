/*
 * Translates GDK key values into the window model's virtual key codes. VirtualKeyFromKeyval maps
 * letters, digits and F-keys by offset within their ranges and names the other keys one by one;
 * WindowKeyFromKeyval narrows that result to the few keys the shell's windows act on. Both return
 * 0 for any key they do not map.
 */
#include "framework/gtk/gtk_keys.h"

#include <gdk/gdkkeysyms.h>

#include "framework/windows/messages.h"

namespace {

// Virtual keys the window model has no name for.
constexpr UINT kBackspace = 0x08;
constexpr UINT kShift = 0x10;
constexpr UINT kControl = 0x11;
constexpr UINT kAlt = 0x12;
constexpr UINT kPageUp = 0x21;
constexpr UINT kPageDown = 0x22;
constexpr UINT kEnd = 0x23;
constexpr UINT kHome = 0x24;
constexpr UINT kLeft = 0x25;
constexpr UINT kUp = 0x26;
constexpr UINT kRight = 0x27;
constexpr UINT kDown = 0x28;
constexpr UINT kInsert = 0x2D;
constexpr UINT kDelete = 0x2E;
constexpr UINT kF1 = 0x70;

}  // namespace

UINT VirtualKeyFromKeyval(unsigned keyval) {
  // Letters are their capital's code whatever the case; F-keys are in a row.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + (keyval - GDK_KEY_a);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + (keyval - GDK_KEY_A);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + (keyval - GDK_KEY_0);
  // GDK's F1 to F12 values are consecutive, as are the virtual codes from kF1, so F4 gives kF1 +
  // 3.
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return kF1 + (keyval - GDK_KEY_F1);
  switch (keyval) {
    case GDK_KEY_BackSpace: return kBackspace;
    // Shift+Tab arrives from GDK as ISO_Left_Tab, so it still maps to Tab here; the Shift state is
    // not seen by this function.
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
    case GDK_KEY_KP_Tab: return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: return VK_RETURN;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return kShift;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return kControl;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R: return kAlt;
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: return VK_SPACE;
    case GDK_KEY_Page_Up: return kPageUp;
    case GDK_KEY_Page_Down: return kPageDown;
    case GDK_KEY_End: return kEnd;
    case GDK_KEY_Home: return kHome;
    case GDK_KEY_Left: return kLeft;
    case GDK_KEY_Up: return kUp;
    case GDK_KEY_Right: return kRight;
    case GDK_KEY_Down: return kDown;
    case GDK_KEY_Insert: return kInsert;
    case GDK_KEY_Delete: return kDelete;
    default: return 0;
  }
}

// Modifier state is not seen here, so F4 passes with or without Alt; the caller checks for Alt.
UINT WindowKeyFromKeyval(unsigned keyval) {
  const UINT vk = VirtualKeyFromKeyval(keyval);
  switch (vk) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_TAB:
    case VK_SPACE:
    case VK_F4: return vk;
    default: return 0;
  }
}
