// How a launcher download goes on: each row is one answer (status,
// declared length, range headers) to what was kept before it, and how the
// attempt ended, with what is done with the body and what comes next.
#include <gtest/gtest.h>

#include "launch/download_retry.h"

namespace {

// Builds Content-Range, ETag and Last-Modified in that order; an empty string stands for an absent
// header.
HttpRangeHeaders Headers(const char* contentRange, const char* etag = "", const char* lastModified = "") {
  return HttpRangeHeaders{contentRange, etag, lastModified};
}

// Each row goes through two steps. First, PlanForResponse decides from the status, declared
// length, headers and kept body whether the body is written from zero, appended, or refused. Then
// KeptOnceBegun gives the kept state that decision leads to, and NextStepAfter picks resume,
// restart or giveUp from the attempt's outcome and the retries already done.
TEST(DownloadRetry, AnswersAndAttemptsDecideTheNextStep) {
  // What the first answer of a 1000-byte body left when it was cut half way.
  const KeptBody none{};
  // The fields are kept bytes, total size of the whole body (-1 when unknown), and validator.
  const KeptBody half{500, 1000, ""};
  const KeptBody tagged{500, 1000, "\"v1\""};
  const KeptBody dated{500, 1000, "Tue, 01 Aug 2023 10:00:00 GMT"};
  const KeptBody unsizedTagged{500, -1, "\"v1\""};
  const struct {
    const char* name;
    long status;
    long long length;
    HttpRangeHeaders headers;
    KeptBody kept;  // before the answer
    HttpOutcome outcome;
    long long keptAfter;
    int retriesDone;
    BodyPlan plan;
    NextStep next;  // unused when the attempt brought the whole body
  } cases[] = {
      {"first answer cut half way", 200, 1000, {}, none, HttpOutcome::truncated, 500, 0, BodyPlan::fromZero,
       NextStep::resume},
      {"the rest as asked, cut again", 206, 500, Headers("bytes 500-999/1000"), half, HttpOutcome::truncated, 700, 1,
       BodyPlan::append, NextStep::resume},
      {"the rest with an unknown total", 206, 500, Headers("bytes 500-999/*"), half, HttpOutcome::stalled, 600, 1,
       BodyPlan::append, NextStep::resume},
      {"range ignored: whole body again", 200, 1000, {}, half, HttpOutcome::truncated, 300, 1, BodyPlan::fromZero,
       NextStep::resume},
      {"206 from another offset", 206, 600, Headers("bytes 400-999/1000"), half, HttpOutcome::stoppedBySink, 500, 1,
       BodyPlan::refuse, NextStep::restart},
      {"206 that stops short of the end", 206, 400, Headers("bytes 500-899/1000"), half, HttpOutcome::stoppedBySink,
       500, 1, BodyPlan::refuse, NextStep::restart},
      {"206 whose length disagrees with its range", 206, 400, Headers("bytes 500-999/1000"), half,
       HttpOutcome::stoppedBySink, 500, 1, BodyPlan::refuse, NextStep::restart},
      {"206 without Content-Range", 206, 500, {}, half, HttpOutcome::stoppedBySink, 500, 1, BodyPlan::refuse,
       NextStep::restart},
      {"206 not asked for", 206, 1000, Headers("bytes 0-999/1000"), none, HttpOutcome::stoppedBySink, 0, 0,
       BodyPlan::refuse, NextStep::restart},
      // The file changed between the attempts: the rest of another version
      // never continues the kept bytes.
      {"206 of a version of another size", 206, 300, Headers("bytes 500-799/800"), half, HttpOutcome::stoppedBySink,
       500, 1, BodyPlan::refuse, NextStep::restart},
      {"206 of a version of another size, total unknown", 206, 300, Headers("bytes 500-799/*"), half,
       HttpOutcome::stoppedBySink, 500, 1, BodyPlan::refuse, NextStep::restart},
      {"206 naming another ETag", 206, 500, Headers("bytes 500-999/1000", "\"v2\""), tagged, HttpOutcome::stoppedBySink,
       500, 1, BodyPlan::refuse, NextStep::restart},
      {"206 naming another Last-Modified", 206, 500, Headers("bytes 500-999/1000", "", "Wed, 02 Aug 2023 10:00:00 GMT"),
       dated, HttpOutcome::stoppedBySink, 500, 1, BodyPlan::refuse, NextStep::restart},
      {"206 naming the kept ETag", 206, 500, Headers("bytes 500-999/1000", "\"v1\""), tagged, HttpOutcome::truncated,
       700, 1, BodyPlan::append, NextStep::resume},
      {"206 continuing a tagged body of unknown size", 206, 500, Headers("bytes 500-999/*", "\"v1\""), unsizedTagged,
       HttpOutcome::truncated, 600, 1, BodyPlan::append, NextStep::resume},
      {"206 naming no version, for a body known by its ETag alone", 206, 300, Headers("bytes 500-799/800"),
       unsizedTagged, HttpOutcome::stoppedBySink, 500, 1, BodyPlan::refuse, NextStep::restart},
      // Nothing tells the version of a body without size or validator: it
      // is never continued.
      {"cut without a size or a validator", 200, -1, {}, none, HttpOutcome::failed, 500, 0, BodyPlan::fromZero,
       NextStep::restart},
      {"cut without a size, with an ETag", 200, -1, Headers("", "\"v1\""), none, HttpOutcome::failed, 500, 0,
       BodyPlan::fromZero, NextStep::resume},
      {"503 keeps the bytes for a resume", 503, -1, {}, half, HttpOutcome::stoppedBySink, 500, 1, BodyPlan::refuse,
       NextStep::resume},
      {"500 before any byte", 500, -1, {}, none, HttpOutcome::stoppedBySink, 0, 0, BodyPlan::refuse,
       NextStep::restart},
      {"404 is final", 404, -1, {}, none, HttpOutcome::stoppedBySink, 0, 0, BodyPlan::refuse, NextStep::giveUp},
      {"416 is final", 416, -1, {}, half, HttpOutcome::stoppedBySink, 500, 1, BodyPlan::refuse, NextStep::giveUp},
      {"refused connection", 0, -1, {}, none, HttpOutcome::connectFailed, 0, 0, BodyPlan::refuse, NextStep::restart},
      {"reset mid-body", 200, 1000, {}, none, HttpOutcome::failed, 300, 2, BodyPlan::fromZero, NextStep::resume},
      {"too slow", 200, 1000, {}, none, HttpOutcome::tooSlow, 10, 0, BodyPlan::fromZero, NextStep::resume},
      {"no retry left", 200, 1000, {}, none, HttpOutcome::truncated, 500, 3, BodyPlan::fromZero, NextStep::giveUp},
      {"over the size cap", 200, 1000, {}, none, HttpOutcome::tooLarge, 0, 0, BodyPlan::fromZero, NextStep::giveUp},
      {"empty 200", 200, 0, {}, none, HttpOutcome::complete, 0, 0, BodyPlan::fromZero, NextStep::giveUp},
      {"redirect not followed", 302, -1, {}, none, HttpOutcome::stoppedBySink, 0, 0, BodyPlan::refuse,
       NextStep::giveUp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept 500 of 1000: a 206 with "bytes 500-999/1000" and length 500 appends. Length 400, a
    // range starting at 400, a range ending at 899, a different total, or another ETag or
    // Last-Modified is refused. Every 200 row here starts from zero, and statuses other than 200
    // and 206 are refused.
    EXPECT_EQ(PlanForResponse(c.status, c.length, c.headers, c.kept), c.plan);
    AttemptReport report;
    report.outcome = c.outcome;
    report.status = c.status;
    // A refused 206 is a partial answer that does not fit the kept bytes; those rows restart
    // instead of resuming.
    report.rangeMismatch = c.status == 206 && c.plan == BodyPlan::refuse;
    report.kept = KeptOnceBegun(c.plan, c.length, c.headers, c.kept);
    // keptAfter replaces the byte count, to stand for how far the attempt got before it ended.
    report.kept.bytes = c.keptAfter;
    // A resume needs kept bytes whose version can be checked, through a known total or a
    // validator. The same cut 200 with 500 bytes restarts without either and resumes with an ETag.
    // 404, 416, a redirect, the size cap, a complete body, and three retries already done all give
    // up, while two retries done still resume.
    EXPECT_EQ(NextStepAfter(report, c.retriesDone), c.next);
  }
}

// What is kept to tell versions apart: the whole body's size and a
// validator fit to go back out as If-Range.
TEST(DownloadRetry, TheKeptBodyCarriesItsSizeAndValidator) {
  const struct {
    HttpRangeHeaders headers;
    const char* validator;
  } validators[] = {
      {Headers("", "\"v1\"", "Tue, 01 Aug 2023 10:00:00 GMT"), "\"v1\""},
      // A weak ETag never matches a range.
      {Headers("", "W/\"v1\"", "Tue, 01 Aug 2023 10:00:00 GMT"), "Tue, 01 Aug 2023 10:00:00 GMT"},
      {Headers("", "W/\"v1\"", ""), ""},
      {Headers("", "\"v1\r\nX-Evil: 1\"", ""), ""},
      {Headers("", "v1", "\"not a date\""), ""},
  };
  // A strong ETag is taken first. A weak one falls back to Last-Modified, and gives nothing when
  // that is empty. An ETag holding a line break gives nothing, since the value would go back out
  // in a header. An unquoted ETag gives nothing, and the Last-Modified in that row is not taken
  // either.
  for (const auto& v : validators) {
    EXPECT_EQ(ValidatorOf(v.headers), v.validator) << v.headers.etag;
  }
  // Starting from zero drops the old kept state: 0 bytes, the total from the declared length 800,
  // and the validator from the new headers.
  KeptBody whole = KeptOnceBegun(BodyPlan::fromZero, 800, Headers("", "\"v2\""), KeptBody{500, 1000, "\"v1\""});
  EXPECT_EQ(whole.bytes, 0);
  EXPECT_EQ(whole.total, 800);
  EXPECT_EQ(whole.validator, "\"v2\"");
  KeptBody rest =
      KeptOnceBegun(BodyPlan::append, 500, Headers("bytes 500-999/*", "\"v1\""), KeptBody{500, -1, "\"v1\""});
  EXPECT_EQ(rest.bytes, 500);
  EXPECT_EQ(rest.total, 1000);
}

// A refused attempt gives up even with no retry done. With the second argument held at 500, each
// later retry gets a longer pause than the one before.
TEST(DownloadRetry, RefusedAnswersAreNotAskedAgainAndPausesGrow) {
  AttemptReport refused;
  refused.outcome = HttpOutcome::failed;
  refused.status = 200;
  refused.refused = true;  // a bad certificate, a coded body, conflicting lengths, a limit libcurl refused
  EXPECT_EQ(NextStepAfter(refused, 0), NextStep::giveUp);
  EXPECT_LT(RetryPauseMs(1, 500), RetryPauseMs(2, 500));
  EXPECT_LT(RetryPauseMs(2, 500), RetryPauseMs(3, 500));
}

}  // namespace
