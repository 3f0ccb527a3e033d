// The search palette's part of the main frame's links: the keyword history
// of the palette column, the result history, the palette itself in the
// palette column (shown and hidden as the frame's search tool button asks
// through ShowColumnPalette), the frame's calls into the palette (it
// implements CSearchFrameLinks for the program's links), and the saving of
// both histories when the main window closes. It is also the
// palette's host: messages, the map, the online state.
//
// The palette is a child of the palette column of the map view, placed
// over the column's palette area while it is the palette shown.
//
// Ownership: one object for the program's run, created before the main
// frame and told the application object (AttachApp) before it starts; the
// palette is created when the frame first needs it and destroyed with the
// links (the close stops its searches only). GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "app/frame/links/search_frame_links.h"
#include "app/search/search_history.h"
#include "app/search/search_palette.h"
#include "app/search/search_palette_host.h"
#include "app/search/search_string_history.h"

class CNaviApp;

class CSearchLinks : public virtual CSearchFrameLinks, public CSearchPaletteHost {
 public:
  ~CSearchLinks() override;

  // The application whose main frame the palette lives in.
  void AttachApp(CNaviApp* app) { app_ = app; }

  // The palette column: a palette shown or hidden (another palette shown
  // hides the search palette), and the search palette's window (null for
  // another palette).
  void ShowColumnPalette(int palette, bool show);
  plat::Window* ColumnPaletteWindow(int palette);

  // CSearchFrameLinks.
  std::string LoadSearchWordHistory(const std::string& historyIni) override;
  std::string LoadSearchHistory(int maxCount) override;
  void SaveSearchHistories(CMainFrame& frame) override;
  bool IsSearchGenreTreeEmpty() override;
  void LoadSearchGenres() override;
  void StopAllSearches() override;
  void ShowSearchPage(int page) override;
  void FocusSearchPageEntry(int page) override;
  void SetSearchLineState(int state) override;
  bool IsSearchServerConnected() override;
  bool ReconnectSearchServer() override;
  bool SearchNearGenre(std::string_view genre, std::string_view subGenre) override;
  int ExecSearchCommand(int command, int kind, std::string_view text) override;
  void SetLatLonPage(int lon, int lat) override;
  void ReportSearchError() override;
  void SetSearchAccess(const std::string& cid, const std::string& sid, const std::string& aid) override;
  void ClearSearchResults() override;
  void DropSearchServerConnection() override;

  // CSearchPaletteHost.
  int ShowMessageBox(std::string_view text, unsigned type) override;
  long GetMapLongitude() override;
  long GetMapLatitude() override;
  double GetMapScale() override;
  long UpdateMap(long lon, long lat, double scale, double angle) override;
  long UpdateMap2(long x1, long y1, long x2, long y2) override;
  long SetIconInfo(HGLOBAL block) override;
  long GetExecMode() override;
  void SetExecMode(long mode) override;
  void CopyToClipboard(std::string_view line) override;
  void ReleaseToolButtons(int actionId) override;
  std::vector<std::pair<std::string, std::string>> OneClickGenres() override;
  void FocusMainWindow() override;
  int IsOnline() override;
  bool IsSearchPaletteCurrent() override;
  void ReleaseSearchButton() override;
  void GoOffline() override;
  void EndByDoubleLogin() override;
  std::string FavouritesResultCode() override;
  CSearchStringHistory* WordHistory() override { return &words_; }
  bool IsOutsideCommandRunning() override;
  void ResetRunningCommand() override;
  int ShowOutsidePosition(long lon, long lat) override;
  void EndOutsideCommand() override;

  CSearchPalette* Palette() { return palette_.get(); }
  CSearchHistory& ResultHistory() { return results_; }

 private:
  static constexpr int kSearchPaletteCode = 1;
  CMainFrame* Frame() const;
  // The palette, created hidden in the palette column when missing; null
  // without a main frame or when it cannot be created.
  CSearchPalette* EnsurePalette();
  void HidePalette();

  CNaviApp* app_ = nullptr;
  CSearchStringHistory words_;
  CSearchHistory results_;
  std::unique_ptr<CSearchPalette> palette_;
};
