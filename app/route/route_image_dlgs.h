// The phone route images' three modal dialogs: the settings dialog
// (CRouteMapSettingDlg: name, image size, output folder, cut mode and
// scale; its "画像作成" cuts the route through the map control and runs the
// other two), the confirmation (CRouteMapConfirmDlg: count, scale and
// estimated size) and the progress dialog (CRouteMapProgressDlg), which
// runs the writer's thread and ends only after it has joined it.
//
// GUI thread only. The context's map, settings and message function
// outlive the dialogs; messages of the writer's thread reach the person
// through the GUI thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/common/contents_info.h"
#include "app/common/registry_info.h"
#include "app/route/route_image_writer.h"
#include "app/route/route_output_dlg.h"
#include "app/ui/controls/skin_button.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/progress.h"

class CSettingInfo;
class CRouteMap;

inline constexpr unsigned kRouteMapProgressTemplate = 356;
inline constexpr unsigned kRouteMapConfirmTemplate = 357;
inline constexpr unsigned kRouteMapSettingTemplate = 358;

struct RouteImageContext {
  CRouteMap* map = nullptr;
  CSettingInfo* settings = nullptr;
  tagSROUTESUMMARY summary{};  // mode 1: a pedestrian route
  // The program's message box (GUI thread).
  std::function<int(std::string_view text, unsigned type)> message;
};

class CRouteMapProgressDlg : public CRouteOutputDlg {
 public:
  CRouteMapProgressDlg(HWND parent, CRouteImageHost& host, RouteImageJob job);
  ~CRouteMapProgressDlg() override;
  bool Cancelling() const { return cancelling_; }
  // The writer has ended and was joined; the dialog has ended.
  bool Done() const { return done_; }

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnTimer(UINT_PTR id) override;

 private:
  CRouteImageWriter writer_;
  RouteImageJob job_;
  bool cancelling_ = false, done_ = false;
  plat::ctl::Progress bar_;
  CSkinButton stop_;
};

class CRouteMapConfirmDlg : public CRouteOutputDlg {
 public:
  CRouteMapConfirmDlg(HWND parent, int count, std::string scaleName, int estimate);
  ~CRouteMapConfirmDlg() override;

 protected:
  bool OnInitDialog() override;

 private:
  int count_, estimate_;
  std::string scaleName_;
  CSkinButton ok_, cancel_;
};

class CRouteMapSettingDlg : public CRouteOutputDlg {
 public:
  CRouteMapSettingDlg(HWND parent, RouteImageContext context);
  ~CRouteMapSettingDlg() override;

  // The route name, size and folder edits and the lists (tests drive them).
  plat::ctl::Edit& NameEdit() { return name_; }
  plat::ctl::Edit& FolderEdit() { return folder_; }
  plat::ctl::Edit& WidthEdit() { return width_; }
  plat::ctl::Edit& HeightEdit() { return height_; }
  plat::ctl::ComboBox& SizeList() { return sizes_; }
  plat::ctl::ComboBox& ScaleList() { return scales_; }
  plat::ctl::Button& FreeSizeRadio() { return freeSize_; }
  plat::ctl::Button& ListSizeRadio() { return listSize_; }
  plat::ctl::Button& PerCrossingRadio() { return perCrossing_; }
  plat::ctl::Button& AllImagesRadio() { return allImages_; }
  bool OkEnabled() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  bool Walk() const { return context_.summary.mode == 1; }
  void UpdateSizeControls();
  void CheckNumber(plat::ctl::Edit& edit, int& value);
  void SaveSettings();
  int Message(std::string_view text, unsigned type = 0);
  // The run of Create after the cut list was made: the confirmation, the
  // old images, the progress dialog. True when every image was written.
  // online: the map was online when Create was pressed.
  bool RunCut(const std::string& target, bool existed, const std::string& cutList, int width, int height,
              const tagSROUTEMAPSCALE& row, bool online);

  RouteImageContext context_;
  int minW_ = 0, minH_ = 0, maxW_ = 0, maxH_ = 0;
  int w_ = 0, h_ = 0;
  const tagSROUTEMAPSCALE* crossingRow_ = nullptr;
  plat::ctl::Edit name_, width_, height_, folder_;
  plat::ctl::ComboBox sizes_, scales_;
  plat::ctl::Button listSize_, freeSize_, allImages_, perCrossing_;
  CSkinButton ok_, cancel_, browse_;
};

// Opens the settings dialog for the route on the map (the route palette's
// save menu).
int RunRouteImages(HWND parent, RouteImageContext context);
