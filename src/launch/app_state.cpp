/*
 * Finds the shared state by a checked cast of the framework's application object.
 */
#include "launch/app_state.h"

#include "framework/core/app.h"

AppState* CurrentAppState() { return dynamic_cast<AppState*>(AfxGetApp()); }

CImpIDispatch* CurrentScriptBridge() {
  AppState* state = CurrentAppState();
  return state ? state->ScriptBridge() : nullptr;
}
