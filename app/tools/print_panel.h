// The print panel's state and rules: page layout of map, title and comment,
// the four margins, title and comment with their fonts, the map colour
// scheme and the print options, and the default printer's measurements
// that the page preview and the print job use.
//
// The state lasts for the program's run (the panel window comes and goes).
// The panel window shows the state and passes the user's input in; the map
// control, the page preview and the registry are reached through
// CPrintHost. Print() runs the print job (print_job.h).
//
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/draw/font.h"

class CPrintMap;

// What the print panel and the print job need of the program.
class CPrintHost {
 public:
  virtual ~CPrintHost() = default;
  virtual int ShowMessageBox(std::string_view text, unsigned type) = 0;
  // The map control (the print calls, the current view, drawing into DCs).
  virtual CPrintMap& Map() = 0;
  // Redraws the page preview; flag 1 after a layout or printer change.
  virtual void RelayoutColumn(int flag) = 0;
  // The focus to a margin edit (kLeft ... kBottom below).
  virtual void FocusMarginEdit(int margin) = 0;
  virtual void SetWaitCursor(bool on) = 0;
  // Dots per inch of the panel window's screen.
  virtual int ScreenLogPixelsX() = 0;
  // The map colour scheme chosen for printing, written to the registry.
  virtual void SavePrintLayerIndex(int index) = 0;
  // The main frame releases its print tool button (which closes the panel).
  virtual void ReleasePrintButton() = 0;
  // The in-memory SettingFlag's bit of "no automatic refresh" set or cleared
  // (saved with the other settings when the program closes).
  virtual void SaveNoAutoUpdate(bool on) = 0;
};

// The default printer's device capabilities.
struct PrinterCaps {
  int offsetX = 0, offsetY = 0;        // PHYSICALOFFSETX/Y
  int horzSize = 0, vertSize = 0;      // mm
  int horzRes = 0, vertRes = 0;        // printable pixels
  int logPixelsX = 0, logPixelsY = 0;  // dpi
  int physWidth = 0, physHeight = 0;   // whole page in pixels
};

class CPrintPanel {
 public:
  enum Margin { kLeft, kRight, kTop, kBottom };
  // Print flags.
  static constexpr int kBackground = 0x1, kAdminBoundaries = 0x2, kMonochrome = 0x4, kLowResolution = 0x8,
                       kResultIcons = 0x10;
  // SettingFlag bit of "do not refresh the preview on every change".
  static constexpr int kNoAutoUpdateBit = 0x2000;

  explicit CPrintPanel(CPrintHost& host);
  CPrintPanel(const CPrintPanel&) = delete;
  CPrintPanel& operator=(const CPrintPanel&) = delete;

  // Opening the panel: printer measurements and names, first-run margins
  // and options, the map colour (the layer list's index to select), the
  // print mode on the control.
  void Open(int settingFlag, int printLayerIndex, int layerIndex, int layerCount);
  // Closing with its button: minimum margins back to 0, button released.
  void Close();
  // The printer's measurements (on opening and after the printer setup);
  // false without a printer.
  bool MeasurePrinter();
  // After the printer setup dialog chose a printer: names and measurements
  // again; a different printer resets the margins to its minimums.
  void PrinterChanged();

  // Input from the panel window.
  void SetLayout(int layout);
  // Check boxes: the flags of the options (kLowResolution only from its own
  // box).
  void SetOptions(bool adminBoundaries, bool background, bool monochrome, bool resultIcons, bool lowResolution);
  // A margin edit's text changed: a value from 0 to the paper's size is
  // stored; two that leave the map no room are told at once.
  void SetMarginText(Margin margin, std::string_view text);
  void SetTitle(std::string_view text);
  void SetComment(std::string_view text);
  void SetTitleFont(const plat::draw::FontSpec& font);
  void SetCommentFont(const plat::draw::FontSpec& font);
  void SetNoAutoUpdate(bool on);
  void SetMapColour(int index);
  // The preview redrawn on demand ("タイトル/コメントを反映").
  void RefreshPreview() { host_.RelayoutColumn(0); }

  // Heights in printer pixels of the title (one line) and the comment, at
  // the measured printer's resolution; 0 for an empty text or without a
  // printer.
  int GetTitleHeight() const;
  int GetCommentHeight() const;

  // The print button: runs the print job.
  void Print();

  // State.
  int Layout() const { return layout_; }
  int Flags() const { return flags_; }
  double GetMargin(Margin m) const { return margins_[m]; }
  void SetMargin(Margin m, double value) { margins_[m] = value; }
  // The margin edits' texts ("%.1f" of the margins when written).
  const std::string& MarginText(Margin m) const { return marginTexts_[m]; }
  void WriteMarginTexts();
  double MinHorizontal() const { return minH_; }
  double MinVertical() const { return minV_; }
  const PrinterCaps& Caps() const { return caps_; }
  bool IsPrinterPresent() const { return printerPresent_; }
  const std::string& PaperName() const { return paperName_; }
  const std::string& PrinterName() const { return printerName_; }
  const std::string& Title() const { return title_; }
  const std::string& Comment() const { return comment_; }
  const plat::draw::FontSpec& TitleFont() const { return titleFont_; }
  const plat::draw::FontSpec& CommentFont() const { return commentFont_; }
  bool NoAutoUpdate() const { return noAutoUpdate_; }
  // The SettingFlag with the "no automatic refresh" bit from the panel.
  int ApplyToSettingFlag(int settingFlag) const;
  bool TitleEnabled() const { return layout_ == 1 || layout_ == 3 || layout_ == 4; }
  bool CommentEnabled() const { return layout_ == 2 || layout_ == 3 || layout_ == 4; }
  int MapColour() const { return mapColour_; }
  // The preview multiplier the map view's preview gives the map control,
  // kept for the print job (1.0 before a preview).
  double PreviewMul() const { return previewMul_; }
  void SetPreviewMul(double mul) { previewMul_ = mul; }

  // The layout combo's items, and the paper name of a paper code for a
  // driver that cannot list its papers.
  static const std::array<const char*, 5>& LayoutNames();
  static std::string PaperNameOfCode(int code);
  // The default title and comment font.
  static plat::draw::FontSpec DefaultFont();

 private:
  int TextHeight(const std::string& text, const plat::draw::FontSpec& font, unsigned format) const;
  static Margin OppositeOf(Margin m) { return m == kLeft ? kRight : m == kRight ? kLeft : m == kTop ? kBottom : kTop; }
  // Whether a margin of `value` leaves the map room with the opposite margin.
  bool LeavesRoom(Margin margin, double value) const;
  void ApplyPrintMode();

  CPrintHost& host_;
  std::string title_, comment_;
  plat::draw::FontSpec titleFont_, commentFont_;
  std::array<double, 4> margins_{-1.0, -1.0, -1.0, -1.0};
  std::array<std::string, 4> marginTexts_;
  int flags_ = 0, layout_ = 0, mapColour_ = 0;
  PrinterCaps caps_;
  double minH_ = 0.0, minV_ = 0.0;
  double previewMul_ = 1.0;
  bool printerPresent_ = false, noAutoUpdate_ = false;
  bool noRoomTold_[2] = {false, false};  // horizontal, vertical
  std::string paperName_, printerName_;
};
