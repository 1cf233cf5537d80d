// Process-wide desktop services an application starts with: common
// controls, the shell manager and the visual manager. On this platform
// nothing draws differently for them.
#pragma once

#include "framework/core/wintypes.h"

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
// Answers TRUE for a well-formed request.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* request);

class CShellManager {
 public:
  CShellManager();
  ~CShellManager();
  // Live shell managers (at most one is expected).
  static int LiveCount();
};

// Run-time class descriptors, as RUNTIME_CLASS names them.
struct CRuntimeClass {
  const char* m_lpszClassName;
};
#define RUNTIME_CLASS(name) (&name::classInfo)

class CMFCVisualManager {
 public:
  // Every look draws the same here, so the choice is not kept.
  static void SetDefaultManager(const CRuntimeClass*) {}
};

class CMFCVisualManagerWindows {
 public:
  static const CRuntimeClass classInfo;
};
