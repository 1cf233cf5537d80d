// The application object: starts the process-wide services, runs the main
// window as the one modal run of the process, then tears down. It owns the
// state the subsystems share and registers it with them (AppState).
#pragma once

#include <string>

#include "framework/core/app.h"
#include "launch/app_state.h"

class CLoginApp : public CWinApp, public AppState {
 public:
  CLoginApp();

  BOOL InitInstance() override;
  int ExitInstance() override;

  ULONG_PTR m_gdiplusToken = 0;
  CImpIDispatch* m_pImpIDispatch = nullptr;
  // The launcher's argument text (UTF-8), empty until a login sets it.
  std::string m_strLaunchArgs;

  CImpIDispatch* ScriptBridge() override { return m_pImpIDispatch; }
  std::string& LaunchArgs() override { return m_strLaunchArgs; }
};

extern CLoginApp theApp;
