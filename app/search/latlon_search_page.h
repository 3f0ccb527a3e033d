// The latitude/longitude page of the search palette (tab "経緯度"): the
// user types a position as degrees, minutes, seconds and hundredths of a
// second; the page checks the numbers, centres the map on it, records it
// in the result history (kind 4) and copies it on request. It needs no
// server. The palette writes the map centre into the boxes.
//
// The eight boxes are kept as the view state below (longitude degrees,
// minutes, seconds, hundredths, then the same for latitude).
//
// Ownership: created and owned by the search palette. GUI thread only.
#pragma once

#include <array>
#include <string>

#include "app/search/page_controls.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"

class CSearchPalette;

inline constexpr unsigned kLatLonPageTemplate = 247;

namespace latlon_ids {
inline constexpr int kInstruction = 1195;
inline constexpr int kLonCaption = 1278;
inline constexpr int kLatCaption = 1277;
// The eight boxes in field order.
inline constexpr int kBoxes[8] = {1273, 1391, 1395, 1400, 1388, 1392, 1396, 1402};
// The signs °, ′, ．, ″ of the longitude row, then of the latitude row.
inline constexpr int kSigns[8] = {1389, 1393, 1399, 1398, 1390, 1394, 1401, 1397};
inline constexpr int kCopyButton = 1304;
inline constexpr int kShowButton = 1384;
}  // namespace latlon_ids

class CLatLonSearchPage : public CSkinDlg {
 public:
  enum Field { kLonDeg, kLonMin, kLonSec, kLonHund, kLatDeg, kLatMin, kLatSec, kLatHund, kFieldCount };
  struct View {
    std::array<std::string, kFieldCount> fields;
    int focus = -1;  // the box that has the focus (its text selected), -1 none
  };

  explicit CLatLonSearchPage(CSearchPalette& palette);
  ~CLatLonSearchPage() override;
  bool Create(HWND parent, const RECT& rect);
  // The first box (longitude degrees) takes the keyboard focus (the page is shown).
  void FocusMainInput();

  // Writes a position (milliseconds of arc) into the boxes.
  void SetLonLat(long lon, long lat);
  // Checks and reads the boxes; on the first failure shows its message,
  // focuses that box and returns 0 for both.
  void ReadLonLat(long* lon, long* lat);
  // Typing into a box; the focus moves on when the box is full.
  void SetField(int field, std::string_view text);
  void OnShowOnMap();
  void OnCopy();
  void CopyResultLine(long lon, long lat);

  const View& GetView() const { return view_; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;
  // The controls show the view state.
  void Sync();

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CSearchPalette& palette_;
  View view_;
  std::array<plat::ctl::Edit, kFieldCount> boxes_;
  std::array<CSkinStatic, kFieldCount> signs_;
  CSkinStatic instruction_, lonCaption_, latCaption_;
  CSkinButton copy_, show_;
  int focusShown_ = -1;  // the box the focus was last put into
  bool syncing_ = false;
};
