// The MapCode page of the search palette (tab "ﾏｯﾌﾟｺｰﾄﾞ"): a typed MapCode
// becomes a position (CMapCodeCvt) and the map centres there; the code goes
// into the result history (kind 3) and the keyword history (kind 4). It
// needs no server, so it works offline.
//
// Ownership: created and owned by the search palette. GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "app/search/mapcode_cvt.h"
#include "platform/controls/control.h"

class CSearchPalette;

inline constexpr unsigned kMapCodePageTemplate = 240;
inline constexpr std::size_t kMapCodeEntryLimit = 13;

class CMapCodeSearchPage : public plat::ctl::Control {
 public:
  struct View {
    std::string entry;
    bool showEnabled = false;
    bool entryFocused = false;
  };

  explicit CMapCodeSearchPage(CSearchPalette& palette);
  bool Create(HWND parent, const RECT& rect);

  void SetEntry(std::string_view text);  // typing or a chosen history entry
  void OnShowOnMap();                    // 地図表示 or Enter in the entry
  // Checks and converts a code; false with the message shown.
  bool Convert(const char* text, bool plainMessage, long* lon, long* lat);
  // The outside MapCode command: -1 for no or an empty text, else 0.
  int SearchOutside(const char* text);
  void CopyResultLine(const char* code, long lon, long lat);

  const View& GetView() const { return view_; }
  CMapCodeCvt& Converter() { return cvt_; }

 private:
  CSearchPalette& palette_;
  CMapCodeCvt cvt_;
  View view_;
};
