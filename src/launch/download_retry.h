// How a launcher download goes on after each answer and each attempt:
// continue a partial body or start again, retry or give up.
#pragma once

#include <string>

#include "framework/system/http_client.h"

// Retries after the first attempt, and the pause before retry n (1-based),
// which doubles each time from the first.
constexpr int kDownloadRetries = 3;
int RetryPauseMs(int retry, int firstPauseMs);

// What to do with a response's body given the bytes already kept.
enum class BodyPlan {
  append,    // a 206 that continues exactly where the kept bytes end
  fromZero,  // a whole 200 body: the kept bytes are dropped
  refuse,    // anything else: the attempt ends here
};
BodyPlan PlanForResponse(long status, const std::string& contentRange, long long keptBytes, long long contentLength);

// After an attempt that did not bring the whole body.
enum class NextStep {
  resume,   // ask for the rest (the kept bytes stay)
  restart,  // ask for everything again (the kept bytes go)
  giveUp,
};
struct AttemptReport {
  HttpOutcome outcome = HttpOutcome::failed;
  long status = 0;
  bool refused = false;      // the client refused the response itself
  bool rangeMismatch = false;  // a 206 that did not continue the kept bytes
  long long keptBytes = 0;   // body bytes kept after the attempt
};
NextStep NextStepAfter(const AttemptReport& report, int retriesDone);
