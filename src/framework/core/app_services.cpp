/*
 * Counts live shell managers in a process-wide integer and accepts a common-controls request only
 * when its dwSize matches the structure; nothing is initialized.
 */
#include "framework/core/app_services.h"

namespace {
int g_shellManagers = 0;
}  // namespace

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* request) {
  return request && request->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

CShellManager::CShellManager() { ++g_shellManagers; }
CShellManager::~CShellManager() { --g_shellManagers; }
int CShellManager::LiveCount() { return g_shellManagers; }

const CRuntimeClass CMFCVisualManagerWindows::classInfo = {"CMFCVisualManagerWindows"};
