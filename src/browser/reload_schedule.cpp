/*
 * Keeps at most one pending reload on the Clock's single timer; m_crashReloadPending marks a
 * reload caused by a process end, which page answers and the network coming back leave alone.
 */
#include "browser/reload_schedule.h"

#include <algorithm>
#include <utility>

ReloadSchedule::ReloadSchedule(Clock* clock, std::function<void()> reload)
    : m_clock(clock), m_reload(std::move(reload)) {}

int64_t ReloadSchedule::OnLoadFailed() {
  int64_t delay = m_nextRetryMs;
  // Successive failures wait 3, 6, 12 and 24 s, then 30 s each.
  m_nextRetryMs = std::min(m_nextRetryMs * 2, kLongestRetryMs);
  m_pending = true;
  m_crashReloadPending = false;
  m_clock->SetTimer(delay);
  return delay;
}

void ReloadSchedule::OnPageAnswered() {
  m_nextRetryMs = kFirstRetryMs;
  if (m_pending && !m_crashReloadPending) {
    m_pending = false;
    m_clock->StopTimer();
  }
}

void ReloadSchedule::OnNetworkBack() {
  if (!m_pending || m_crashReloadPending) return;
  m_nextRetryMs = kFirstRetryMs;
  ReloadNow();
}

bool ReloadSchedule::OnProcessEnded() {
  const int64_t now = m_clock->NowMs();
  // Crashes at 0, 10 and 20 s count 1, 2 and 3 and so give up; a gap of 30 s or more restarts the
  // count at 1.
  m_crashesInARow = m_crashesInARow > 0 && now - m_lastCrashMs < kCrashRepeatWindowMs ? m_crashesInARow + 1 : 1;
  m_lastCrashMs = now;
  if (m_crashesInARow >= kCrashesBeforeGivingUp) {
    m_pending = false;
    m_crashReloadPending = false;
    m_clock->StopTimer();
    return false;
  }
  // Example: after a crash reload at t=0, a crash at t=2 s waits 3 s; the first crash reload
  // happens at once.
  int64_t delay = m_crashReloaded ? std::max<int64_t>(0, m_lastCrashReloadMs + kCrashReloadSpacingMs - now) : 0;
  m_pending = true;
  m_crashReloadPending = true;
  if (delay == 0)
    ReloadNow();
  else
    m_clock->SetTimer(delay);
  return true;
}

void ReloadSchedule::OnTimer() {
  if (m_pending) ReloadNow();
}

void ReloadSchedule::ReloadNow() {
  m_clock->StopTimer();
  if (m_crashReloadPending) {
    m_crashReloaded = true;
    m_lastCrashReloadMs = m_clock->NowMs();
  }
  m_pending = false;
  m_crashReloadPending = false;
  m_reload();
}
