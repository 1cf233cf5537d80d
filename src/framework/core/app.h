// The application object and the process's main entry. AfxWinMain runs the
// one application object's InitInstance once; the exit status is the code
// of the quit request that ended the run, else 0.
#pragma once

#include "framework/core/cmd_target.h"
#include "framework/core/text.h"
#include "framework/core/wintypes.h"

class CWnd;

class CWinThread : public CCmdTarget {
 public:
  CWnd* m_pMainWnd = nullptr;
  virtual BOOL InitInstance();
  virtual int ExitInstance();
  // The framework's own message loop: runs until a quit request.
  virtual int Run();
};

constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;

class CWinApp : public CWinThread {
 public:
  // Nothing on this platform reads the program's name or a settings key,
  // so neither is kept.
  explicit CWinApp(const wchar_t* appName = nullptr);
  ~CWinApp() override;
  int ExitInstance() override;
  void SetRegistryKey(const wchar_t*) {}
  void OnHelp() {}

  DWORD m_dwRestartManagerSupportFlags = 0;
};

CWinApp* AfxGetApp();
// The executable's module.
HINSTANCE AfxGetInstanceHandle();
// The module resources are loaded from: the executable, which holds them
// all (the shell has no separate resource module).
HINSTANCE AfxGetResourceHandle();

// Runs the application object: InitInstance, then Run when it answered
// TRUE, else ExitInstance. Answers the process's exit status.
int AfxWinMain();
