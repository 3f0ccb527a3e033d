// The measuring tool: points clicked on the map, the length of the path
// through them with a travel time at a chosen speed, or the area of the
// polygon they enclose.
//
// CMeasurePanel keeps the points and the results and holds what its two
// windows show (the bar's prompt or result and time text, the detail
// panel's list rows and speed text) as plain state; the windows draw that
// state and pass the user's choices in. The map control's rubber band and
// cursor, the message box and the main window's focus are reached through
// CMeasureHost.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CMeasureHost {
 public:
  virtual ~CMeasureHost() = default;
  virtual int ShowMessageBox(std::string_view text, unsigned type) = 0;
  virtual void BeginRubber(int32_t type, int32_t flag, int32_t rgb) = 0;
  virtual void EndRubber(int32_t flag, int32_t rgb) = 0;
  virtual void CancelRubberPoint() = 0;
  virtual void SetCursorMode(int32_t mode) = 0;
  virtual void FocusMainWindow() = 0;
  virtual void FocusSpeed() = 0;
};

class CMeasurePanel {
 public:
  enum Mode { kDistance = 1, kArea = 2 };
  static constexpr int kMaxPoints = 99;

  explicit CMeasurePanel(CMeasureHost& host);
  CMeasurePanel(const CMeasurePanel&) = delete;
  CMeasurePanel& operator=(const CMeasurePanel&) = delete;

  // Opening: units, speed and mode from the saved MeasureFlag and
  // MeasureSpeed; the bar shows the mode's prompt.
  void Open(int measureFlag, int measureSpeed);
  // The saved values: flag bits 1 metres, 2 minutes, 4 area; the speed.
  int MeasureFlag() const;
  int Speed() const { return speed_; }

  // Map clicks, Backspace, Escape and the double-click that finishes.
  bool AddPoint(int32_t lon, int32_t lat, bool forced);
  void RemoveLastPoint();
  void ClearPoints();
  bool FinishMeasure();

  // The bar's mode button: distance <-> area, points cleared.
  void ToggleMode();
  void SetMode(Mode mode);
  // Units chosen with the radio buttons: distance 0 metres / 1 kilometres,
  // time 0 minutes / 1 hours; recomputes when either changed.
  void SetUnits(int distanceUnit, int timeUnit);
  // The speed combo: the text typed (non-digits are dropped at once and at
  // most 5 characters kept), an item chosen, and the edit left or Enter.
  void TypeSpeed(std::string_view text);
  void ChooseSpeed(int speed);
  void LeaveSpeed();

  // What the windows show.
  Mode GetMode() const { return mode_; }
  bool IsActive() const { return active_; }
  size_t PointCount() const { return points_.size(); }
  double TotalDistance() const { return total_; }
  double Area() const { return area_; }
  int DistanceUnit() const { return distanceUnit_; }
  int TimeUnit() const { return timeUnit_; }
  const std::string& BarText() const { return barText_; }  // prompt or result
  const std::string& TimeText() const { return timeText_; }
  bool IsTimeTextShown() const { return timeShown_; }
  bool IsClearEnabled() const { return !points_.empty(); }
  const std::string& SpeedText() const { return speedText_; }
  const std::vector<std::string>& Columns() const { return columns_; }
  const std::vector<std::vector<std::string>>& Rows() const { return rows_; }
  // Mode texts: prompt, mode button caption, panel label, unit captions.
  std::string Prompt() const;
  std::string ModeCaption() const;
  std::string UnitLabel() const;

 private:
  struct Point {
    int32_t lon, lat;
  };
  // Recomputes the results; speed -1 reads it from the speed text.
  void Recompute(int speed);
  std::string DistanceCell(double metres) const;
  std::string TimeCell(double metres) const;
  void ShowPrompt();

  CMeasureHost& host_;
  std::vector<Point> points_;
  bool active_ = false;
  Mode mode_ = kArea;
  int distanceUnit_ = 0, timeUnit_ = 0, speed_ = 30;
  double total_ = 0.0, area_ = -1.0;
  std::string barText_, timeText_, speedText_ = "30";
  bool timeShown_ = false;
  std::vector<std::string> columns_;
  std::vector<std::vector<std::string>> rows_;
};
