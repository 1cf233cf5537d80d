// The window the login panel lies over: the main window. The two move as
// one; the panel moves its owner when it is dragged itself, and MainLeads
// says which of the two leads (each sets it when the pointer comes to it).
#pragma once

#include "framework/windows/window.h"

class PanelOwner {
 public:
  virtual ~PanelOwner() = default;
  virtual CWnd& OwnerWindow() = 0;
  virtual BOOL& MainLeads() = 0;
};
