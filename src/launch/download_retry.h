// How a launcher download goes on after each answer and each attempt:
// continue a partial body or start again, retry or give up.
#pragma once

#include <string>

#include "framework/system/http_client.h"

// Retries after the first attempt, and the pause before retry n (1-based),
// which doubles each time from the first.
constexpr int kDownloadRetries = 3;
int RetryPauseMs(int retry, int firstPauseMs);

// The body kept so far and what tells its version apart, both from the
// answer that began it: a resume may only continue that same version.
struct KeptBody {
  long long bytes = 0;    // body bytes kept
  long long total = -1;   // the whole body's size as announced; -1 unknown
  std::string validator;  // strong ETag, else Last-Modified; "" none
};

// The validator an answer offers for If-Range: its ETag unless weak (a
// weak one never matches a range), else its Last-Modified; "" when it has
// neither or the value holds control characters (it goes back out as a
// header line).
std::string ValidatorOf(const HttpRangeHeaders& headers);

// What to do with a response's body given what is kept.
enum class BodyPlan {
  append,    // a 206 of the same version that continues exactly where the kept bytes end
  fromZero,  // a whole 200 body: the kept bytes are dropped
  refuse,    // anything else: the attempt ends here
};
BodyPlan PlanForResponse(long status, long long contentLength, const HttpRangeHeaders& headers, const KeptBody& kept);

// What is kept once a response with that plan begins: a whole body brings
// its own size and validator, a continuation keeps those of what it
// continues (and the size its range names when that was unknown).
KeptBody KeptOnceBegun(BodyPlan plan, long long contentLength, const HttpRangeHeaders& headers, const KeptBody& kept);

// After an attempt that did not bring the whole body.
enum class NextStep {
  resume,   // ask for the rest (the kept bytes stay)
  restart,  // ask for everything again (the kept bytes go)
  giveUp,
};
struct AttemptReport {
  HttpOutcome outcome = HttpOutcome::failed;
  long status = 0;
  bool refused = false;        // the client refused the response itself
  bool rangeMismatch = false;  // a 206 that did not continue the kept bytes
  KeptBody kept;               // after the attempt
};
NextStep NextStepAfter(const AttemptReport& report, int retriesDone);
