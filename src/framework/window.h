// Everything of the window model in one include: the raw window API, CWnd
// and its message maps, dialogs, buttons and layered windows.
#pragma once

#include "button.h"
#include "cwnd.h"
#include "dialog.h"
#include "layered_window.h"
#include "message_map.h"
#include "module_loader.h"
#include "window_api.h"
