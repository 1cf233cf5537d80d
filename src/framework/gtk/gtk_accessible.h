// The gtk backend's side of accessibility: top-level windows whose ATK
// object also holds the window model's controls (push buttons, texts,
// progress bars), which GTK knows nothing of since they are drawn into the
// window's picture. Internal to the gtk_*.cpp files of the backend.
#pragma once

#include <gtk/gtk.h>

#include "framework/core/wintypes.h"

// A new undecorated-to-be top-level GtkWindow standing for hwnd.
GtkWidget* NewAccessibleTopLevel(HWND hwnd);

// Something of the top-level or of a window inside it changed: the ATK
// objects made so far follow and announce it. Costs nothing while no
// assistive technology has asked for them.
void AccessibleTopLevelChanged(GtkWidget* window);
