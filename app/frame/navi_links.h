// The program's links between the main frame and its modules: the search
// palette's part (CSearchLinks), and the members of each further module,
// which forward to that module's own object. One object for the program's
// run, created before the main frame. GUI thread only.
#pragma once

#include "app/search/search_links.h"
#include "app/tools/tool_links.h"

class CNaviLinks final : public CSearchLinks {
 public:
  CNaviLinks() = default;
  CNaviLinks(const CNaviLinks&) = delete;
  CNaviLinks& operator=(const CNaviLinks&) = delete;

  // Printing, measuring and the map link panel (app/tools). The tools take
  // the main frame at its start-up, when the one-click bar is first set.
  void UpdateOneClickBar(CMainFrame& frame) override {
    tools_.Attach(&frame);
    CSearchLinks::UpdateOneClickBar(frame);
  }
  bool HasDefaultPrinter() override { return tools_.HasDefaultPrinter(); }
  void ShowPalette(int palette, bool show) override {
    if (palette == kPrintPalette) tools_.ShowPrintPanel(show);
    CSearchLinks::ShowPalette(palette, show);
  }
  bool IsMeasureVisible() override { return tools_.IsMeasureVisible(); }
  void OpenMeasure() override { tools_.OpenMeasure(); }
  void CloseMeasure() override { tools_.CloseMeasure(); }
  bool AddMeasurePoint(int lon, int lat, bool force) override { return tools_.AddMeasurePoint(lon, lat, force); }
  void FinishMeasure() override { tools_.FinishMeasure(); }
  bool RemoveLastMeasurePoint() override { return tools_.RemoveLastMeasurePoint(); }
  bool ClearMeasurePoints() override { return tools_.ClearMeasurePoints(); }
  bool IsMailLinkVisible() override { return tools_.IsMailLinkVisible(); }
  int MailLinkKind() override { return tools_.MailLinkKind(); }
  void OpenMailLink(int kind) override { tools_.OpenMailLink(kind); }
  void SetMailLinkKind(int kind) override { tools_.SetMailLinkKind(kind); }
  void CloseMailLink() override { tools_.CloseMailLink(); }
  void MailLinkPoint(int lon, int lat, std::string_view /*iconText*/) override { tools_.MailLinkPoint(lon, lat); }
  CToolLinks& Tools() { return tools_; }

 private:
  static constexpr int kPrintPalette = 3;
  CToolLinks tools_;
};
