// Key values of the toolkit as virtual keys: all the page's host may see,
// and the few the shell's own windows act on.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "framework/gtk/gtk_keys.h"
#include "framework/windows/messages.h"

TEST(KeyvalTable, VirtualKeysAndTheWindowsSubset) {
  struct Case {
    unsigned keyval;
    UINT vk;      // VirtualKeyFromKeyval: the browser's host sees it
    UINT window;  // WindowKeyFromKeyval: the shell's windows act on it
  };
  // Virtual-key values as Windows numbers them; the host compares them
  // with those.
  const Case cases[] = {
      {GDK_KEY_a, 'A', 0},           {GDK_KEY_z, 'Z', 0},           {GDK_KEY_Q, 'Q', 0},
      {GDK_KEY_0, '0', 0},           {GDK_KEY_9, '9', 0},           {GDK_KEY_F1, 0x70, 0},
      {GDK_KEY_F4, VK_F4, VK_F4},    {GDK_KEY_F12, 0x7B, 0},        {GDK_KEY_F13, 0, 0},
      {GDK_KEY_Left, 0x25, 0},       {GDK_KEY_Up, 0x26, 0},         {GDK_KEY_Right, 0x27, 0},
      {GDK_KEY_Down, 0x28, 0},       {GDK_KEY_Home, 0x24, 0},       {GDK_KEY_End, 0x23, 0},
      {GDK_KEY_Page_Up, 0x21, 0},    {GDK_KEY_Page_Down, 0x22, 0},  {GDK_KEY_Insert, 0x2D, 0},
      {GDK_KEY_Delete, 0x2E, 0},     {GDK_KEY_BackSpace, 0x08, 0},  {GDK_KEY_Shift_R, 0x10, 0},
      {GDK_KEY_Control_L, 0x11, 0},  {GDK_KEY_Alt_L, 0x12, 0},
      {GDK_KEY_Return, VK_RETURN, VK_RETURN},   {GDK_KEY_KP_Enter, VK_RETURN, VK_RETURN},
      {GDK_KEY_ISO_Enter, VK_RETURN, VK_RETURN}, {GDK_KEY_Escape, VK_ESCAPE, VK_ESCAPE},
      {GDK_KEY_Tab, VK_TAB, VK_TAB},            {GDK_KEY_ISO_Left_Tab, VK_TAB, VK_TAB},
      {GDK_KEY_KP_Tab, VK_TAB, VK_TAB},         {GDK_KEY_space, VK_SPACE, VK_SPACE},
      {GDK_KEY_KP_Space, VK_SPACE, VK_SPACE},
      // Keys without a code here: the page handles them on its own.
      {GDK_KEY_KP_5, 0, 0},          {GDK_KEY_Caps_Lock, 0, 0},     {GDK_KEY_eacute, 0, 0},
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyFromKeyval(c.keyval), c.vk) << "keyval 0x" << std::hex << c.keyval;
    EXPECT_EQ(WindowKeyFromKeyval(c.keyval), c.window) << "keyval 0x" << std::hex << c.keyval;
  }
}
