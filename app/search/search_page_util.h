// Helpers the place-search pages share: keyword cleaning, the page counter
// text, the clipboard line of a chosen result, the value check of the
// nearby searches and the result-icon block of the map control.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/global_memory.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/win_types.h"

namespace plat {
class Window;
}

class CSearchPalette;

namespace searchpage {

inline constexpr int kPageSize = 50;
inline constexpr int kClipboardBit = 0x40000;
inline constexpr unsigned kMbOk = 0;
inline constexpr long kExecModeNoBlink = 0x400;

// Full-width blanks removed; blanks trimmed at the start (and, with both,
// at the end too).
std::string CleanKeyword(std::string_view text, bool both);
int PageCount(int total);
// "%d 件 (%d/%d ﾍﾟｰｼﾞ)" for a total and the page's start index.
std::string PageText(int total, int start);
std::string CountText(int total);  // "%d 件"
std::string PrefCode();            // "%02d" of the palette's prefecture index

// After a failed search of a page whose kinds are ticked one by one (the
// nearby pages): each kind ticked for it (`ticking`, as `untick` clears
// its box) is unticked and left out of `checked`; the page takes input
// again, and its caption and count show what the kinds still ticked found
// (nothing when none is).
template <class View, class Untick>
void RestoreAfterFailedSearch(View& view, std::vector<int>& ticking, std::vector<int>& checked, int total,
                              Untick untick) {
  using namespace plat::literals;
  for (int item : ticking) {
    untick(item);
    checked.erase(std::remove(checked.begin(), checked.end(), item), checked.end());
  }
  ticking.clear();
  view.combosEnabled = true;
  view.researchText = "再検索"_sj;
  if (checked.empty()) {
    view.caption.clear();
    view.countText.clear();
    view.captionShown = view.countShown = false;
    view.researchEnabled = view.clearEnabled = false;
  } else {
    view.caption = "検索結果："_sj;
    view.countText = CountText(total);
    view.captionShown = view.countShown = true;
  }
}
void Sleep100();

// The progress of a page's "検索中" caption: a timer of the page's window
// (id 100, 500 ms) that adds one to three dots.
class ProgressTimer {
 public:
  static constexpr UINT_PTR kId = 100;
  // Starts it (the dots from none); a running timer goes on.
  void Start(plat::Window& window);
  void Stop(plat::Window& window);
  // For a timer message of the page: false when id is not this timer; else
  // caption becomes "検索中" with the next count of dots.
  bool Tick(UINT_PTR id, std::string& caption);

 private:
  bool running_ = false;
  int ticks_ = 0;
};

// The clipboard line "QUELMA,<kind>,<name>,<phone>,<address>,"lon","lat""
// (phone without "-") when the settings ask for it and name and address
// are present.
void CopyPlaceLine(CSearchPalette& palette, std::string_view kind, std::string_view name, std::string_view phone,
                   std::string_view address, long lon, long lat);

// The count/distance value of a nearby search: 0 when it passes, else the
// message was shown. method 0 counts 1-20, method 1 metres 100-5000.
bool CheckNearValue(CSearchPalette& palette, int method, std::string_view text, int* value);
// The value read as a number (non-digits as 0) and clamped to the range.
int ClampNearValue(int method, std::string_view text);

// One record of a result-icon block.
struct IconRecord {
  std::int32_t lon = 0, lat = 0, marker = 0, iconId = 0;
  std::string text;  // the TAB-separated texts
};
// A zero-filled movable block: {size, refLon, refLat} then per record
// {lon, lat, marker, icon id, even text length, text}; 0 when memory is short.
HGLOBAL BuildIconBlock(long refLon, long refLat, const std::vector<IconRecord>& records);
// Hands the block to the map (ExecMode bit 0x400 set for the call); block 0 clears.
void SendIconBlock(CSearchPalette& palette, HGLOBAL block);
// Frees a block the page owns (0 is fine) and sets it to 0.
void FreeIconBlock(HGLOBAL& block);
// The main window shows a found position for the outside command; a
// failure is reported with the outside-command failure message. True when
// the position was shown.
bool ShowOutsideResult(CSearchPalette& palette, long lon, long lat);

}  // namespace searchpage
