// A recording double of printing, measuring and the map-link panel
// (CToolFrameLinks).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/frame/links/tool_frame_links.h"
#include "tests/support/links/call_log.h"

namespace linkstest {

class RecordingToolLinks : public virtual CToolFrameLinks, public virtual CallLog {
 public:
  bool printer = true;            // a default printer is installed
  bool printOpen = false;         // the print panel, open while its palette is shown
  PrintSettings panel;            // the print panel's settings as its module keeps them
  bool measureVisible = false, mailLinkVisible = false;
  bool measureShown = false;      // the measuring panel shown for the keys (Back, Escape)
  struct Mailed {
    int lon, lat;
    std::string name;
  };
  std::vector<Mailed> mailed;                    // the named points mailed
  std::vector<std::pair<POINT, int>> floating;   // where the floating tools went, and the bottom

  bool IsPrintPanelOpen() override { return printOpen; }
  void WritePrintSettings(const PrintSettings& s) override {
    Call("write " + s.title);
    panel = s;
  }
  void ReadPrintSettings(PrintSettings& s) override {
    Call("read");
    s = panel;
  }
  bool HasDefaultPrinter() override { return printer; }
  // The print panel's page, when a test gives one, and the multiplier kept.
  std::optional<PrintPage> printPage;
  double keptPreviewMul = 0.0;
  bool GetPrintPage(PrintPage& page) override {
    if (printPage) page = *printPage;
    return printPage.has_value();
  }
  void KeepPreviewMul(double mul) override { keptPreviewMul = mul; }
  bool IsMeasureVisible() override { return measureVisible; }
  void OpenMeasure() override {
    measureVisible = true;
    Call("measure-open");
  }
  void CloseMeasure() override {
    measureVisible = false;
    Call("measure-close");
  }
  bool AddMeasurePoint(int, int, bool) override { return false; }
  void FinishMeasure() override {}
  void SaveMeasureSettings() override { Call("measure-save"); }
  bool RemoveLastMeasurePoint() override { return Key("measure-back"); }
  bool ClearMeasurePoints() override { return Key("measure-clear"); }
  bool IsMailLinkVisible() override { return mailLinkVisible; }
  int MailLinkKind() override { return 0; }
  void OpenMailLink(int kind) override {
    mailLinkVisible = true;
    Call("mail-" + std::to_string(kind));
  }
  void SetMailLinkKind(int) override {}
  void CloseMailLink() override {
    mailLinkVisible = false;
    Call("mail-close");
  }
  void MailLinkPoint(int, int, std::string_view) override {}
  void MailNamedPoint(int lon, int lat, std::string_view name) override {
    mailed.push_back(Mailed{lon, lat, std::string(name)});
  }
  void MoveFloatingTools(POINT at, int bottom) override { floating.emplace_back(at, bottom); }

 private:
  bool Key(const char* what) {
    if (measureShown) Call(what);
    return measureShown;
  }
};

}  // namespace linkstest
