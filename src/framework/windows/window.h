// Everything of the window model in one include: the raw window API, CWnd
// and its message maps, dialogs, buttons and layered windows.
#pragma once

#include "framework/windows/button.h"
#include "framework/windows/cwnd.h"
#include "framework/windows/dialog.h"
#include "framework/windows/layered_window.h"
#include "framework/windows/message_map.h"
#include "framework/windows/window_api.h"
