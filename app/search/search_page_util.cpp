/*
 * Gives the place-search pages their shared text, clipboard, value-check and map-icon steps. Most
 * are free functions without state that take the palette and reach the map, message boxes and
 * clipboard through its host. Icon results go through a fixed path: BuildIconBlock packs the
 * records into global memory, SendIconBlock hands the block to the map, and FreeIconBlock releases
 * it. Only ProgressTimer keeps state between calls.
 */
#include "app/search/search_page_util.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/common/setting_info.h"
#include "app/search/search_palette.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/window.h"

using namespace plat::literals;

namespace searchpage {

std::string CleanKeyword(std::string_view text, bool both) {
  std::string out;
  const std::string_view wide = "　"_sjv;
  for (std::size_t i = 0; i < text.size();) {
    // Steps by whole characters, so the two bytes of a full-width blank are never matched across
    // the border of two neighbouring characters.
    const std::size_t n = plat::text::CharLength(text, i);
    if (text.substr(i, n) != wide) out.append(text.substr(i, n));
    i += n;
  }
  const auto first = out.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // Blanks at the end stay here: " ab " gives "ab " without both and "ab" with it.
  if (!both) return out.substr(first);
  return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

// A partly filled last page counts as a page: 101 entries give 3 pages, 100 give 2.
int PageCount(int total) { return total / kPageSize + (total % kPageSize != 0 ? 1 : 0); }

std::string PageText(int total, int start) {
  char text[96];
  // The start is a 0-based entry index, so 120 entries from index 50 read as page 2/3.
  std::snprintf(text, sizeof text, "%d 件 (%d/%d ﾍﾟｰｼﾞ)"_sj, total, start / kPageSize + 1, PageCount(total));
  return text;
}

std::string CountText(int total) {
  char text[32];
  std::snprintf(text, sizeof text, "%d 件"_sj, total);
  return text;
}

std::string PrefCode() {
  char pref[8];
  std::snprintf(pref, sizeof pref, "%02d", CSearchPalette::PrefectureIndex());
  return pref;
}

void Sleep100() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

void CopyPlaceLine(CSearchPalette& palette, std::string_view kind, std::string_view name, std::string_view phone,
                   std::string_view address, long lon, long lat) {
  // Returns silently when the setting is off or a name or address is missing; the clipboard then
  // keeps its content.
  if ((palette.Settings().Registry().Values().settingFlag & kClipboardBit) == 0) return;
  if (name.empty() || address.empty()) return;
  char lonText[100], latText[100];
  CSearchPalette::FormatDms(lon, 1, lonText);
  CSearchPalette::FormatDms(lat, 1, latText);
  std::string digits;
  for (char c : phone)
    if (c != '-') digits += c;
  std::string line = "QUELMA,";
  line.append(kind).append(",").append(name).append(",").append(digits).append(",").append(address);
  line.append(",\"").append(lonText).append("\",\"").append(latText).append("\"");
  palette.Host().CopyToClipboard(line);
}

bool CheckNearValue(CSearchPalette& palette, int method, std::string_view text, int* value) {
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      palette.Host().ShowMessageBox("半角数字で値を入力してください。"_sj, kMbOk);
      return false;
    }
    // Growth stops at 100000, so v never passes 999999. Long input cannot overflow and still fails
    // the range checks below; empty input leaves 0 and fails them too.
    if (v < 100000) v = v * 10 + (c - '0');
  }
  if (method == 0 && (v < 1 || v > 20)) {
    palette.Host().ShowMessageBox("指定件数は1件から20件までにして下さい。"_sj, kMbOk);
    return false;
  }
  if (method != 0 && (v < 100 || v > 5000)) {
    palette.Host().ShowMessageBox("指定距離は100mから5000mまでにして下さい。"_sj, kMbOk);
    return false;
  }
  // Written only on success, so the caller's value survives a refused input.
  if (value != nullptr) *value = static_cast<int>(v);
  return true;
}

int ClampNearValue(int method, std::string_view text) {
  long v = 0;
  bool digits = !text.empty();
  for (char c : text) {
    if (c < '0' || c > '9') digits = false;
    else if (v < 100000) v = v * 10 + (c - '0');
  }
  // One non-digit discards the whole number: "12a" becomes 0 and then the lower limit. For method
  // 0, "25" becomes 20; for method 1 it becomes 100.
  if (!digits) v = 0;
  const long low = method == 0 ? 1 : 100, high = method == 0 ? 20 : 5000;
  return static_cast<int>(v < low ? low : v > high ? high : v);
}

HGLOBAL BuildIconBlock(long refLon, long refLat, const std::vector<IconRecord>& records) {
  auto even = [](std::size_t n) { return (n + 1) & ~std::size_t{1}; };
  // The header takes 12 bytes and each record 20 plus its text rounded up to even. One record with
  // 5 bytes of text needs 12 + 20 + 6 = 38.
  std::size_t size = 12;
  for (const IconRecord& r : records) size += 20 + even(r.text.size());
  // The size is also stored in the block as a signed 32-bit number, so it must fit one.
  if (size > INT32_MAX) return 0;
  const HGLOBAL block = plat::GlobalAlloc(GHND, size);
  if (block == 0) return 0;
  auto* bytes = static_cast<unsigned char*>(plat::GlobalLock(block));
  auto put = [&](std::size_t at, std::int32_t v) { std::memcpy(bytes + at, &v, 4); };
  put(0, static_cast<std::int32_t>(size));
  put(4, static_cast<std::int32_t>(refLon));
  put(8, static_cast<std::int32_t>(refLat));
  std::size_t at = 12;
  for (const IconRecord& r : records) {
    const std::size_t n = even(r.text.size());
    put(at, r.lon);
    put(at + 4, r.lat);
    put(at + 8, r.marker);
    put(at + 12, r.iconId > 0 ? r.iconId : 0);
    put(at + 16, static_cast<std::int32_t>(n));
    // Copies the real length only; the padding byte of an odd text stays zero because GHND clears
    // the memory.
    std::memcpy(bytes + at + 20, r.text.data(), r.text.size());
    at += 20 + n;
  }
  plat::GlobalUnlock(block);
  return block;
}

bool ShowOutsideResult(CSearchPalette& palette, long lon, long lat) {
  // The host answers 0 for success.
  if (palette.Host().ShowOutsidePosition(lon, lat) == 0) return true;
  palette.Host().ShowMessageBox(
      "パラメータが不正 か オフラインモードのため、外部コマンドの処理を行えませんでした。"_sj, kMbOk);
  return false;
}

void SendIconBlock(CSearchPalette& palette, HGLOBAL block) {
  CSearchPaletteHost& host = palette.Host();
  if (block == 0) {
    host.SetIconInfo(0);
    return;
  }
  // The bit is added only around the hand-over, and the mode read before is put back whatever it
  // was.
  const long mode = host.GetExecMode();
  host.SetExecMode(mode | kExecModeNoBlink);
  host.SetIconInfo(block);
  host.SetExecMode(mode);
}

void FreeIconBlock(HGLOBAL& block) {
  if (block != 0) plat::GlobalFree(block);
  // Zeroing the caller's handle makes a second call do nothing.
  block = 0;
}

void ProgressTimer::Start(plat::Window& window) {
  ticks_ = 0;
  // The dots restart even if the timer is already running. A failed SetTimer leaves running_
  // false, so the next Start tries again.
  if (!running_) running_ = window.SetTimer(kId, 500);
}

void ProgressTimer::Stop(plat::Window& window) {
  if (running_) window.KillTimer(kId);
  running_ = false;
}

bool ProgressTimer::Tick(UINT_PTR id, std::string& caption) {
  if (id != kId) return false;
  ++ticks_;
  // The ticks cycle through one, two, three and no dots.
  caption = "検索中"_sj + std::string(static_cast<std::size_t>(ticks_ % 4), '.');
  return true;
}

}  // namespace searchpage
