// The search palette's part of the main frame's links: the keyword history
// of the palette column, the result history, the palette itself in the
// palette column (opened and closed by the search tool button), and the
// saving of both histories when the main window closes. It is also the
// palette's host: messages, the map, the online state.
//
// Ownership: one object for the program's run, created before the main
// frame; the palette is created at its first opening and destroyed with
// the links or when the frame goes. GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "app/frame/pending_links.h"
#include "app/search/search_history.h"
#include "app/search/search_palette.h"
#include "app/search/search_palette_host.h"
#include "app/search/search_string_history.h"

class CSearchLinks : public CPendingLinks, public CSearchPaletteHost {
 public:
  ~CSearchLinks() override;

  // CFrameLinks.
  void LoadSearchWordHistory(const std::string& historyIni) override;
  void LoadSearchHistory(int maxCount) override;
  void ToggleSearchPalette(CMainFrame& frame) override;
  void SaveSearchHistories(CMainFrame& frame) override;
  bool SearchNearGenre(std::string_view genre, std::string_view subGenre) override;
  void SetLatLonPage(int lon, int lat) override;

  // CSearchPaletteHost.
  int ShowMessageBox(std::string_view text, unsigned type) override;
  long GetMapLongitude() override;
  long GetMapLatitude() override;
  double GetMapScale() override;
  long UpdateMap(long lon, long lat, double scale, double angle) override;
  void FocusMainWindow() override;
  int IsOnline() override;
  bool IsSearchPaletteCurrent() override;
  void ReleaseSearchButton() override;
  void GoOffline() override;
  void EndByDoubleLogin() override;
  CSearchStringHistory* WordHistory() override { return &words_; }

  CSearchPalette* Palette() { return palette_.get(); }
  CSearchHistory& ResultHistory() { return results_; }

 private:
  static constexpr int kSearchPaletteCode = 1;
  void ClosePalette();

  CMainFrame* frame_ = nullptr;
  CSearchStringHistory words_;
  CSearchHistory results_;
  std::unique_ptr<CSearchPalette> palette_;
};
