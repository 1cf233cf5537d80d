// The process-wide state the application object owns and the subsystems
// below it share: the script bridge page script sees as window.external,
// and the launcher's argument text. The application object implements
// this, so the main window, the panel and the launch code reach that state
// through the framework's application object without depending on the
// application.
#pragma once

#include <string>

class CImpIDispatch;

class AppState {
 public:
  virtual ~AppState() = default;
  // The script bridge; null until the application creates it.
  virtual CImpIDispatch* ScriptBridge() = 0;
  // The launch-argument text (UTF-8), empty until a login sets it.
  virtual std::string& LaunchArgs() = 0;
};

// The application object's state; null in a program whose application
// object (if any) keeps none.
AppState* CurrentAppState();

// That state's script bridge, or null.
CImpIDispatch* CurrentScriptBridge();
