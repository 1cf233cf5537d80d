#include "launch/app_state.h"

namespace {
// Constant-initialised, so the application object may register itself
// during static initialisation.
AppState* g_state = nullptr;
}  // namespace

AppState* CurrentAppState() { return g_state; }

void SetAppState(AppState* state) { g_state = state; }

CImpIDispatch* CurrentScriptBridge() { return g_state ? g_state->ScriptBridge() : nullptr; }
