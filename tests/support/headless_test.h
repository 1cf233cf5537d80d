// The one fixture of the tests on the headless backend: each test starts on
// a fresh 1920 × 1080 headless screen with no quit request left over, the
// test dialogs registered, and GDI+ starting normally. Resources a test
// registers through it are taken away again when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "framework/core/app.h"
#include "framework/core/resources.h"
#include "framework/core/runtime.h"
#include "framework/drawing/gdiplus.h"
#include "framework/headless/headless_backend.h"
#include "framework/windows/dialog_template.h"
#include "framework/windows/window.h"
#include "test_art.h"
#include "test_dialogs.h"

// The face colour the framework's dialogs erase their background with.
inline uint32_t DialogFace() { return Argb(240, 240, 240); }

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = HeadlessBackend::Install(1920, 1080);
    ClearQuitRequest();
    RegisterTestDialogs();
  }
  void TearDown() override {
    for (auto& r : m_registered) UnregisterResource(AfxGetInstanceHandle(), r.type, r.id);
    m_registered.clear();
    Gdiplus::SetGdiplusStartupFailsForTesting(false);
    ClearQuitRequest();
  }

  // Registers bytes (kept alive by the fixture) as a resource of the
  // executable until the test ends.
  void AddResource(LPCWSTR type, UINT id, std::vector<unsigned char> bytes) {
    m_bytes.push_back(std::move(bytes));
    RegisterResource(AfxGetInstanceHandle(), type, id, m_bytes.back().data(), m_bytes.back().size());
    m_registered.push_back({type, id});
  }
  void AddPng(UINT id, std::vector<unsigned char> bytes) { AddResource(L"PNG", id, std::move(bytes)); }
  void AddDialog(UINT id, const DialogTemplate* t) {
    RegisterResource(AfxGetInstanceHandle(), RT_DIALOG, id, t, sizeof *t);
    m_registered.push_back({RT_DIALOG, id});
  }
  void Remove(LPCWSTR type, UINT id) { UnregisterResource(AfxGetInstanceHandle(), type, id); }

  HeadlessBackend* backend = nullptr;

 private:
  struct Registered {
    LPCWSTR type;
    UINT id;
  };
  std::list<std::vector<unsigned char>> m_bytes;
  std::vector<Registered> m_registered;
};
