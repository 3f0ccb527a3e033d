// The main frame's links to printing, measuring and the map link mail
// panel: the program's links object (CNaviLinks) forwards its members here.
// The tools reach the map control and the message box through the main
// frame given to Attach (before the first tool is opened).
//
// GUI thread only.
#pragma once

#include <memory>
#include <string_view>

#include "app/frame/frame_links.h"
#include "app/frame/vistrel.h"
#include "app/tools/map_link_mail.h"
#include "app/tools/measure_panel.h"
#include "app/tools/print_panel.h"

class CMainFrame;
class CPrintPanelWindow;
class CMeasureBar;
class CMeasurePanelWindow;
class CMailLinkWindow;
namespace plat {
class Window;
}

class CToolLinks final : CMeasureHost, CMailLinkHost, CPrintHost {
 public:
  CToolLinks();
  ~CToolLinks() override;
  CToolLinks(const CToolLinks&) = delete;
  CToolLinks& operator=(const CToolLinks&) = delete;

  void Attach(CMainFrame* frame) { frame_ = frame; }

  // Printing: a default printer exists (the desktop's PDF file printer
  // counts as one); the print palette shown or hidden (its state opened with
  // the settings, the refresh bit written back).
  bool HasDefaultPrinter();
  // The open panel's page for the map view's preview (false while it is
  // closed or without a printer).
  bool GetPrintPage(PrintPage& page);
  void ShowPrintPanel(bool show);
  bool IsPrintPanelOpen() const { return printOpen_; }
  // The column's kept settings into the panel before it opens, and the
  // panel's back out before it closes.
  void WritePrintSettings(const PrintSettings& settings);
  void ReadPrintSettings(PrintSettings& settings) const;
  CPrintPanel& PrintPanel() { return print_; }
  // The print panel's window while the panel is open (null otherwise).
  plat::Window* PrintWindow();

  // Measuring.
  bool IsMeasureVisible() const { return measureOpen_; }
  void OpenMeasure();
  void CloseMeasure();
  bool AddMeasurePoint(int lon, int lat, bool force);
  void FinishMeasure();
  bool RemoveLastMeasurePoint();
  bool ClearMeasurePoints();
  CMeasurePanel& Measure() { return measure_; }
  // The main window closes: the measuring settings are saved when the tool
  // was opened in this run (an unopened tool holds only defaults).
  void SaveMeasureAtClose();

  // The map link panel (kinds 1-5).
  bool IsMailLinkVisible() const { return mailOpen_; }
  int MailLinkKind() const { return static_cast<int>(mail_.Mode()); }
  void OpenMailLink(int kind);
  void SetMailLinkKind(int kind);
  void CloseMailLink();
  // A click on the map: a link in kinds 1 and 2; in kinds 3-5 the point,
  // named by the icon there (or the address of its position), written as a
  // POIX file and attached to a new mail.
  void MailLinkPoint(int lon, int lat, std::string_view name = {});
  void MailNamedPoint(int lon, int lat, std::string_view name);
  CMailLinkPanel& MailLink() { return mail_; }

  // The map view's layout places the tools that float over the map (the
  // measure bar with its detail panel below it, the map link panel) at this
  // point of the view; tools opened later open there.
  void MoveFloatingTools(POINT at);
  // Their windows while open (null otherwise).
  plat::Window* MeasureBarWindow();
  plat::Window* MeasureDetailWindow();
  plat::Window* MailLinkWindow();

 private:
  // Moves the map link panel off the shown one-click bar when it lies under it.
  void KeepMailLinkClearOfOneClickBar();
  int ShowMessageBox(std::string_view text, unsigned type) override;
  // CMailLinkHost.
  void MailRecipient(unsigned mode, std::string* name, std::string* address) override;
  void ClosePopup() override;
  // CMeasureHost.
  void BeginRubber(int32_t type, int32_t flag, int32_t rgb) override;
  void EndRubber(int32_t flag, int32_t rgb) override;
  void CancelRubberPoint() override;
  void SetCursorMode(int32_t mode) override;
  void FocusMainWindow() override;
  void FocusSpeed() override;
  // CPrintHost.
  CVistrel& Map() override;
  void SavePrintLayerIndex(int index) override;
  void ReleasePrintButton() override;
  void SaveNoAutoUpdate(bool on) override;
  void RelayoutColumn(int flag) override;
  void FocusMarginEdit(int margin) override;
  void SetWaitCursor(bool on) override;
  int ScreenLogPixelsX() override;
  void SaveMeasureSettings();
  void WriteMeasureWindows();
  void DestroyMeasureWindows();

  CMainFrame* frame_ = nullptr;
  HCURSOR normalCursor_ = 0;  // the cursor the wait cursor replaced
  CMeasurePanel measure_;
  CMailLinkPanel mail_;
  CPrintPanel print_;
  std::unique_ptr<CVistrel> detached_;  // answers while no frame is attached
  std::unique_ptr<CPrintPanelWindow> printWindow_;
  std::unique_ptr<CMeasureBar> measureBar_;
  std::unique_ptr<CMeasurePanelWindow> measureWindow_;
  std::unique_ptr<CMailLinkWindow> mailWindow_;
  bool measureOpen_ = false, mailOpen_ = false, printOpen_ = false;
  bool measureUsed_ = false;  // opened in this run
};
