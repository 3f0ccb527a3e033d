// The map download along a route: the options dialog (map kinds, city
// maps around the ends or along the whole route, destination folder; it
// runs the listing), the confirmation (sizes and times per kind) and the
// progress dialog (runs the download). RunRouteMapDownload chains them as
// the route palette's save menu does.
//
// GUI thread only. The job, map and settings outlive the dialogs; each
// dialog sets itself as the job's post target while it runs a worker and
// clears it when it ends, so a stopped worker's message never reaches it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/route/map_download_job.h"
#include "app/route/route_output_dlg.h"
#include "app/ui/controls/skin_button.h"
#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/progress.h"

class CSettingInfo;
class CRouteMap;

inline constexpr unsigned kMapDownloadOptionTemplate = 284;
inline constexpr unsigned kMapDownloadProgressTemplate = 285;
inline constexpr unsigned kMapDownloadConfirmTemplate = 286;

// Why a download destination is refused (its message, naming it), or empty
// when the maps can go there: an absolute path of a folder, or of one to be
// made below an existing folder, where a file can be written.
std::string RefusedDownloadFolder(const std::string& folder);

struct MapDownloadContext {
  CRouteMap* map = nullptr;
  CSettingInfo* settings = nullptr;
  CMapDownloadJob* job = nullptr;
  std::function<bool()> online;
  std::function<int(std::string_view text, unsigned type)> message;
};

class CMapDownloadOptionDlg : public CRouteOutputDlg {
 public:
  CMapDownloadOptionDlg(HWND parent, MapDownloadContext context);
  ~CMapDownloadOptionDlg() override;
  bool Busy() const { return busy_; }
  plat::ctl::Edit& FolderEdit() { return folder_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnTimer(UINT_PTR id) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void ApplyEnabling();
  MapDownloadContext context_;
  bool busy_ = false;
  int dots_ = 0;
  plat::ctl::Button wide_, road_, city_, endsOnly_, wholeRoute_;
  plat::ctl::Edit folder_;
  CSkinButton ok_, cancel_, browse_, reset_;
};

class CMapDownloadConfirmDlg : public CRouteOutputDlg {
 public:
  CMapDownloadConfirmDlg(HWND parent, MapDownloadContext context);
  ~CMapDownloadConfirmDlg() override;
  // The size ("%d KB") and time ("%d 秒") texts of a kind, or of the total.
  static std::string SizeText(uint64_t bytes);
  std::string Text(int id) const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  MapDownloadContext context_;
  CSkinButton ok_, back_;
};

class CMapDownloadProgressDlg : public CRouteOutputDlg {
 public:
  CMapDownloadProgressDlg(HWND parent, MapDownloadContext context);
  ~CMapDownloadProgressDlg() override;
  bool Finished() const { return finished_; }
  std::string Status() const;

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnTimer(UINT_PTR id) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  MapDownloadContext context_;
  bool finished_ = false;
  int dots_ = 0;
  plat::ctl::Progress bar_;
  CSkinButton stop_;
};

// The save menu's "周辺地図保存": off-line → the message; else options,
// confirmation (No: the options again) and progress, which ends it
// whether it completed or was stopped. The result of the last dialog.
int RunRouteMapDownload(HWND parent, MapDownloadContext context);
