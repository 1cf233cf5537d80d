// Runs the launcher download on a thread of its own while the GUI loop goes
// on, so the windows repaint, the progress shows and the player can close
// the shell meanwhile; the caller still waits until the download is over.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "launch/download_progress.h"
#include "launch/launcher_download.h"

// Where the download is shown (the login panel). Called on the GUI thread.
class DownloadView {
 public:
  virtual ~DownloadView() = default;
  // The download starts: from now until EndDownload only the controls that
  // may close or minimise the shell take input.
  virtual void BeginDownload() = 0;
  // A few times a second while it runs, and once more at its end.
  virtual void ShowDownload(const DownloadDisplay& display) = 0;
  virtual void EndDownload() = 0;
};

// The view downloads are shown in; null: none (the download still runs
// beside the GUI loop).
void SetDownloadView(DownloadView* view);
DownloadView* CurrentDownloadView();

// The work itself: fills progress and stops soon after cancel turns true.
using DownloadJob = std::function<FetchResult(DownloadProgress& progress, const std::atomic<bool>& cancel)>;

// Runs job on its own thread and the GUI loop until it ends, showing its
// progress in view (if any) for the file named fileName. A quit request
// met meanwhile (the player confirmed closing) cancels the job and waits
// for it to clean up. A file error is shown with the standard box (unless
// the shell is quitting). True only when the job fetched the file and no
// quit request came.
bool RunWatchedDownload(const DownloadJob& job, DownloadView* view, const std::wstring& fileName);
