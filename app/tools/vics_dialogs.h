// The three traffic dialogs: the fetch-by-time dialog (a date, a time, a
// half-hour slider, "情報取得"), the statistics dialog that shows the time
// of the traffic on the map and fetches again, and the display options
// dialog (road classes, levels, emphasis, events). Their rules apart from
// the windows are in vics_dialog_rules.h. Modeless; each object lives as
// long as its owner, its window only while it is shown. GUI thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/tools/vics_dialog_rules.h"
#include "app/ui/controls/skin_slider.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/date_time_picker.h"
#include "platform/controls/static_control.h"

namespace vics_ids {
inline constexpr unsigned kTimeTemplate = 343, kStatTemplate = 344, kDispTemplate = 346;
// Fetch-by-time dialog.
inline constexpr int kInstruction = 1653, kGroup = 1656, kDateLabel = 1662, kDate = 1266, kTime = 1658,
                     kSlider = 1657, kScale0 = 1663, kPrevious = 1659, kNext = 1660, kFetch = 1628,
                     kHiddenDate = 1661;
// Statistics dialog.
inline constexpr int kHeading = 1633, kDataTime = 1634, kSource = 1724, kStatFetch = 1681, kStatClose = 1,
                     kSmallClose = 2;
// Display options dialog.
inline constexpr int kRoadLabel = 1679, kExpressway = 1671, kUrban = 1672, kGeneral = 1673, kLevelLabel = 1680,
                     kCongested = 1674, kCrowded = 1675, kSmooth = 1676, kEmphasis = 1677, kEvents = 1678,
                     kUpdate = 1253;
}  // namespace vics_ids

// A dialog's width and height in pixels.
struct VicsDlgSize {
  int cx = 0, cy = 0;
};

// What the dialogs need of the program: the main frame's traffic mode and
// chosen time, its fetch, the map control's traffic files and display
// options, the ticker, the registry's dialog positions.
class CVicsDialogHost {
 public:
  virtual ~CVicsDialogHost() = default;
  virtual int TrafficMode() = 0;  // -1 nothing shown, 0 current, 1 at a time
  virtual void SetTrafficMode(int mode) = 0;
  // The chosen time (wall-clock seconds from 1970).
  virtual void SetTrafficTime(std::int64_t time) = 0;
  virtual int RequestVicsInfo() = 0;
  virtual void ClearVicsFiles() = 0;
  virtual void SetVicsDispInfo(std::int32_t word, std::int32_t emphasis) = 0;
  virtual bool IsTickerShown() = 0;
  virtual void ToggleTicker() = 0;
  virtual void FocusMainWindow() = 0;
  virtual bool IsMainWindowVisible() = 0;
  // The fetch of the time dialog pressed again.
  virtual void PressTimeFetch() = 0;
  virtual void SaveTimeDialogPosition(int x, int y) = 0;
  virtual void SaveDispDialogPosition(int x, int y) = 0;
  // The statistics dialog's position kept for the session (-1024, -1024
  // before its first placing).
  virtual POINT StatPosition() = 0;
  virtual void SetStatPosition(POINT p) = 0;
  // The map window's screen rectangle and the offsets of "Contents.ini".
  virtual RECT MapScreenRect() = 0;
  virtual POINT StatOffsets() = 0;
  // The local time now, in wall-clock seconds.
  virtual std::int64_t Now() = 0;
};

// The fetch-by-time dialog.
class CVicsTimeDlg : public CSkinDlg {
 public:
  CVicsTimeDlg(HWND parent, CVicsDialogHost& host);
  ~CVicsTimeDlg() override;
  // Creates the window at (x, y), or at 0,0 when that is off the work area.
  bool Create(POINT at);

  // Earliest: now (seconds 0) + 30 minutes; latest: now + one year.
  void GetTimeRange();
  std::int64_t Earliest() const { return earliest_; }
  std::int64_t Latest() const { return latest_; }
  std::int64_t Chosen() const { return chosen_; }
  // The time kept in range and shown by both fields and the slider.
  void ClampAndShow(std::int64_t t);
  void EnableControls(bool enable);
  // The top-left corner into the registry, then the window destroyed.
  void SavePosition();
  // The buttons' and fields' work, also for tests.
  void OnPrevious() { ClampAndShow(PreviousHalfHour(chosen_)); }
  void OnNext() { ClampAndShow(NextHalfHour(chosen_)); }
  void OnSliderReleased(int position);
  // A date or a time picked: the chosen time takes it, the other part kept.
  void OnDateChanged(const plat::LocalTime& date);
  void OnTimeChanged(const plat::LocalTime& time);
  void OnFetch();

  plat::ctl::DateTimePicker& DatePicker() { return date_; }
  plat::ctl::DateTimePicker& TimePicker() { return time_; }
  CSkinSliderCtrl& Slider() { return slider_; }
  plat::ctl::Button& FetchButton() { return fetch_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override { SavePosition(); }

 private:
  CVicsDialogHost& host_;
  POINT at_{0, 0};
  std::int64_t earliest_ = 0, latest_ = 0, chosen_ = 0;
  plat::ctl::DateTimePicker date_, time_;
  CSkinSliderCtrl slider_;
  plat::ctl::Button previous_, next_, fetch_, close_;
};

// The statistics dialog (no caption; dragged by any point).
class CVicsStatDlg : public CSkinDlg {
 public:
  CVicsStatDlg(HWND parent, CVicsDialogHost& host);
  ~CVicsStatDlg() override;
  bool Create();
  // The texts of an answer in mode 0 or 1 with the data time text.
  void SetStatus(int mode, std::string_view dataTimeText);
  // The kept position (first time: the map's lower right corner moved by
  // the offsets), and the dialog's size.
  POINT GetInitialPosition(VicsDlgSize* size = nullptr);
  void EnableControls(bool enable);
  // "更新"/"取得"; "閉じる" and "X" (drop files true); the window's own
  // close (drop files false).
  void OnFetch();
  void Close(bool dropFiles);

  plat::ctl::Static& Heading() { return heading_; }
  plat::ctl::Static& DataTime() { return dataTime_; }
  plat::ctl::Static& Source() { return source_; }
  plat::ctl::Button& FetchButton() { return fetch_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  void OnLButtonDown(UINT flags, POINT p) override;
  void OnMouseMove(UINT flags, POINT p) override;
  void OnLButtonUp(UINT flags, POINT p) override;

 private:
  void DragTo(POINT client);
  CVicsDialogHost& host_;
  bool dragging_ = false;
  POINT grab_{0, 0};
  plat::ctl::Static heading_, dataTime_, source_;
  plat::ctl::Button fetch_, close_, smallClose_;
};

// The display options dialog.
class CVicsDispDlg : public CSkinDlg {
 public:
  CVicsDispDlg(HWND parent, CVicsDialogHost& host);
  ~CVicsDispDlg() override;
  bool Create(POINT at);

  void SetOptions(std::int32_t word);
  std::int32_t GetOptions() const;
  void OnOptionClicked();
  void OnUpdate();
  void EnableControls(bool enable);
  void SavePosition();
  std::int32_t AppliedWord() const { return appliedWord_; }
  int AppliedEmphasis() const { return appliedEmphasis_; }

  plat::ctl::Button& Box(int id);
  plat::ctl::Button& UpdateButton() { return update_; }

  HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override { SavePosition(); }

 private:
  CVicsDialogHost& host_;
  POINT at_{0, 0};
  std::int32_t appliedWord_ = kVicsDispDefault;
  int appliedEmphasis_ = 1;
  plat::ctl::Button boxes_[8];  // 1671 to 1678
  plat::ctl::Button update_, close_;
  plat::draw::Brush brush_;
};

void RegisterVicsTemplates();
