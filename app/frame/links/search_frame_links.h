// The search palette as the main frame and the map view reach it: its
// histories, pages, searches and the search server's connection.
// GUI thread only.
#pragma once

#include <string>
#include <string_view>

class CMainFrame;

class CSearchFrameLinks {
 public:
  virtual ~CSearchFrameLinks() = default;

  // The keyword history of the palette column and the result history,
  // loaded at start-up and saved (with running searches stopped) when the
  // main window closes. Each load answers the name under which a history
  // file that did not read whole was kept (empty: none).
  virtual std::string LoadSearchWordHistory(const std::string& historyIni) = 0;
  virtual std::string LoadSearchHistory(int maxCount) = 0;
  virtual void SaveSearchHistories(CMainFrame&) = 0;
  // The palette's first showing: whether its facility page's genre tree is
  // still empty, and the loading of the genre lists of the facility and
  // nearby pages.
  virtual bool IsSearchGenreTreeEmpty() = 0;
  virtual void LoadSearchGenres() = 0;
  virtual void StopAllSearches() = 0;
  virtual void ShowSearchPage(int page) = 0;
  // The keys into the entry of a shown page (the phone-directory page's
  // number), as after a one-click button that opens that page.
  virtual void FocusSearchPageEntry(int page) = 0;
  virtual void SetSearchLineState(int state) = 0;
  // The search server's connection, and its probe on a reconnect.
  virtual bool IsSearchServerConnected() = 0;
  virtual bool ReconnectSearchServer() = 0;
  // The line went down: the palette no longer counts on the server.
  virtual void DropSearchServerConnection() = 0;
  // The one-click nearby search, a command line's search command and the
  // latitude/longitude page at a position.
  virtual bool SearchNearGenre(std::string_view genre, std::string_view subGenre) = 0;
  virtual int ExecSearchCommand(int command, int kind, std::string_view text) = 0;
  virtual void SetLatLonPage(int lon, int lat) = 0;
  // A lookup failed for a login no longer valid or the line:
  // VornNetForPC_SearchError (0, 1) to the search palette.
  virtual void ReportSearchError() = 0;
  // The search client's new session at a re-login.
  virtual void SetSearchAccess(const std::string& cid, const std::string& sid, const std::string& aid) = 0;
  // Another user's session: the results and their icons emptied.
  virtual void ClearSearchResults() = 0;
};
