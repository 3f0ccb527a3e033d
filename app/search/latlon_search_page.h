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

#include "platform/controls/control.h"

class CSearchPalette;

inline constexpr unsigned kLatLonPageTemplate = 247;

class CLatLonSearchPage : public plat::ctl::Control {
 public:
  enum Field { kLonDeg, kLonMin, kLonSec, kLonHund, kLatDeg, kLatMin, kLatSec, kLatHund, kFieldCount };
  struct View {
    std::array<std::string, kFieldCount> fields;
    int focus = -1;  // the box that has the focus (its text selected), -1 none
  };

  explicit CLatLonSearchPage(CSearchPalette& palette);
  bool Create(HWND parent, const RECT& rect);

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

 private:
  CSearchPalette& palette_;
  View view_;
};
