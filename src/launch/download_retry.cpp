#include "launch/download_retry.h"

#include <cstdio>

int RetryPauseMs(int retry, int firstPauseMs) { return firstPauseMs << (retry > 1 ? retry - 1 : 0); }

namespace {

// "bytes first-last/total" (total may be "*"); false when not of that form.
bool ParseContentRange(const std::string& text, long long& first, long long& last, long long& total) {
  char tail = 0;
  if (std::sscanf(text.c_str(), "bytes %lld-%lld/%lld%c", &first, &last, &total, &tail) == 3) return true;
  total = -1;
  char star = 0;
  return std::sscanf(text.c_str(), "bytes %lld-%lld/%c%c", &first, &last, &star, &tail) == 3 && star == '*';
}

}  // namespace

BodyPlan PlanForResponse(long status, const std::string& contentRange, long long keptBytes, long long contentLength) {
  if (status == 200) return BodyPlan::fromZero;
  if (status != 206 || keptBytes <= 0) return BodyPlan::refuse;
  long long first = 0, last = 0, total = 0;
  if (!ParseContentRange(contentRange, first, last, total)) return BodyPlan::refuse;
  // The rest of the body, exactly: from the first byte not kept to the end.
  bool continues = first == keptBytes && last >= first && (total < 0 || last + 1 == total) &&
                   (contentLength < 0 || contentLength == last - first + 1);
  return continues ? BodyPlan::append : BodyPlan::refuse;
}

NextStep NextStepAfter(const AttemptReport& report, int retriesDone) {
  if (retriesDone >= kDownloadRetries || report.refused) return NextStep::giveUp;
  const long status = report.status;
  if (status >= 400 && status < 500) return NextStep::giveUp;
  bool transient = false;
  switch (report.outcome) {
    case HttpOutcome::connectFailed:
    case HttpOutcome::stalled:
    case HttpOutcome::tooSlow:
    case HttpOutcome::truncated:
    case HttpOutcome::failed: transient = true; break;
    // A server error arrives as a complete response (or one the file sink
    // refused); a range that does not fit is asked for again from zero.
    case HttpOutcome::complete:
    case HttpOutcome::stoppedBySink: transient = status >= 500 || report.rangeMismatch; break;
    case HttpOutcome::tooLarge: transient = false; break;
  }
  if (!transient) return NextStep::giveUp;
  if (report.rangeMismatch) return NextStep::restart;
  return report.keptBytes > 0 ? NextStep::resume : NextStep::restart;
}
