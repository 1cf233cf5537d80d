// What the progress display shows in each state of a download, and the
// rate it measures.
#include <gtest/gtest.h>

#include "launch/download_progress.h"

namespace {

const std::wstring kFile = L"tavrek_launch.exe";
constexpr long long kMiB = 1024 * 1024;

// Sets only the phase and the byte counts; every other field keeps its default. A total of -1
// means the size is unknown.
DownloadSnapshot State(DownloadPhase phase, long long done, long long total) {
  DownloadSnapshot s;
  s.phase = phase;
  s.doneBytes = done;
  s.totalBytes = total;
  return s;
}

// DescribeDownload takes a snapshot, the measured rate (negative while unmeasured), the time now
// (10000 ms) and the file name. For example, 64 of 256 MiB at 4 MiB/s gives fraction 0.25 and
// 192/4 = 48 s, shown as 0:48. 3 GiB at 256 KiB/s takes 12288 s, shown as 3:24:48. Fraction is -1
// when the total is unknown.
TEST(DownloadDisplay, EachStateShowsWhatThePlayerNeeds) {
  DownloadSnapshot retrying = State(DownloadPhase::retrying, 100 * kMiB, 256 * kMiB);
  retrying.retry = 2;
  // The retry is due 1500 ms after the now of 10000 passed to DescribeDownload, and the status
  // shows it as 2 seconds.
  retrying.retryAtMs = 10000 + 1500;
  const struct {
    const char* name;
    DownloadSnapshot state;
    double rate;
    double fraction;
    std::wstring amount, rateText, timeLeft, status;
  } cases[] = {
      {"size known", State(DownloadPhase::receiving, 64 * kMiB, 256 * kMiB), 4.0 * kMiB, 0.25,
       L"已下载 64.0 MB / 256.0 MB", L"速度 4.0 MB/秒", L"剩余时间 0:48", L""},
      {"size unknown", State(DownloadPhase::receiving, 300 * 1024, -1), 100 * 1024, -1, L"已下载 300 KB",
       L"速度 100 KB/秒", L"", L""},
      {"rate not measured yet", State(DownloadPhase::receiving, 17, 256 * kMiB), -1, 17.0 / (256 * kMiB),
       L"已下载 17 B / 256.0 MB", L"", L"", L""},
      {"connecting", State(DownloadPhase::connecting, 0, -1), -1, -1, L"已下载 0 B", L"", L"", L"正在连接下载服务器…"},
      {"retrying", retrying, 2.0 * kMiB, 100.0 / 256, L"已下载 100.0 MB / 256.0 MB", L"", L"",
       L"下载中断，第 2 次重试（2 秒后）"},
      {"verifying", State(DownloadPhase::verifying, 256 * kMiB, 256 * kMiB), 1.0 * kMiB, 1,
       L"已下载 256.0 MB / 256.0 MB", L"", L"", L"正在校验文件…"},
      {"finished", State(DownloadPhase::finished, 256 * kMiB, 256 * kMiB), 1.0 * kMiB, 1,
       L"已下载 256.0 MB / 256.0 MB", L"", L"", L"下载完成"},
      {"long and large", State(DownloadPhase::receiving, 0, 3LL * 1024 * kMiB), 256 * 1024, 0,
       L"已下载 0 B / 3.00 GB", L"速度 256 KB/秒", L"剩余时间 3:24:48", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadDisplay d = DescribeDownload(c.state, c.rate, 10000, kFile);
    EXPECT_EQ(d.title, L"正在下载游戏启动器 tavrek_launch.exe");
    EXPECT_DOUBLE_EQ(d.fraction, c.fraction);
    EXPECT_EQ(d.amount, c.amount);
    EXPECT_EQ(d.rate, c.rateText);
    EXPECT_EQ(d.timeLeft, c.timeLeft);
    EXPECT_EQ(d.status, c.status);
  }
}

// The rate is negative until two samples exist. Times are in ms and the rate is in bytes per
// second. From 2000 ms on, each sample adds 100 bytes per ms, so the window settles at 100000 B/s
// once the 1 MiB of the first second has dropped out.
TEST(DownloadDisplay, RateFollowsTheLastSecondsAndARestart) {
  RateMeter meter;
  EXPECT_LT(meter.BytesPerSecond(), 0);
  meter.Sample(0, 0);
  meter.Sample(1000, 1 * kMiB);
  EXPECT_DOUBLE_EQ(meter.BytesPerSecond(), 1.0 * kMiB);
  // A burst long ago no longer counts once the window has moved past it.
  for (uint64_t t = 2000; t <= 8000; t += 1000) meter.Sample(t, 1 * kMiB + static_cast<long long>(t - 1000) * 100);
  EXPECT_NEAR(meter.BytesPerSecond(), 100.0 * 1000, 1);
  // Bytes going back (a restart from zero) start the measure anew.
  meter.Sample(9000, 0);
  EXPECT_LT(meter.BytesPerSecond(), 0);
}

}  // namespace
