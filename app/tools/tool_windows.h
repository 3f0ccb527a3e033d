// The windows of printing, measuring and the map link panel. Each window
// shows the state of its logic object (print_panel.h, measure_panel.h,
// map_link_mail.h) and passes the user's input in; the logic stays in
// those objects. The print panel is a page of the palette column; the
// measuring bar and panel and the map link panel are children of the map
// window; the printer setup is the desktop's print dialog (plat::print).
//
// GUI thread only. The logic objects outlive their windows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/tools/map_link_mail.h"
#include "app/tools/measure_panel.h"
#include "app/tools/print_panel.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_view.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/static_control.h"

inline constexpr unsigned kPrintPanelTemplate = 142, kMeasurePanelTemplate = 196, kMeasureBarTemplate = 239,
                          kMailLinkTemplate = 258;

namespace tool_ids {
// Print panel.
inline constexpr int kPaperName = 1111, kLayout = 1444, kLeft = 1073, kRight = 1074, kTop = 1075, kBottom = 1076,
                     kNoAutoUpdate = 1452, kApplyTexts = 1304, kTitle = 1098, kTitleFont = 1084, kComment = 1097,
                     kCommentFont = 1085, kColourGroup = 1730, kColour = 1472, kAdmin = 1280, kBackground = 1281,
                     kMonochrome = 1282, kLowResolution = 1302, kResultIcons = 1684, kPrinterSetup = 1078;
// The margin group's own id, by which the layout widens it.
inline constexpr int kMarginGroup = 1729;
// Measuring bar and panel.
inline constexpr int kBarText = 1260, kBarTime = 1441, kDetail = 1261, kBarClear = 1228, kModeButton = 1393;
inline constexpr int kUnitLabel = 1124, kTimeLabel = 1125, kSpeedLabel = 1130, kSpeedUnit = 1154, kSpeed = 1131, kSectionList = 1139, kMetres = 5200, kKilometres = 5201,
                     kMinutes = 5202, kHours = 5203;
// Map link panel.
inline constexpr int kLinkText = 1413, kCopy = 1304;
}  // namespace tool_ids

// Registers the dialog templates of these windows (once).
void RegisterToolTemplates();

// A rich edit of the print panel: each change posts "VORN_UPDATE_RICHEDIT"
// (0, 0) to its parent.
class CPrintRichEdit : public plat::ctl::RichEdit {
 public:
  static unsigned UpdateMessage();
  bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CPrintPanelWindow : public CSkinDlg {
 public:
  CPrintPanelWindow(CPrintPanel& panel, HWND parent);
  ~CPrintPanelWindow() override;

  // Creates the page at rect with the map colour schemes' names (an empty
  // list keeps the template's single item).
  bool Create(const RECT& rect, std::vector<std::string> colourNames);
  // The panel's state into the controls.
  void WriteState();

  plat::ctl::ComboBox& LayoutCombo() { return layout_; }
  plat::ctl::ComboBox& ColourCombo() { return colour_; }
  plat::ctl::Edit& MarginEdit(int margin) { return margins_[margin]; }
  CPrintRichEdit& TitleEdit() { return title_; }
  CPrintRichEdit& CommentEdit() { return comment_; }
  plat::ctl::Button& Check(int id);
  plat::ctl::Button& PrintButton() { return print_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override {}
  HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor) override;

 private:
  void ReadOptions(int fromId);
  void ChooseFont(bool title);
  void Layout();

  CPrintPanel& panel_;
  std::vector<std::string> colourNames_;
  plat::ctl::Static paper_;
  plat::ctl::ComboBox layout_, colour_;
  plat::ctl::Edit margins_[4];
  CPrintRichEdit title_, comment_;
  plat::ctl::Button noAuto_, apply_, titleFont_, commentFont_, admin_, background_, mono_, lowRes_, icons_,
      setup_, print_, close_;
  bool writing_ = false;
  plat::draw::Brush optionBrush_;
};

class CMeasurePanelWindow;

// The measuring bar: prompt or result, the time text, "詳細", "クリア", the
// mode button and "×" (which asks the main frame to close the tool).
class CMeasureBar : public CSkinDlg {
 public:
  CMeasureBar(CMeasurePanel& measure, HWND parent, HWND mainFrame);
  ~CMeasureBar() override;
  bool Create(POINT at);
  // Links the two windows both ways (null unlinks).
  void SetPanelWindow(CMeasurePanelWindow* panel);
  // The measure's state into the controls.
  void WriteState();
  std::function<void()> onFocusMain;

  plat::ctl::Static& Text() { return text_; }
  plat::ctl::Static& Time() { return time_; }

 protected:
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

 private:
  CMeasurePanel& measure_;
  HWND mainFrame_;
  CMeasurePanelWindow* panelWindow_ = nullptr;
  plat::ctl::Static text_, time_;
  plat::ctl::Button detail_, clear_, mode_, close_;
};

// The measuring panel: units, speed and the list of sections.
class CMeasurePanelWindow : public CSkinDlg {
 public:
  CMeasurePanelWindow(CMeasurePanel& measure, HWND parent);
  ~CMeasurePanelWindow() override;
  bool Create(POINT at);
  // The measure's state into the controls (units, speed, columns, rows).
  void WriteState();
  void FocusSpeed();
  void SetBar(CMeasureBar* bar) { bar_ = bar; }

  plat::ctl::ComboBox& Speed() { return speed_; }
  // Enter in the speed box (the keys are in the combo box's edit) takes
  // the speed as leaving the box does.
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;
  plat::ctl::ListView& List() { return list_; }
  CSkinRadioButton& Radio(int id);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

 private:
  void WriteBoth();

  CMeasurePanel& measure_;
  CMeasureBar* bar_ = nullptr;
  plat::ctl::Static unit_;
  plat::ctl::ComboBox speed_;
  plat::ctl::ListView list_;
  CSkinRadioButton metres_, kilometres_, minutes_, hours_;
  bool writing_ = false;
};

// The map link panel: the link (or the prompt), "コピー" and "×".
class CMailLinkWindow : public CSkinDlg {
 public:
  CMailLinkWindow(CMailLinkPanel& panel, HWND parent, HWND mainFrame);
  ~CMailLinkWindow() override;
  bool Create(POINT at);
  void WriteState();

  plat::ctl::Static& Link() { return link_; }
  plat::ctl::Button& CopyButton() { return copy_; }

 protected:
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

 private:
  void FitLinkText();

  CMailLinkPanel& panel_;
  HWND mainFrame_;
  plat::ctl::Static link_;
  plat::ctl::Button copy_, close_;
  int labelHeight_ = 0, windowHeight_ = 0;  // the template's, in pixels
};
