// The fixture of the place-search page tests: the search client sandbox
// with the local test service, a palette over a host that records what the
// pages ask of the main window and the map (messages, map moves, the
// clipboard, the result-icon blocks read back as the map control reads
// them), and pumping helpers.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/search/search_history.h"
#include "app/search/search_palette.h"
#include "app/search/search_string_history.h"
#include "mapctrl/engine/marks/simple_overlays_icons.h"
#include "tests/app/service/search_fixture.h"

namespace servicetest {

class PageHost : public CSearchPaletteHost {
 public:
  ~PageHost() override;
  int ShowMessageBox(std::string_view text, unsigned) override {
    messages.emplace_back(text);
    return 1;
  }
  long GetMapLongitude() override { return lon; }
  long GetMapLatitude() override { return lat; }
  double GetMapScale() override { return scale; }
  long UpdateMap(long x, long y, double s, double) override {
    lon = x;
    lat = y;
    if (s > 0) scale = s;
    ++mapUpdates;
    return 0;
  }
  long UpdateMap2(long x1, long y1, long x2, long y2) override {
    framed = {x1, y1, x2, y2};
    ++mapUpdates;
    return 0;
  }
  long SetIconInfo(HGLOBAL block) override;
  long GetExecMode() override { return execMode; }
  void SetExecMode(long mode) override {
    execMode = mode;
    modes.push_back(mode);
  }
  void FocusMainWindow() override { ++focused; }
  void CopyToClipboard(std::string_view line) override { clipboard = line; }
  int IsOnline() override { return online; }
  bool IsSearchPaletteCurrent() override { return true; }
  void ReleaseSearchButton() override { ++released; }
  void GoOffline() override { ++offline; }
  void EndByDoubleLogin() override { ++doubleLogin; }
  std::string FavouritesResultCode() override { return favouritesCode; }
  CSearchStringHistory* WordHistory() override { return &words; }
  void ReleaseToolButtons(int action) override { releasedButtons.push_back(action); }
  std::vector<std::pair<std::string, std::string>> OneClickGenres() override { return oneClickGenres; }
  std::vector<int> releasedButtons;
  // The outside command: running while `outside`; shown positions recorded,
  // failing with showFails.
  bool IsOutsideCommandRunning() override { return outside; }
  int ShowOutsidePosition(long x, long y) override {
    shownOutside.push_back({x, y});
    return showFails ? -1 : 0;
  }
  void ResetRunningCommand() override { ++commandResets; }
  void EndOutsideCommand() override {
    outside = false;
    ++commandEnds;
  }
  bool outside = false, showFails = false;
  std::vector<std::pair<long, long>> shownOutside;
  int commandResets = 0, commandEnds = 0;

  // Also given every icon block (or 0) as the map window receives it, when set.
  std::function<void(HGLOBAL)> forwardIcons;
  // The last icon block as the map control parses it; nullopt after a clear.
  std::optional<IconInfoItems> icons;
  std::vector<unsigned char> iconBytes;
  int iconCalls = 0;
  std::vector<std::string> messages;
  long lon = 0, lat = 0;
  double scale = 5000.0;
  std::vector<long> framed;
  long execMode = 0x47;
  std::vector<long> modes;
  int mapUpdates = 0, focused = 0, offline = 0, online = 1, released = 0, doubleLogin = 0;
  std::string favouritesCode;  // the favourites client's last result code
  std::vector<std::pair<std::string, std::string>> oneClickGenres;  // the one-click bar's genre buttons
  std::string clipboard;
  CSearchStringHistory words;
};

class SearchPageTest : public SearchClientTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void MakePalette();
  bool Pump(const std::function<bool()>& done, unsigned ms = 60000);
  void PumpFor(unsigned ms);
  // A route that answers only once release_ is set.
  void HoldRoute(const std::string& tag);
  void SetSettingFlag(int flag);

  plat::Window parent_;
  PageHost host_;
  CSearchHistory history_;
  std::unique_ptr<CSearchPalette> palette_;
  std::atomic<bool> release_{true};
};

}  // namespace servicetest
