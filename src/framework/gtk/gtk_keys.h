// Key codes of the toolkit as virtual keys. Pure constants, no toolkit
// code, so that the gtk backend and the browser module each link it
// without depending on one another.
#pragma once

#include "framework/core/wintypes.h"

// The virtual key for a GDK key value (letters, digits, F1-F12, Enter,
// Escape, Tab, space, editing and cursor keys, modifiers), or 0.
UINT VirtualKeyFromKeyval(unsigned keyval);

// The same for the keys the shell's own windows act on (Enter, Escape,
// Tab, space, F4 for Alt+F4), 0 for every other key.
UINT WindowKeyFromKeyval(unsigned keyval);
