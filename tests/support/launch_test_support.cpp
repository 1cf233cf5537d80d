/*
 * Locates the test launcher, waits for its JSON record, and sets short HTTP time-outs for a
 * loopback server.
 */
#include "launch_test_support.h"

#include <chrono>
#include <sstream>
#include <thread>

std::string TestLauncherProgram() { return QUORIN_BINARY_DIR "/tools/test-launcher/test-launcher"; }

Json::Value WaitForLauncherRecord(const std::string& recordPath) {
  // 1000 checks 10 ms apart bound the wait to about ten seconds.
  for (int attempt = 0; attempt < 1000 && !FileExists(recordPath); ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Json::Value record;
  if (!FileExists(recordPath)) return record;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(ReadFileBytes(recordPath));
  // A record that fails to parse gives the same null value as a missing one.
  if (!Json::parseFromStream(builder, in, &record, &errors)) return Json::Value();
  return record;
}

HttpLimits LoopbackHttpLimits() {
  HttpLimits limits;
  limits.connectTimeoutMs = 2000;
  limits.stallTimeoutMs = 500;
  return limits;
}
