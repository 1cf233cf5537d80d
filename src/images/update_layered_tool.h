// The two layered-window entry points, in one process-wide object that
// the main window and the panel reach them through.
#pragma once

#include "framework/windows/layered_window.h"

class UpdateLayeredTool {
 public:
  // The process-wide instance; both entries are always set.
  static UpdateLayeredTool* Instance();

  decltype(&UpdateLayeredWindow) m_pfnUpdateLayeredWindow = &UpdateLayeredWindow;
  decltype(&SetLayeredWindowAttributes) m_pfnSetLayeredWindowAttributes = &SetLayeredWindowAttributes;
};
