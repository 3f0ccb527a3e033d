// A recording double of the favourites palette's host (CMyBoxPaletteHost)
// over a store the test keeps: the requests of the palette's commands are
// recorded in order, the messages kept and answered from `answers` (IDOK
// once they run out).
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/palette/import_pages.h"
#include "app/favorites/palette/mybox_palette.h"
#include "platform/window/message_box.h"

namespace linkstest {

// Answers the palette's queries from public fields that the test sets, and keeps its requests for
// later checks. Many requests go into one ordered list as a name with up to two numbers; others,
// such as messages, closes, imports and exports, land in fields of their own, so their order
// against that list is not kept. The store is held by reference and must outlive this object.
class RecordingMyBoxPaletteHost : public CMyBoxPaletteHost {
 public:
  // A request with up to two numbers.
  struct Call {
    std::string what;
    int a = 0, b = 0;
    // Lets a test compare a whole list of calls with an expected one. Numbers left out are 0, so
    // {"focus"} equals {"focus", 0, 0}.
    bool operator==(const Call&) const = default;
  };
  struct MapCall {
    int lon, lat;
    double scale, angle;
  };

  explicit RecordingMyBoxPaletteHost(CLocalContents& store) : store_(store) {}

  bool online = true, answerOk = true, memo = false, routeVisible = false, organiserOpen = false;
  CImportManager* manager = nullptr;
  std::vector<std::string> history;  // the favourites' keyword history (kind 5), newest first
  std::deque<int> answers;
  int deleteAnswer = kDeleteNothing;
  std::vector<Call> calls;
  std::vector<MapCall> mapCalls;
  std::vector<std::string> messages;
  int focus = 0, closes = 0;
  std::string registered, deleted, picture, filter;
  std::vector<std::string> chosen, imported;
  std::pair<std::string, std::string> exported;

  CLocalContents* Store() override { return &store_; }
  bool IsOnline() override { return online; }
  bool IsSessionValid() override { return true; }
  bool LastAnswerOk() override { return answerOk; }
  bool IsMemoChanging() override { return memo; }
  bool IsOrganiserOpen() override { return organiserOpen; }
  void UpdateMap(int lon, int lat, double scale, double angle) override {
    mapCalls.push_back(MapCall{lon, lat, scale, angle});
    // The sign of the scale picks the name: below zero is logged as a centring, zero or more as a
    // redraw. UpdateMap(5, 6, -1, 0) gives {"centre", 5, 6}; the scale and angle themselves are
    // found only in mapCalls.
    calls.push_back({scale < 0 ? "centre" : "redraw", lon, lat});
  }
  void FocusMainFrame() override {
    ++focus;
    calls.push_back({"focus"});
  }
  int ShowMessage(std::string_view text, unsigned) override {
    messages.emplace_back(text);
    // This test must come first, since front() on an empty deque is undefined. With one queued
    // IDNO, the first message gets IDNO and the second IDOK.
    if (answers.empty()) return IDOK;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  void ClosePalette() override { ++closes; }
  CImportManager* ImportManager() override { return manager; }
  std::vector<std::string> KeywordHistory(int kind) override { return kind == 5 ? history : std::vector<std::string>{}; }
  void AddKeywordHistory(int kind, std::string_view keyword) override {
    // Inserting at the front keeps the newest first. Repeats are not merged and the list has no
    // cap: adding a, b, a gives a, b, a. Other kinds are dropped, just as KeywordHistory answers
    // them with an empty list.
    if (kind == 5) history.insert(history.begin(), std::string(keyword));
  }
  bool IsPaletteShown() override { return true; }
  bool IsRouteToolVisible() override { return routeVisible; }
  bool IsMeasureToolVisible() override { return false; }
  void RunToolButton(int type, int mode) override { calls.push_back({"tool", type, mode}); }
  void SetPaletteChange(bool on) override { calls.push_back({"change-marker", on}); }
  void SetDetailRequest(bool on) override { calls.push_back({"detail-marker", on}); }
  void ClearNewRegistration() override {}
  void BeginMemoChange(POINT w) override { calls.push_back({"memo", w.x, w.y}); }
  bool EditStateFlag4() override { return false; }
  // The position is ignored: every call succeeds with the point 12,34, which gives a test fixed
  // window coordinates to expect.
  bool CalcLonlatToWindow(int, int, POINT* w) override {
    *w = POINT{12, 34};
    return true;
  }
  void ShowIconDialog() override {}
  bool LoadFavoriteGenres() override { return true; }
  void SetImportData(const tagSREGPOINTDATA& point, int mode) override {
    calls.push_back({"regist-dialog", mode});
    // Only the name of the latest point is kept, while the mode goes into the call list.
    registered = fav::FieldView(point.name);
  }
  void OnFavouritesDeleted(std::string_view dtnos) override { deleted = dtnos; }
  // The call tells only whether an icon was named, 1 for a name and 0 for an empty one; the name
  // itself is not kept.
  void SelectIcon(std::string_view icon) override { calls.push_back({"icon", icon.empty() ? 0 : 1}); }
  void SetIconPosition(int lon, int lat) override { calls.push_back({"icon-position", lon, lat}); }
  void MarkImportRegistration() override { calls.push_back({"import-registration"}); }
  void ShowImportDetailPage(const tagSREGPOINTDATA&, const std::string& pic) override {
    calls.push_back({"detail-page"});
    picture = pic;
  }
  void StopRouteSimulation() override {}
  std::string ImportFilter() override { return filter; }
  // The caller's list is replaced even when nothing was chosen, and the answer is true only for a
  // non-empty choice.
  bool ChooseImportFiles(const std::string&, std::vector<std::string>* paths) override {
    *paths = chosen;
    return !chosen.empty();
  }
  void ImportFiles(const std::vector<std::string>& paths) override { imported = paths; }
  void RunExport(const std::string& fav, const std::string& imp) override { exported = {fav, imp}; }
  void OpenOrganiser() override { calls.push_back({"organiser"}); }
  bool CanAddFavourite() override { return true; }
  int FavouriteLimit() override { return 0; }
  int AskImportDelete(HWND) override { return deleteAnswer; }

 private:
  CLocalContents& store_;
};

}  // namespace linkstest
