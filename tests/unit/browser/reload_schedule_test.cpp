// When the browser reloads by itself, on a virtual clock: each step moves
// time on, feeds one event and says when the reloads happened.
#include "browser/reload_schedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Implements the schedule's clock with a settable time and one timer. SetTimer replaces any
// pending deadline, and a due of -1 means no timer is set.
class VirtualClock : public ReloadSchedule::Clock {
 public:
  int64_t NowMs() override { return now; }
  void SetTimer(int64_t delayMs) override { due = now + delayMs; }
  void StopTimer() override { due = -1; }
  // Moves time to t, running the timer if it falls due on the way.
  void RunUntil(int64_t t, ReloadSchedule* schedule) {
    // A loop, not a single check: OnTimer may set the timer again, and if the new deadline is
    // still no later than t it fires within the same call, with now set to each deadline in turn.
    while (due >= 0 && due <= t) {
      now = due;
      due = -1;
      schedule->OnTimer();
    }
    now = t;
  }
  int64_t now = 0;
  int64_t due = -1;
};

// kAnswered stands for a page that answered. It cancels a pending retry and resets the delays, as
// the third case shows: the failure at 60000 answers 3000 again.
enum class Event { kNothing, kLoadFailed, kAnswered, kNetworkBack, kProcessEnded };

struct Step {
  int64_t at;  // ms
  Event event;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
  std::vector<int64_t> reloads;    // times the page was loaded again
  std::vector<int64_t> delays;     // what each load failure answered
  std::vector<bool> crashAnswers;  // what each process end answered
};

// In the first case, each failure answers the next delay and the reload comes that long after it:
// 3000 at 0, then 6000 at 3000 (reload at 9000), then 12000 and 24000. After that, 48000 is capped
// to 30000, giving reloads at 75000 and 105000. In the last case, the third end at 2000 answers
// false, and the retry set by the failure at 1500 never runs.
TEST(ReloadSchedule, ReloadsAtTheRightTimes) {
  const Case cases[] = {
      {"delays grow from 3 s, doubling, up to 30 s",
       {{0, Event::kLoadFailed}, {3000, Event::kLoadFailed}, {9000, Event::kLoadFailed}, {21000, Event::kLoadFailed},
        {45000, Event::kLoadFailed}, {75000, Event::kLoadFailed}, {200000, Event::kNothing}},
       {3000, 9000, 21000, 45000, 75000, 105000},
       {3000, 6000, 12000, 24000, 30000, 30000},
       {}},
      {"nothing before the delay is over",
       {{0, Event::kLoadFailed}, {2999, Event::kNothing}},
       {},
       {3000},
       {}},
      {"a page that answers cancels the retry and starts the delays afresh",
       {{0, Event::kLoadFailed}, {3000, Event::kLoadFailed}, {4000, Event::kAnswered}, {60000, Event::kLoadFailed},
        {70000, Event::kNothing}},
       {3000, 63000},
       {3000, 6000, 3000},
       {}},
      {"the network coming back retries at once, and from the first delay",
       {{0, Event::kLoadFailed}, {3000, Event::kLoadFailed}, {5000, Event::kNetworkBack}, {5100, Event::kLoadFailed},
        {9000, Event::kNothing}},
       {3000, 5000, 8100},
       {3000, 6000, 3000},
       {}},
      {"the network coming back with nothing pending does nothing",
       {{0, Event::kNetworkBack}, {10000, Event::kNothing}},
       {},
       {},
       {}},
      {"a process end reloads at once",
       {{0, Event::kProcessEnded}, {1000, Event::kNothing}},
       {0},
       {},
       {true}},
      {"reloads after process ends are 5 s apart",
       {{0, Event::kProcessEnded}, {1000, Event::kAnswered}, {2000, Event::kProcessEnded}, {9000, Event::kNothing}},
       {0, 5000},
       {},
       {true, true}},
      {"a third end in a row gives up; nothing more is loaded",
       {{0, Event::kProcessEnded}, {10000, Event::kProcessEnded}, {20000, Event::kProcessEnded},
        {90000, Event::kNothing}},
       {0, 10000},
       {},
       {true, true, false}},
      {"ends more than 30 s apart are not in a row",
       {{0, Event::kProcessEnded}, {31000, Event::kProcessEnded}, {62000, Event::kProcessEnded},
        {63000, Event::kNothing}},
       {0, 31000, 62000},
       {},
       {true, true, true}},
      {"giving up stops a pending offline retry",
       {{0, Event::kProcessEnded}, {1000, Event::kProcessEnded}, {1500, Event::kLoadFailed}, {2000, Event::kProcessEnded},
        {60000, Event::kNothing}},
       {0},
       {3000},
       {true, true, false}},
  };
  for (const Case& c : cases) {
    VirtualClock clock;
    std::vector<int64_t> reloads;
    // The reload callback records the virtual time at which it ran.
    ReloadSchedule schedule(&clock, [&] { reloads.push_back(clock.now); });
    std::vector<int64_t> delays;
    std::vector<bool> crashAnswers;
    for (const Step& step : c.steps) {
      // Time is moved on, firing any timer that falls due, before the step's own event is fed.
      clock.RunUntil(step.at, &schedule);
      switch (step.event) {
        case Event::kNothing: break;
        // OnLoadFailed answers the delay until its retry; OnProcessEnded answers false once it
        // gives up.
        case Event::kLoadFailed: delays.push_back(schedule.OnLoadFailed()); break;
        case Event::kAnswered: schedule.OnPageAnswered(); break;
        case Event::kNetworkBack: schedule.OnNetworkBack(); break;
        case Event::kProcessEnded: crashAnswers.push_back(schedule.OnProcessEnded()); break;
      }
    }
    EXPECT_EQ(reloads, c.reloads) << c.what;
    EXPECT_EQ(delays, c.delays) << c.what;
    EXPECT_EQ(crashAnswers, c.crashAnswers) << c.what;
  }
}

}  // namespace
