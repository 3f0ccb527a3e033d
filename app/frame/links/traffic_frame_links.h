// The traffic information (its request, the list and detail windows, the
// ticker and the traffic dialogs) as the main frame reaches it.
// GUI thread only.
#pragma once

#include "platform/sync/local_time.h"

class CTrafficFrameLinks {
 public:
  virtual ~CTrafficFrameLinks() = default;

  // After a route searched with the traffic option: the main frame's
  // traffic time mode (0 now, 1 the given time) and time, and the traffic
  // information of the visible map requested.
  virtual void RequestTrafficInfo(int timeMode, const plat::LocalTime& time) = 0;
  // The traffic request's answer (VornNetForPC_GetVICSInfo: the result
  // code, and -1 when the answer came from the traffic store).
  virtual void OnGetVICSInfo(int code, int source) = 0;
  // The list and detail windows, the ticker, the traffic menu's items.
  virtual void ShowTrafficWindows(bool show) = 0;
  virtual void ShowTrafficTicker(bool show) = 0;
  virtual bool IsTrafficTickerOn() = 0;
  virtual void OpenTrafficMenuItem(int item) = 0;
  virtual void UpdateTrafficTicker() = 0;
  // Going offline and the re-login: the traffic dialogs closed.
  virtual void CloseTrafficDialogs() = 0;
};
