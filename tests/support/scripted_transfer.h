// A launcher transfer driven by the test: it announces a body of known
// size and hands it to the download's sink only as far as the test lets
// it, asking the sink whether to go on while it waits, as the HTTP client
// does, and ending as stalled when the test lets nothing go for a long
// while. The download runs it on its own thread; the test steers it from
// the GUI thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "launch/launcher_download.h"

class ScriptedTransfer {
 public:
  explicit ScriptedTransfer(std::string body) : m_body(std::move(body)) {}

  // For LaunchSettings::transfer; the object must outlive the download.
  HttpTransfer Transfer();

  // Lets the body go up to `bytes` in all and waits (bounded) until the
  // sink has taken them; false when the transfer ended or timed out first.
  bool SendUpTo(size_t bytes);
  // Lets the rest go; the transfer then completes.
  void SendAll();

  size_t Size() const { return m_body.size(); }
  size_t Delivered() const;
  int Calls() const;
  // The outcome of the last transfer that ended; `failed` while none has.
  HttpOutcome LastOutcome() const;

 private:
  HttpResult Run(HttpResponseSink& sink);

  const std::string m_body;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  size_t m_allowed = 0;
  size_t m_delivered = 0;
  bool m_running = false;
  int m_calls = 0;
  HttpOutcome m_lastOutcome = HttpOutcome::failed;
};
