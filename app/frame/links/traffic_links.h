// The main frame's traffic: the fetch of the visible map's traffic (the
// traffic mode and chosen time, the request, the store), its answers
// (VornNetForPC_GetVICSInfo), the three traffic dialogs and the ticker of
// the map view. The program's links object (CNaviLinks) forwards its
// traffic members here; Attach gives the main frame before the first use.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/tools/vics_dialogs.h"
#include "app/tools/vics_fetch.h"
#include "app/tools/vics_request.h"
#include "app/tools/vics_store.h"
#include "platform/sync/local_time.h"

class CMainFrame;

class CTrafficLinks final : CVicsFetchHost, CVicsDialogHost {
 public:
  CTrafficLinks();
  ~CTrafficLinks() override;
  CTrafficLinks(const CTrafficLinks&) = delete;
  CTrafficLinks& operator=(const CTrafficLinks&) = delete;

  void Attach(CMainFrame* frame);

  // The traffic of the visible map for the traffic mode and time (a route
  // searched with the traffic option, the traffic menu, the dialogs).
  int RequestVicsInfo() override;
  void RequestTrafficInfo(int timeMode, const plat::LocalTime& time);
  // The answer of the traffic request (source -1: from the store).
  void OnGetVICSInfo(int code, int source);
  // The traffic menu: 0 current traffic, 1 the fetch-by-time dialog, 2 the
  // display options dialog.
  void OpenMenuItem(int item);
  // Printing hides the dialogs and the ticker and shows them again.
  void ShowWindows(bool show);
  void ShowTicker(bool show);
  bool IsTickerOn();
  // The ticker shows the restriction text of the selected traffic symbol.
  void UpdateTicker();
  // Every traffic dialog closed (the re-login, going offline).
  void CloseDialogs();

  // The view's dialog operations.
  void ShowVicsTimeDlg(bool show);
  void OpenVicsTimeDlg();
  void ShowVicsStatDlg(bool show);
  void ShowVicsDispDlg(bool show);
  void OpenVicsDispDlg();
  void ShowVicsStatus(int mode, std::string_view dataTimeText);
  void PressVicsGetButton();

  int Mode() const { return fetch_ ? fetch_->mode : -1; }
  CVicsStore& Store() { return store_; }
  CVicsFetch* Fetch() { return fetch_.get(); }
  CVicsTimeDlg* TimeDialog() { return time_.get(); }
  CVicsStatDlg* StatDialog() { return stat_.get(); }
  CVicsDispDlg* DispDialog() { return disp_.get(); }

 private:
  bool Ready() const { return frame_ != nullptr && fetch_ != nullptr; }
  // CVicsFetchHost.
  double MapScale() override;
  void CgiParam(std::int32_t* lineFlags, std::int32_t* edt) override;
  void MapCorners(std::int32_t* llLon, std::int32_t* llLat, std::int32_t* urLon, std::int32_t* urLat) override;
  tagSVICSCONNINFO ConnInfo() override;
  std::string CacheFolder() override;
  void ShowMessage(std::string_view text, bool exclamation) override;
  void FocusMap() override;
  void EnableDialogs(bool enable) override;
  void Pause(int ms) override;
  void ClearControlFiles() override { ClearVicsFiles(); }
  void AddControlFile(const std::string& path) override;
  bool TickerShown() override { return IsTickerShown(); }
  void HideTimeDialog() override { ShowVicsTimeDlg(false); }
  void CloseStatusDialog() override { ShowVicsStatDlg(false); }
  void ShowStatus(int mode, std::string_view dataTimeText) override { ShowVicsStatus(mode, dataTimeText); }
  void RefreshTimeRange() override;
  // CVicsDialogHost.
  int TrafficMode() override { return Mode(); }
  void SetTrafficMode(int mode) override;
  void SetTrafficTime(std::int64_t time) override;
  void ClearVicsFiles() override;
  void SetVicsDispInfo(std::int32_t word, std::int32_t emphasis) override;
  bool IsTickerShown() override;
  void ToggleTicker() override;
  void FocusMainWindow() override;
  bool IsMainWindowVisible() override;
  void PressTimeFetch() override { PressVicsGetButton(); }
  void SaveTimeDialogPosition(int x, int y) override;
  void SaveDispDialogPosition(int x, int y) override;
  POINT StatPosition() override { return statPosition_; }
  void SetStatPosition(POINT p) override { statPosition_ = p; }
  RECT MapScreenRect() override;
  POINT StatOffsets() override;
  std::int64_t Now() override;

  HWND ViewHandle() const;
  CVicsDialogHost& DialogHost();

  CMainFrame* frame_ = nullptr;
  CVicsStore store_;
  std::unique_ptr<CVicsRequest> request_;
  std::unique_ptr<CVicsFetch> fetch_;
  std::unique_ptr<CVicsTimeDlg> time_;
  std::unique_ptr<CVicsStatDlg> stat_;
  std::unique_ptr<CVicsDispDlg> disp_;
  POINT statPosition_{-1024, -1024};
  bool windowsHidden_ = false;  // printing hid the dialogs
};
