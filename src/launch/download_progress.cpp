/*
 * Turns the download's state into the panel's texts. RateMeter averages byte counts sampled over
 * about three seconds. DescribeDownload combines a snapshot, that rate and the current time into a
 * title, bar fraction, amount, rate, time left and status, and nowMs must share retryAtMs's clock.
 */
#include "launch/download_progress.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

constexpr uint64_t kRateWindowMs = 3000;

std::wstring Printf(const wchar_t* format, double a, double b = 0) {
  wchar_t text[64];
  std::swprintf(text, 64, format, a, b);
  return text;
}

std::wstring FormatDuration(long long seconds) {
  wchar_t text[64];
  // Hours appear only from one hour up: 3725 s gives "1:02:05", 125 s gives "2:05".
  if (seconds >= 3600)
    std::swprintf(text, 64, L"%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  else
    std::swprintf(text, 64, L"%lld:%02lld", seconds / 60, seconds % 60);
  return text;
}

}  // namespace

void RateMeter::Sample(uint64_t nowMs, long long bytes) {
  // A count that went back (a restart from zero) starts the measure anew.
  if (!m_samples.empty() && bytes < m_samples.back().second) m_samples.clear();
  m_samples.emplace_back(nowMs, bytes);
  while (m_samples.size() > 2 && nowMs - m_samples[1].first >= kRateWindowMs) m_samples.pop_front();
}

double RateMeter::BytesPerSecond() const {
  if (m_samples.size() < 2) return -1;
  uint64_t span = m_samples.back().first - m_samples.front().first;
  // Oldest and newest samples must be at least 200 ms apart.
  if (span < 200) return -1;
  return static_cast<double>(m_samples.back().second - m_samples.front().second) * 1000.0 / static_cast<double>(span);
}

std::wstring FormatBytes(long long bytes) {
  if (bytes < 1024) return std::to_wstring(bytes) + L" B";
  if (bytes < 1024 * 1024) return Printf(L"%.0f KB", static_cast<double>(bytes) / 1024);
  if (bytes < 1024LL * 1024 * 1024) return Printf(L"%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
  return Printf(L"%.2f GB", static_cast<double>(bytes) / (1024.0 * 1024 * 1024));
}

DownloadDisplay DescribeDownload(const DownloadSnapshot& s, double bytesPerSecond, uint64_t nowMs,
                                 const std::wstring& fileName) {
  DownloadDisplay d;
  d.title = L"正在下载游戏启动器 " + fileName;
  const bool sized = s.totalBytes > 0;
  // Capped at 1 when more bytes arrive than were announced.
  d.fraction = sized ? std::min(1.0, static_cast<double>(s.doneBytes) / static_cast<double>(s.totalBytes)) : -1;
  d.amount = sized ? L"已下载 " + FormatBytes(s.doneBytes) + L" / " + FormatBytes(s.totalBytes)
                   : L"已下载 " + FormatBytes(s.doneBytes);
  const bool moving = s.phase == DownloadPhase::receiving || s.phase == DownloadPhase::connecting;
  if (moving && bytesPerSecond >= 0) {
    d.rate = L"速度 " + FormatBytes(static_cast<long long>(bytesPerSecond)) + L"/秒";
    // A zero rate still gives a rate text but no time left.
    if (sized && bytesPerSecond > 0) {
      double left = static_cast<double>(s.totalBytes - s.doneBytes) / bytesPerSecond;
      d.timeLeft = L"剩余时间 " + FormatDuration(static_cast<long long>(std::ceil(std::max(0.0, left))));
    }
  }
  switch (s.phase) {
    case DownloadPhase::connecting: d.status = L"正在连接下载服务器…"; break;
    case DownloadPhase::receiving: break;
    case DownloadPhase::retrying: {
      // Rounds the wait up to whole seconds: 1200 ms left shows as 2.
      long long wait = s.retryAtMs > nowMs ? static_cast<long long>((s.retryAtMs - nowMs + 999) / 1000) : 0;
      d.status = L"下载中断，第 " + std::to_wstring(s.retry) + L" 次重试" +
                 (wait > 0 ? L"（" + std::to_wstring(wait) + L" 秒后）" : L"…");
      break;
    }
    case DownloadPhase::verifying: d.status = L"正在校验文件…"; break;
    case DownloadPhase::finished:
      d.status = L"下载完成";
      // A finished sized download shows a full bar even if the counts fall short.
      if (sized) d.fraction = 1;
      break;
    case DownloadPhase::failed: d.status = L"下载失败"; break;
  }
  return d;
}
