// How a launcher download goes on: each row is one answer (status,
// Content-Range, bytes kept before it) and how the attempt ended, with
// what is done with the body and what comes next.
#include <gtest/gtest.h>

#include "launch/download_retry.h"

namespace {

TEST(DownloadRetry, AnswersAndAttemptsDecideTheNextStep) {
  constexpr long long kBody = 1000;
  const struct {
    const char* name;
    long status;
    const char* contentRange;
    long long keptBefore;
    HttpOutcome outcome;
    long long keptAfter;
    int retriesDone;
    BodyPlan plan;
    NextStep next;  // unused when the attempt brought the whole body
  } cases[] = {
      {"first answer cut half way", 200, "", 0, HttpOutcome::truncated, 500, 0, BodyPlan::fromZero, NextStep::resume},
      {"the rest as asked, cut again", 206, "bytes 500-999/1000", 500, HttpOutcome::truncated, 700, 1,
       BodyPlan::append, NextStep::resume},
      {"the rest with an unknown total", 206, "bytes 500-999/*", 500, HttpOutcome::stalled, 600, 1, BodyPlan::append,
       NextStep::resume},
      {"range ignored: whole body again", 200, "", 500, HttpOutcome::truncated, 300, 1, BodyPlan::fromZero,
       NextStep::resume},
      {"206 from another offset", 206, "bytes 400-999/1000", 500, HttpOutcome::stoppedBySink, 500, 1,
       BodyPlan::refuse, NextStep::restart},
      {"206 that stops short of the end", 206, "bytes 500-899/1000", 500, HttpOutcome::stoppedBySink, 500, 1,
       BodyPlan::refuse, NextStep::restart},
      {"206 without Content-Range", 206, "", 500, HttpOutcome::stoppedBySink, 500, 1, BodyPlan::refuse,
       NextStep::restart},
      {"206 not asked for", 206, "bytes 0-999/1000", 0, HttpOutcome::stoppedBySink, 0, 0, BodyPlan::refuse,
       NextStep::restart},
      {"503 keeps the bytes for a resume", 503, "", 500, HttpOutcome::stoppedBySink, 500, 1, BodyPlan::refuse,
       NextStep::resume},
      {"500 before any byte", 500, "", 0, HttpOutcome::stoppedBySink, 0, 0, BodyPlan::refuse, NextStep::restart},
      {"404 is final", 404, "", 0, HttpOutcome::stoppedBySink, 0, 0, BodyPlan::refuse, NextStep::giveUp},
      {"416 is final", 416, "", 500, HttpOutcome::stoppedBySink, 500, 1, BodyPlan::refuse, NextStep::giveUp},
      {"refused connection", 0, "", 0, HttpOutcome::connectFailed, 0, 0, BodyPlan::refuse, NextStep::restart},
      {"reset mid-body", 200, "", 0, HttpOutcome::failed, 300, 2, BodyPlan::fromZero, NextStep::resume},
      {"too slow", 200, "", 0, HttpOutcome::tooSlow, 10, 0, BodyPlan::fromZero, NextStep::resume},
      {"no retry left", 200, "", 0, HttpOutcome::truncated, 500, 3, BodyPlan::fromZero, NextStep::giveUp},
      {"over the size cap", 200, "", 0, HttpOutcome::tooLarge, 0, 0, BodyPlan::fromZero, NextStep::giveUp},
      {"empty 200", 200, "", 0, HttpOutcome::complete, 0, 0, BodyPlan::fromZero, NextStep::giveUp},
      {"redirect not followed", 302, "", 0, HttpOutcome::stoppedBySink, 0, 0, BodyPlan::refuse, NextStep::giveUp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    long long length = c.status == 206 || c.status == 200 ? kBody - (c.status == 206 ? c.keptBefore : 0) : -1;
    EXPECT_EQ(PlanForResponse(c.status, c.contentRange, c.keptBefore, length), c.plan);
    AttemptReport report;
    report.outcome = c.outcome;
    report.status = c.status;
    report.rangeMismatch = c.status == 206 && c.plan == BodyPlan::refuse;
    report.keptBytes = c.keptAfter;
    EXPECT_EQ(NextStepAfter(report, c.retriesDone), c.next);
  }
}

TEST(DownloadRetry, RefusedAnswersAreNotAskedAgainAndPausesGrow) {
  AttemptReport refused;
  refused.outcome = HttpOutcome::failed;
  refused.status = 200;
  refused.refused = true;  // a bad certificate, a coded body, conflicting lengths
  EXPECT_EQ(NextStepAfter(refused, 0), NextStep::giveUp);
  // A 206 whose length disagrees with its own range.
  EXPECT_EQ(PlanForResponse(206, "bytes 500-999/1000", 500, 400), BodyPlan::refuse);
  EXPECT_LT(RetryPauseMs(1, 500), RetryPauseMs(2, 500));
  EXPECT_LT(RetryPauseMs(2, 500), RetryPauseMs(3, 500));
}

}  // namespace
