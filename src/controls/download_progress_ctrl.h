// The launcher download's progress as the panel shows it: a dark-blue box
// with a gold frame, the file being fetched, a gold bar, the amount, the
// rate and the time left (or the retry, check or end under way).
#pragma once

#include "framework/core/app_services.h"
#include "framework/drawing/gdi.h"
#include "framework/windows/window.h"
#include "launch/download_progress.h"

class CDownloadProgressCtrl : public CWnd {
 public:
  CDownloadProgressCtrl();
  ~CDownloadProgressCtrl() override;

  static const CRuntimeClass classInfo;

  // Creates the box hidden, at rect in parent's client pixels.
  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // Shows display and repaints.
  void SetDisplay(const DownloadDisplay& display);
  const DownloadDisplay& Display() const { return m_display; }

 protected:
  void OnPaint();
  LRESULT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  DownloadDisplay m_display;
  int m_sweep = 0;  // where the moving block of a bar without a size is
  CFont m_fontTitle;
  CFont m_fontText;
};
