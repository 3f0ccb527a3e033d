// The route search page's saved routes: saving the route on display, and
// showing a saved route from its stored file or searching it again.
#include <cstring>

#include "app/common/setting_info.h"
#include "app/mapif/route_map.h"
#include "app/route/route_condition_page.h"
#include "app/route/route_host.h"
#include "app/route/route_search_page.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;

namespace {
// The red byte is the lowest one here, as in a Win32 COLORREF; read as red-green-blue the same
// number would be cyan.
constexpr int kSavedRouteYellow = 0x00FFFF;
}  // namespace

// The client of the current mode supplies both the conditions and the result file, so the two
// belong together. current_ and routeName change after SaveRoute has succeeded; a failed save
// leaves the page as it was.
bool CRouteSearchPage::SaveShownRoute(const std::string& name) {
  if (saved_ == nullptr || !routePresent_) return false;
  const bool car = conditions_.mode == route_flags::Mode::Car;
  tagSROUTECOND cond = car ? car_.GetRequestCond() : walk_.GetRequestCond();
  const std::string result = car ? car_.GetResultPath() : walk_.GetResultPath();
  if (!saved_->SaveRoute(name.c_str(), &cond, car ? 1 : 2, result)) return false;
  cond.kind = car ? 1 : 2;
  current_ = cond;
  routeName = CutRouteName(name);
  UpdateControls();
  return true;
}

// Turns the stored fields back into the choices of the conditions pane. A kind other than 2 counts
// as a car route.
void CRouteSearchPage::RestoreConditions(const tagSROUTECOND& cond) {
  using route_flags::Mode;
  const Mode mode = cond.kind == 2 ? Mode::Walk : Mode::Car;
  // The mode is the route's before anything is read from the choices.
  SwitchModeByProgram(mode);
  if (mode == Mode::Car) {
    // Both chg and str set give 0, chg alone 1, neither 2 and str alone 3. For example chg = 0 and
    // str = 1 gives priority 3.
    const int priority = cond.chg != 0 && cond.str != 0 ? 0 : cond.chg != 0 ? 1 : cond.str != 0 ? 3 : 2;
    conditions_.priority = priority;
    // A stored vt outside the table falls back to 1, since carWord is built from it next.
    conditions_.vehicle = cond.vt >= 0 && cond.vt < route_flags::kVehicleCount ? cond.vt : 1;
    conditions_.carWord = route_flags::CarWordFromChoices(conditions_.vehicle, priority);
  } else {
    const int priority = cond.psc == 3 ? 1 : cond.psc == 5 ? 2 : 0;
    conditions_.priority = priority;
    conditions_.walkBits = route_flags::WalkPriorityBits(priority);
  }
  if (onConditionsChanged) onConditionsChanged();
}

// When the conditions pane has a window the switch is left to it and nothing more is done here;
// otherwise the page changes its own list and the conditions.
void CRouteSearchPage::SwitchModeByProgram(route_flags::Mode mode) {
  if (conditions_.mode == mode) return;
  if (conditionPage_ != nullptr && conditionPage_->Handle() != 0) {
    conditionPage_->SwitchModeByProgram(mode);
    return;
  }
  SetListMode(mode == route_flags::Mode::Car ? 1 : 2);
  conditions_.SwitchMode(mode, true);
}

// The colours are set before the file is named. A stored route is given 0 for the minutes and the
// basis, where the answer handlers pass minutes_ and basisChoice.
void CRouteSearchPage::LoadRouteFile(const std::string& path, int kind, int variant) {
  CRouteMap& map = host_.Map();
  const route_flags::RouteColours c = kind == 1 ? route_flags::CarRouteColours(settings_.Contents())
                                                : route_flags::WalkRouteColours(settings_.Contents());
  map.SetRouteColor(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13]);
  map.ActiveRoute(0);
  map.SetRouteFileName(path, kind, variant, 0, 0);
}

// Tests the file by loading it into the map and asking for the route's length, which stays 0 if
// nothing is filled in. The file is taken off the map again, so a caller that wants it shown must
// call LoadRouteFile once more.
bool CRouteSearchPage::RouteFileReadsWhole(const std::string& path, int kind) {
  CRouteMap& map = host_.Map();
  LoadRouteFile(path, kind, 0);
  CRouteMap::L cost = 0, length = 0;
  map.GetRouteInfo(0, &cost, &length, nullptr);
  map.ClearRouteFile();
  return length > 0;
}

// An empty name from KeepAside means that the file was not renamed, and the message then gives the
// old path.
void CRouteSearchPage::KeepDamagedFile(const std::string& path) {
  const std::string kept = plat::fs::KeepAside(path);
  std::string text = "保存されたルートのファイルを読み込めませんでした。\r\n"_sj;
  text += kept.empty() ? "元のファイルはそのまま残してあります。\r\n"_sj + path
                       : "元のファイルは次の名前で残しました。\r\n"_sj + kept;
  host_.ShowMessageBox(text, MB_OK);
}

void CRouteSearchPage::FitRoute() {
  CRouteMap& map = host_.Map();
  CRouteMap::L rect[4] = {};
  if (map.GetRouteRect(rect) == 0) return;
  const CRouteMap::L mode = map.GetExecMode();
  // The 0x400 bit is set just for this update; the mode read before is put back whole, so a bit
  // that was already set stays set.
  map.SetExecMode(mode | 0x400);
  map.UpdateMap2(rect[0], rect[1], rect[2], rect[3]);
  map.SetExecMode(mode);
}

bool CRouteSearchPage::OpenSavedRoute(const tagSSAVEDROUTE* route) {
  pending_ = tagSSAVEDROUTE{};
  if (searching_) {
    host_.ShowMessageBox("ルート検索中は実行できません。"_sj, MB_OK | MB_ICONINFORMATION);
    return false;
  }
  if (IsSimulating()) {
    host_.ShowMessageBox("ルートシミュレーション中は実行できません。"_sj, MB_OK | MB_ICONINFORMATION);
    return false;
  }
  if (route == nullptr || saved_ == nullptr) return false;
  const tagSSAVEDROUTE chosen = *route;  // the list may be reloaded below
  // This comes before routeName is set because ResetRoute empties the name.
  ClearRoute(false);
  routeName = chosen.name;
  const tagSSAVEDROUTE* found = saved_->Find(chosen);
  if (found == nullptr) return false;
  const std::string path = saved_->FilePath(*found);
  bool exists = !path.empty();
  // A file that does not read whole (a route of no length) is kept aside
  // under another name and told; the route is searched again as for a
  // missing file.
  if (exists && !RouteFileReadsWhole(path, found->cond.kind == 2 ? 2 : 1)) {
    KeepDamagedFile(path);
    exists = false;
  }
  if (!exists && host_.OnlineFlag() != 1) {
    host_.ShowMessageBox("ルート検索を行いたい場合には、オンラインモードにして下さい。"_sj, MB_OK);
    return false;
  }
  const tagSROUTECOND& cond = found->cond;
  CRouteMap& map = host_.Map();
  map.BeginRubber(1, exists ? 1 : 3, kSavedRouteYellow);
  map.AddRubberPoint(cond.stx, cond.sty);
  // The order start, via points, goal matters: RoutePoints reads them back in this order for a new
  // search. The stored count is also held to kRouteMaxVia, so the loop stays inside the array.
  for (int i = 0; i < cond.viaCount && i < kRouteMaxVia; ++i) map.AddRubberPoint(cond.via[i].lon, cond.via[i].lat);
  map.AddRubberPoint(cond.edx, cond.edy);
  map.EndRubber(1, -1);
  if (onPointsChanged) onPointsChanged();
  RestoreConditions(cond);
  if (exists) {
    LoadRouteFile(path, cond.kind == 2 ? 2 : 1, 0);
    FitRoute();
    routePresent_ = true;
  } else {
    FitRoute();
    if (cond.kind != 2 && conditions_.traffic && conditions_.predicted && !conditions_.GetChosenTime(nullptr, true)) {
      host_.ShowMessageBox(
          "時刻指定で渋滞情報を取得しようとされていますが、\r\n設定されている時間での渋滞情報取得は行えません。"_sj,
          MB_OK);
      return false;
    }
    // Set before the search starts, because StorePendingResult takes from it the list entry that
    // gets the new file. pointEntry_ must be true as well: ClearRoute has reset it, and
    // StartSearch refuses without it.
    pending_ = *found;
    pointEntry_ = true;
    const bool started = cond.kind == 2 ? SearchPRoute() : SearchRoute();
    // StartSearch also returns true when the client refused the request; searching_ is false then,
    // and no answer will come to use pending_.
    if (!started || !searching_) {
      pending_ = tagSSAVEDROUTE{};
      if (!started) return false;
    }
  }
  current_ = chosen.cond;
  map.SetCursorMode(0);
  UpdateControls();
  if (routePresent_) ShowResults();
  if (onPointsChanged) onPointsChanged();
  return true;
}

// Returns the path of the new file, or an empty string, on which the caller shows the client's own
// result file. A dtno of 0 means that no saved route is waiting.
std::string CRouteSearchPage::StorePendingResult(const std::string& resultFile) {
  if (pending_.dtno == 0 || saved_ == nullptr) return {};
  const std::string name = saved_->MakeNewFileName();
  std::string data;
  const std::string path = plat::fs::Join(saved_->Folder(), name);
  plat::fs::MakeDirectory(saved_->Folder());
  if (!plat::fs::ReadFile(resultFile, data)) return {};
  // The file is written before the list names it, so the list does not point to a file that is not
  // there yet.
  if (plat::fs::WriteFileAtomic(path, data)) {
    pending_.file = name;
    if (saved_->UpdateRoute(pending_, 1)) return path;
    plat::fs::RemoveFile(path);  // the list does not name it
  }
  // The route is shown from the answer all the same.
  if (!storeFailureTold_) {
    // Told once in the life of the page, not again at later failures.
    storeFailureTold_ = true;
    host_.ShowMessageBox("ルートを保存できませんでした。\r\n"_sj + path +
                             "\r\nディスクの空き容量と、フォルダへの書き込みの権限を確認してください。"_sj,
                         MB_OK);
  }
  return {};
}
