// When the browser loads its page again by itself.
//
// - A top-level load that got no answer is retried after a growing delay:
//   3 s, then doubling, at most 30 s; at once when the network comes back.
//   A page that answers starts the delays afresh.
// - After the web process ended the page is reloaded at once, but reloads
//   for this reason are at least 5 s apart. When the process ends for the
//   third time with less than 30 s between one end and the next, the
//   schedule gives up: the caller shows its offline page and leaves the
//   next try to the player.
//
// Time and the one timer come from a Clock, so tests run it on a virtual
// one.
#pragma once

#include <cstdint>
#include <functional>

class ReloadSchedule {
 public:
  class Clock {
   public:
    virtual int64_t NowMs() = 0;
    // Runs the schedule's OnTimer once after delayMs, replacing the timer
    // set before.
    virtual void SetTimer(int64_t delayMs) = 0;
    virtual void StopTimer() = 0;

   protected:
    ~Clock() = default;
  };

  static constexpr int64_t kFirstRetryMs = 3000;
  static constexpr int64_t kLongestRetryMs = 30000;
  static constexpr int64_t kCrashReloadSpacingMs = 5000;
  static constexpr int64_t kCrashRepeatWindowMs = 30000;
  static constexpr int kCrashesBeforeGivingUp = 3;

  // reload: load the page again (called from OnTimer).
  ReloadSchedule(Clock* clock, std::function<void()> reload);

  // A top-level load got no answer. Answers the delay before the retry,
  // which is now pending.
  int64_t OnLoadFailed();
  // A page answered: no retry pending, the next failure waits the first
  // delay again.
  void OnPageAnswered();
  // The network came back: a pending retry happens now.
  void OnNetworkBack();
  // The web process ended. True: a reload is pending. False: given up.
  bool OnProcessEnded();
  // The timer ran out.
  void OnTimer();

  bool RetryPending() const { return m_pending; }

 private:
  void ReloadNow();

  Clock* m_clock;
  std::function<void()> m_reload;
  bool m_pending = false;
  int64_t m_nextRetryMs = kFirstRetryMs;
  int m_crashesInARow = 0;
  int64_t m_lastCrashMs = 0;
  bool m_crashReloaded = false;
  int64_t m_lastCrashReloadMs = 0;
  bool m_crashReloadPending = false;
};
