// A recording double of the search palette (CSearchFrameLinks).
#pragma once

#include <string>

#include "app/frame/links/search_frame_links.h"
#include "tests/support/links/call_log.h"

namespace linkstest {

// Answers the search palette's questions from two flags and logs the requests a test may want to
// check, with their arguments in the text. Loading the genres changes the tree flag, while the
// connection flag changes only when the test sets it.
class RecordingSearchLinks : public virtual CSearchFrameLinks, public virtual CallLog {
 public:
  bool treeEmpty = false;        // the facility page's genre tree
  bool serverConnected = true;   // the search server's connection, and its probe

  std::string LoadSearchWordHistory(const std::string&) override { return {}; }
  std::string LoadSearchHistory(int) override { return {}; }
  void SaveSearchHistories(CMainFrame&) override {}
  bool IsSearchGenreTreeEmpty() override { return treeEmpty; }
  // Clears treeEmpty as a real load would, so a caller that loads only when the tree is empty logs
  // "genres" once.
  void LoadSearchGenres() override {
    Call("genres");
    treeEmpty = false;
  }
  void StopAllSearches() override { Call("stop-searches"); }
  void ShowSearchPage(int page) override { Call("search-page-" + std::to_string(page)); }
  void FocusSearchPageEntry(int page) override { Call("search-entry-" + std::to_string(page)); }
  void SetSearchLineState(int) override {}
  bool IsSearchServerConnected() override { return serverConnected; }
  // Gives the same answer as the connection test and logs nothing, so a false serverConnected also
  // makes the reconnection fail.
  bool ReconnectSearchServer() override { return serverConnected; }
  bool SearchNearGenre(std::string_view genre, std::string_view sub) override {
    Call("near-" + std::string(genre) + "-" + std::string(sub));
    return true;
  }
  int ExecSearchCommand(int command, int kind, std::string_view text) override {
    Call("search-" + std::to_string(command) + "-" + std::to_string(kind) + "-" + std::string(text));
    return 0;
  }
  void SetLatLonPage(int lon, int lat) override { Call("latlon " + std::to_string(lon) + "," + std::to_string(lat)); }
  void ReportSearchError() override {}
  void SetSearchAccess(const std::string&, const std::string&, const std::string&) override {}
  void ClearSearchResults() override { Call("clear-search-results"); }
  // Leaves serverConnected alone; a test that needs the connection lost afterwards must clear the
  // flag itself.
  void DropSearchServerConnection() override { Call("search-server-dropped"); }
};

}  // namespace linkstest
