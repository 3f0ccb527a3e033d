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
#include "app/search/page_controls.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"

class CSearchPalette;

inline constexpr unsigned kMapCodePageTemplate = 240;
inline constexpr std::size_t kMapCodeEntryLimit = 13;

namespace mapcode_ids {
inline constexpr int kInstruction = 1405;
inline constexpr int kLabel = 1422;
inline constexpr int kEntry = 1421;
inline constexpr int kShowButton = 1408;
}  // namespace mapcode_ids

class CMapCodeSearchPage : public CSkinDlg {
 public:
  struct View {
    std::string entry;
    bool showEnabled = false;
    int focus = 0;  // the control to take the keyboard focus next (0: none)
  };

  explicit CMapCodeSearchPage(CSearchPalette& palette);
  ~CMapCodeSearchPage() override;
  bool Create(HWND parent, const RECT& rect);
  // The entry takes the keyboard focus (the page is shown).
  void FocusMainInput();

  void SetEntry(std::string_view text);  // typing or a chosen history entry
  void OnShowOnMap();                    // 地図表示 or Enter in the entry
  // Checks and converts a code; false with the message shown.
  bool Convert(const char* text, bool plainMessage, long* lon, long* lat);
  // The outside MapCode command: -1 for no or an empty text, else 0.
  int SearchOutside(const char* text);
  void CopyResultLine(const char* code, long lon, long lat);

  const View& GetView() const { return view_; }
  CMapCodeCvt& Converter() { return cvt_; }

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
  CMapCodeCvt cvt_;
  View view_;
  plat::ctl::ComboBox entry_;
  CSkinButton show_;
  CSkinStatic instruction_, label_;
  searchpage::WordComboShow words_{false};  // the entry starts empty
  bool syncing_ = false;
};
