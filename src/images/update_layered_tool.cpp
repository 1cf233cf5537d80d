/*
 * Hands out one function-local static, built on first call.
 */
#include "update_layered_tool.h"

UpdateLayeredTool* UpdateLayeredTool::Instance() {
  static UpdateLayeredTool instance;
  return &instance;
}
