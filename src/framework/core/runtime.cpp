/*
 * Keeps the GUI thread's posted-message queue, its one-shot timers and its pending quit request in
 * statics, and drives them from RunMessageLoop and PumpPendingWork. Posting a message, requesting
 * quit and starting a timer each wake the backend, so a loop blocked in WaitForEvents sees the new
 * work. On each turn the loop delivers one posted message before anything else. It runs due timers
 * only when the queue is empty and paints only when no message is queued. It blocks only when
 * painting did nothing, for as long as the nearest timer needs.
 */
#include "framework/core/runtime.h"

#include <deque>
#include <map>
#include <vector>

#include "framework/windows/backend.h"
#include "framework/windows/window.h"
#include "framework/windows/window_internal.h"

namespace {

struct PostedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// due is an absolute time on the backend's NowMs clock, in milliseconds.
struct Timer {
  uint64_t due;
  std::function<void()> fire;
};

std::deque<PostedMessage>& Queue() {
  static std::deque<PostedMessage> queue;
  return queue;
}
std::map<TimerId, Timer>& Timers() {
  static std::map<TimerId, Timer> timers;
  return timers;
}
// Starts at 1 and only counts up, which is what keeps timer ids from ever being 0.
TimerId g_nextTimer = 1;
bool g_quitPending = false;
int g_quitCode = 0;

// Fires due timers; answers the wait until the next one, or -1.
int RunDueTimers() {
  Backend* backend = CurrentBackend();
  for (;;) {
    auto& timers = Timers();
    if (timers.empty()) return -1;
    uint64_t now = backend->NowMs();
    auto next = timers.end();
    // A linear scan picks the earliest due time. On a tie the lowest id wins, because only a
    // strictly earlier time replaces the current choice.
    for (auto it = timers.begin(); it != timers.end(); ++it)
      if (next == timers.end() || it->second.due < next->second.due) next = it;
    // Example: a timer due at 1050 when now is 1000 makes this return a wait of 50.
    if (next->second.due > now) return static_cast<int>(next->second.due - now);
    // The callback is moved out and its entry erased before it runs. The callback may therefore
    // start or cancel timers, itself included, without leaving `next` dangling.
    auto fire = std::move(next->second.fire);
    timers.erase(next);
    fire();
  }
}

}  // namespace

BOOL PostMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hWnd && !IsWindow(hWnd)) return FALSE;
  Queue().push_back({hWnd, message, wParam, lParam});
  if (Backend* backend = CurrentBackend()) backend->Wake();
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  g_quitPending = true;
  g_quitCode = exitCode;
  if (Backend* backend = CurrentBackend()) backend->Wake();
}

bool QuitPending() { return g_quitPending; }
int QuitExitCode() { return g_quitCode; }
void ClearQuitRequest() {
  g_quitPending = false;
  g_quitCode = 0;
}

namespace {

// Delivers one posted message, if any; true if one was delivered.
bool DispatchPostedMessage() {
  auto& queue = Queue();
  if (queue.empty()) return false;
  PostedMessage msg = queue.front();
  queue.pop_front();
  // A message for a window destroyed since it was posted, or posted with a null hwnd, is consumed
  // without being sent but still counts as delivered.
  if (msg.hwnd && IsWindow(msg.hwnd)) SendMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  return true;
}

}  // namespace

bool RunMessageLoop(const std::function<bool()>& done) {
  Backend* backend = CurrentBackend();
  for (;;) {
    if (g_quitPending) return false;
    if (done()) return true;
    if (DispatchPostedMessage()) continue;
    int wait = RunDueTimers();
    // A timer may have requested quit or completed the awaited work, so both are checked again
    // before painting or blocking.
    if (g_quitPending || done()) continue;
    if (!Queue().empty()) continue;
    // Painting happens when nothing else is waiting, as on any desktop.
    bool painted = UpdateAllWindows();
    ReleaseTemporaryDCs();
    if (painted) continue;
    // wait is the time to the nearest timer as RunDueTimers returned it, or -1 when there are no
    // timers.
    backend->WaitForEvents(wait);
  }
}

void FireDueTimers() { RunDueTimers(); }

void PumpPendingWork() {
  // The round cap ends pumping even if handlers keep posting messages or painting keeps reporting
  // work.
  for (int round = 0; round < 10000; ++round) {
    bool did = false;
    while (DispatchPostedMessage()) did = true;
    RunDueTimers();
    if (UpdateAllWindows()) did = true;
    if (!did && Queue().empty()) break;
  }
  ReleaseTemporaryDCs();
}

TimerId StartTimer(int delayMs, std::function<void()> fire) {
  TimerId id = g_nextTimer++;
  Timers()[id] = Timer{CurrentBackend()->NowMs() + static_cast<uint64_t>(delayMs < 0 ? 0 : delayMs), std::move(fire)};
  CurrentBackend()->Wake();
  return id;
}

void CancelTimer(TimerId id) { Timers().erase(id); }
