// The launcher download's progress as the player sees it: the state the
// download thread writes, and the texts and bar the panel draws from it.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

enum class DownloadPhase { connecting, receiving, retrying, verifying, finished, failed };

struct DownloadSnapshot {
  DownloadPhase phase = DownloadPhase::connecting;
  long long doneBytes = 0;    // of the body, kept bytes of earlier attempts included
  long long totalBytes = -1;  // -1 while unknown
  int retry = 0;              // the retry under way or waited for (1-based), 0 on the first attempt
  uint64_t retryAtMs = 0;     // steady-clock milliseconds when a waited-for retry starts
};

// Written by the download thread, read by the GUI thread.
class DownloadProgress {
 public:
  DownloadSnapshot Get() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
  }
  template <typename Change>
  void Update(Change change) {
    std::lock_guard<std::mutex> lock(m_mutex);
    change(m_state);
  }

 private:
  mutable std::mutex m_mutex;
  DownloadSnapshot m_state;
};

// Bytes per second over the last few seconds of samples.
class RateMeter {
 public:
  void Sample(uint64_t nowMs, long long bytes);
  // -1 until two samples a little apart exist.
  double BytesPerSecond() const;

 private:
  std::deque<std::pair<uint64_t, long long>> m_samples;
};

// What the display shows, in the shell's language.
struct DownloadDisplay {
  std::wstring title;     // what is fetched
  double fraction = -1;   // of the bar, 0..1; -1: size unknown (no fill level)
  std::wstring amount;    // bytes done (of total)
  std::wstring rate;      // "" while unknown
  std::wstring timeLeft;  // "" while unknown
  std::wstring status;    // retrying, verifying, finished, failed
};
DownloadDisplay DescribeDownload(const DownloadSnapshot& snapshot, double bytesPerSecond, uint64_t nowMs,
                                 const std::wstring& fileName);

// "12.5 MB", "300 KB", "17 B" (1 KB = 1024 bytes).
std::wstring FormatBytes(long long bytes);
