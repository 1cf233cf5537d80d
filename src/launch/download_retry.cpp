#include "launch/download_retry.h"

#include <algorithm>
#include <cstdio>

int RetryPauseMs(int retry, int firstPauseMs) { return firstPauseMs << (retry > 1 ? retry - 1 : 0); }

namespace {

// "bytes first-last/total" (total may be "*", read as -1); false when not
// of that form.
bool ParseContentRange(const std::string& text, long long& first, long long& last, long long& total) {
  char tail = 0;
  if (std::sscanf(text.c_str(), "bytes %lld-%lld/%lld%c", &first, &last, &total, &tail) == 3) return true;
  total = -1;
  char star = 0;
  return std::sscanf(text.c_str(), "bytes %lld-%lld/%c%c", &first, &last, &star, &tail) == 3 && star == '*';
}

bool HasControlCharacters(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// Strong ETags are quoted strings; an HTTP date never begins with a quote.
bool IsEntityTag(const std::string& validator) { return !validator.empty() && validator[0] == '"'; }

// A response that names its version (by the kind of validator kept) must
// name the kept one. One that names none is taken on its If-Range answer,
// unless the validator is all that tells the kept version (its size is
// unknown): a server that ignored If-Range would go unnoticed then.
bool SameVersion(const HttpRangeHeaders& headers, const KeptBody& kept) {
  if (kept.validator.empty()) return true;
  const std::string& named = IsEntityTag(kept.validator) ? headers.etag : headers.lastModified;
  return named.empty() ? kept.total >= 0 : named == kept.validator;
}

// The kept bytes can be continued only when something tells whether a
// later answer is of the same version: its size or its validator.
bool Identified(const KeptBody& kept) { return kept.total >= 0 || !kept.validator.empty(); }

}  // namespace

std::string ValidatorOf(const HttpRangeHeaders& headers) {
  const std::string& etag = headers.etag;
  if (IsEntityTag(etag) && etag.size() >= 2 && etag.back() == '"' && !HasControlCharacters(etag)) return etag;
  const std::string& date = headers.lastModified;
  if (!date.empty() && !IsEntityTag(date) && !HasControlCharacters(date)) return date;
  return {};
}

BodyPlan PlanForResponse(long status, long long contentLength, const HttpRangeHeaders& headers, const KeptBody& kept) {
  if (status == 200) return BodyPlan::fromZero;
  if (status != 206 || kept.bytes <= 0 || !Identified(kept)) return BodyPlan::refuse;
  long long first = 0, last = 0, total = 0;
  if (!ParseContentRange(headers.contentRange, first, last, total)) return BodyPlan::refuse;
  // The rest of the same version, exactly: from the first byte not kept to
  // the end, of the size the kept bytes began with.
  if (first != kept.bytes || last < first) return BodyPlan::refuse;
  if (contentLength >= 0 && contentLength != last - first + 1) return BodyPlan::refuse;
  if (total >= 0 && kept.total >= 0 && total != kept.total) return BodyPlan::refuse;
  const long long end = total >= 0 ? total : kept.total;
  if (end >= 0 && last + 1 != end) return BodyPlan::refuse;
  return SameVersion(headers, kept) ? BodyPlan::append : BodyPlan::refuse;
}

KeptBody KeptOnceBegun(BodyPlan plan, long long contentLength, const HttpRangeHeaders& headers, const KeptBody& kept) {
  switch (plan) {
    case BodyPlan::fromZero: return KeptBody{0, contentLength, ValidatorOf(headers)};
    case BodyPlan::refuse: return kept;
    case BodyPlan::append: break;
  }
  KeptBody next = kept;
  long long first = 0, last = 0, total = -1;
  if (next.total < 0 && ParseContentRange(headers.contentRange, first, last, total)) next.total = last + 1;
  return next;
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
  return report.kept.bytes > 0 && Identified(report.kept) ? NextStep::resume : NextStep::restart;
}
