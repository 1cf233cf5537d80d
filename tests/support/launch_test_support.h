// What the tests of the launch pipeline share: time-outs for a loopback
// server, and the test launcher with the record it writes.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "framework/system/http_client.h"
#include "test_files.h"

// Time-outs for a server on loopback, where nothing is slow: a silent
// server shows as a stall in half a second.
HttpLimits LoopbackHttpLimits();
// The pause before a download's first retry, without the player-sized wait.
constexpr int kQuickRetryPauseMs = 5;

// The test launcher program built beside the tests.
std::string TestLauncherProgram();

// Waits (bounded: about ten seconds) for the test launcher's record file and
// parses it; a null value when none appeared.
Json::Value WaitForLauncherRecord(const std::string& recordPath);
