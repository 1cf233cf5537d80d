/*
 * Keeps the one application object in a global that its constructor sets and its destructor clears
 * only while it still points to itself; AfxWinMain answers 1 when none exists.
 */
#include "framework/core/app.h"

#include "framework/core/runtime.h"

namespace {
CWinApp* g_app = nullptr;
}  // namespace

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return QuitPending() ? QuitExitCode() : 0; }

int CWinThread::Run() {
  // The predicate never asks to stop, so only a quit request ends the loop.
  RunMessageLoop([] { return false; });
  return ExitInstance();
}

CWinApp::CWinApp(const wchar_t*) { g_app = this; }

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)); }

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}
