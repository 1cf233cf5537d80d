#include "scripted_transfer.h"

#include <chrono>

namespace {
// Often enough that a cancel is seen at once, as the client's progress
// call-back would see it.
constexpr auto kPoll = std::chrono::milliseconds(5);
constexpr auto kLongestWait = std::chrono::seconds(10);
}  // namespace

HttpTransfer ScriptedTransfer::Transfer() {
  return [this](const std::string&, const HttpLimits&, HttpResponseSink& sink, const HttpRequestOptions&) {
    return Run(sink);
  };
}

HttpResult ScriptedTransfer::Run(HttpResponseSink& sink) {
  std::unique_lock<std::mutex> lock(m_mutex);
  ++m_calls;
  m_running = true;
  m_delivered = 0;
  HttpResult result;
  result.status = 200;
  result.contentLength = static_cast<long long>(m_body.size());
  auto end = [&](HttpOutcome outcome) {
    result.outcome = outcome;
    result.bodyBytes = static_cast<long long>(m_delivered);
    m_lastOutcome = outcome;
    m_running = false;
    m_changed.notify_all();
    return result;
  };
  lock.unlock();
  bool begun = sink.Begin(200, result.contentLength, HttpRangeHeaders{});
  lock.lock();
  if (!begun) return end(HttpOutcome::stoppedBySink);
  // A test that lets nothing go for this long has lost track of the
  // transfer: it ends as the client's stall time-out would end it.
  auto stallAt = std::chrono::steady_clock::now() + kLongestWait;
  while (m_delivered < m_body.size()) {
    if (m_allowed > m_delivered) {
      size_t from = m_delivered, size = m_allowed - m_delivered;
      lock.unlock();
      bool taken = sink.Body(m_body.data() + from, size);
      lock.lock();
      if (!taken) return end(HttpOutcome::stoppedBySink);
      m_delivered += size;
      m_changed.notify_all();
      stallAt = std::chrono::steady_clock::now() + kLongestWait;
      continue;
    }
    lock.unlock();
    bool goOn = sink.KeepGoing();
    lock.lock();
    if (!goOn) return end(HttpOutcome::stoppedBySink);
    if (std::chrono::steady_clock::now() >= stallAt) return end(HttpOutcome::stalled);
    m_changed.wait_for(lock, kPoll);
  }
  return end(HttpOutcome::complete);
}

bool ScriptedTransfer::SendUpTo(size_t bytes) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (bytes > m_body.size()) bytes = m_body.size();
  if (bytes > m_allowed) m_allowed = bytes;
  m_changed.notify_all();
  // Before the first call the transfer has not started: wait for it too.
  m_changed.wait_for(lock, kLongestWait, [&] { return m_calls > 0 && (m_delivered >= bytes || !m_running); });
  return m_calls > 0 && m_delivered >= bytes;
}

void ScriptedTransfer::SendAll() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_allowed = m_body.size();
  m_changed.notify_all();
}

size_t ScriptedTransfer::Delivered() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_delivered;
}

int ScriptedTransfer::Calls() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_calls;
}

HttpOutcome ScriptedTransfer::LastOutcome() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_lastOutcome;
}
