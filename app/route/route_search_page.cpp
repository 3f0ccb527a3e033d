/*
 * Runs the route search: the points are read from the map, a car or walking client sends the
 * request, and its answer comes back as a window message to be shown on the map and in the lists.
 * StartSearch needs pointEntry_; EnterBusy trades it for searching_, and the answer handlers end
 * with routePresent_ set or with the points open or cleared. cancel_ turns an answer into an
 * interruption. lastRequest_ keeps the conditions sent, and pending_ the saved route whose file
 * the answer replaces. A car search can go on with requests for shifted times, one after another.
 */
#include "app/route/route_search_page.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "app/common/map_service_table.h"
#include "app/mapif/route_map.h"
#include "app/route/route_condition_page.h"
#include "app/route/route_guide_popup.h"
#include "app/route/route_host.h"
#include "app/route/route_sim_page.h"
#include "app/route/route_templates.h"
#include "platform/controls/system_metrics.h"
#include "platform/controls/tree_view.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/virtual_keys.h"

using namespace plat::literals;

namespace {

constexpr UINT_PTR kBusyTimer = 100;
constexpr int kYellow = 0x00FFFF;
constexpr int kRoutePointCursor = 3;
// FailedAnswer chooses its detail text by these codes. kTooClose is also raised by the page itself
// when an answer holds a route of no length.
constexpr int kTooClose = 0x3018001, kTooCloseWalk = 0x3118001, kTooEarly = 0x3018604, kTooLongWalk = 0x3118101;

const std::string kSearchFailedQuestion = "検索に失敗しました。\n検索点クリアしてもよろしいですか？"_sj;
const std::string kSearchFailedLine = "検索に失敗しました"_sj;
const std::string kTooCloseDetail = "検索ポイントが近いのでもう一度指定しなおしてください。"_sj;
const std::string kNoPosition = "選択されたデータには、経緯度情報がありません。"_sj;

// Replaces the first %s and leaves the rest of the format alone. The argument goes in as plain
// text, so a percent sign in it has no effect.
std::string PrintfOne(const std::string& format, const std::string& arg) {
  std::string out;
  const std::size_t at = format.find("%s");
  if (at == std::string::npos) return format;
  out = format.substr(0, at) + arg + format.substr(at + 2);
  return out;
}

}  // namespace

CRouteSearchPage::CRouteSearchPage(HWND parent, CSettingInfo& settings, const CMapServiceTable& services,
                                   CRouteHost& host)
    : CFoldingPane(kRouteSearchTemplate, parent), settings_(settings), services_(services), host_(host), car_(services), walk_(services) {
  // The flag word and the two speeds come from the registry values that SaveConditions writes when
  // the window is destroyed.
  const auto& values = settings_.Registry().Values();
  conditions_.Init(static_cast<std::uint32_t>(values.searchRouteFlag), values.searchRouteSpeed,
                   values.searchPRouteSpeed, settings_.AppIni().Values().pedestrianFlag);
}

// Destroyed here, while the object is still a CRouteSearchPage, so that WM_DESTROY reaches this
// class's WindowProc and the conditions are saved. In a base class destructor the virtual call
// would no longer arrive there.
CRouteSearchPage::~CRouteSearchPage() {
  if (Handle() != 0) Destroy();
}

// ---------------------------------------------------------------- points

std::vector<tagSROUTEPOINT> CRouteSearchPage::RoutePoints() {
  // The map owns the points; this list is a fresh copy in the order of entry, with the start first
  // and the goal last.
  CRouteMap& map = host_.Map();
  std::vector<tagSROUTEPOINT> points;
  const long n = map.GetRubberPointNum();
  for (long i = 0; i < n; ++i) {
    CRouteMap::L lon = 0, lat = 0;
    map.GetRubberPoint(i, &lon, &lat);
    points.push_back({static_cast<std::int32_t>(lon), static_cast<std::int32_t>(lat)});
  }
  return points;
}

int CRouteSearchPage::PointCount() { return static_cast<int>(host_.Map().GetRubberPointNum()); }

// Says whether a point may be added, but does not add it. The answer is false with a route on
// display, for a repeat of the last point, outside point entry and when the list is full. For the
// first point it also opens the entry: pointEntry_ is set, running requests are stopped and a new
// line is begun. With goalOnly it is true just when one place is left.
bool CRouteSearchPage::PrepareAddPoint(long lon, long lat, bool goalOnly) {
  if (routePresent_) return false;
  CRouteMap& map = host_.Map();
  const long n = map.GetRubberPointNum();
  if (n > 0) {
    CRouteMap::L lastLon = 0, lastLat = 0;
    map.GetRubberPoint(n - 1, &lastLon, &lastLat);
    if (lastLon == lon && lastLat == lat) return false;
  }
  if (n < 1) {
    pointEntry_ = true;
    if (AnyClientBusy()) {
      cancel_ = true;
      StopClients();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    map.EndRubber(0, -1);
    map.BeginRubber(1, 1, kYellow);
  }
  if (!pointEntry_) return false;
  // A search sends at most kMaxRoutePoints points, the last of them as the
  // goal: entry stops there so that the goal entered is the goal sent.
  if (goalOnly) return n == route_flags::kMaxRoutePoints - 1;
  return n < route_flags::kMaxRoutePoints;
}

// Outside point entry the points belong to a route or to a running search and are left alone. If
// the conditions pane has updated its list, the call of UpdateControls here is not needed.
void CRouteSearchPage::CancelLastPoint() {
  if (!pointEntry_) return;
  host_.Map().CancelRubberPoint();
  // The conditions pane's list follows (and refreshes the controls).
  if (conditionPage_ != nullptr && conditionPage_->UpdatePointList(true)) return;
  UpdateControls();
}

// Puts the points on the map and leaves the line open for editing; SearchThroughPoints ends the
// line and goes on to search.
void CRouteSearchPage::SetRoutePoints(const std::vector<tagSROUTEPOINT>& points) {
  ClearRoute(true);
  CRouteMap& map = host_.Map();
  map.SetCursorMode(kRoutePointCursor);
  map.BeginRubber(1, 3, kYellow);
  for (const tagSROUTEPOINT& p : points) {
    // Called for what it does at the first point, which is to set pointEntry_. Offline it is
    // skipped, and pointEntry_ stays as ClearRoute left it.
    if (host_.OnlineFlag() == 1) PrepareAddPoint(p.lon, p.lat, false);
    map.AddRubberPoint(p.lon, p.lat);
  }
  FitMapToPoints();
}

void CRouteSearchPage::FitMapToPoints() {
  CRouteMap& map = host_.Map();
  CRouteMap::L rect[4] = {};
  if (map.GetRouteRect(rect) != 0) {
    const CRouteMap::L mode = map.GetExecMode();
    map.SetExecMode(mode | 0x400);
    map.UpdateMap2(rect[0], rect[1], rect[2], rect[3]);
    map.SetExecMode(mode);
  }
}

// Returns -1 for an empty list and 0 otherwise, so 0 does not mean that a search was started.
// Offline the points and conditions are shown without a search.
int CRouteSearchPage::SearchThroughPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags) {
  if (points.empty()) return -1;
  ClearRoute(false);
  CRouteMap& map = host_.Map();
  const bool online = host_.OnlineFlag() == 1;
  map.BeginRubber(1, 3, kYellow);
  for (const tagSROUTEPOINT& p : points) {
    if (online) PrepareAddPoint(p.lon, p.lat, false);
    map.AddRubberPoint(p.lon, p.lat);
  }
  if (online) PrepareAddPoint(points.back().lon, points.back().lat, true);
  map.EndRubber(1, -1);
  map.SetCursorMode(0);
  FitMapToPoints();
  // The mode is switched before the flags are applied, and both come before the search, which
  // reads its conditions from conditions_.
  SwitchModeByProgram((flags & route_flags::kModeCar) != 0 ? route_flags::Mode::Car : route_flags::Mode::Walk);
  conditions_.SetConditionFlags(flags, false);
  if (onConditionsChanged) onConditionsChanged();
  if (onPointsChanged) onPointsChanged();
  if (!online) {
    UpdateControls();
    return 0;
  }
  if (conditions_.mode == CRouteConditions::Mode::Car) {
    SearchRoute();
  } else {
    SearchPRoute();
  }
  return 0;
}

void CRouteSearchPage::DeleteResultFiles() {
  car_.DeleteResultFile();
  walk_.DeleteResultFile();
}

// Ends the line on the map but leaves pointEntry_ as it is. ClearRoute stops at this while the
// print panel is open.
void CRouteSearchPage::EndPointEntry() {
  host_.Map().EndRubber(1, -1);
  host_.Map().SetFocus();
}

// The goal chosen in a guidance list: nothing to simulate from there.
void CRouteSearchPage::OnGuideSelection() {
  // The last item is the goal: with 5 items, index 4 disables the simulation buttons, while 0 to 3
  // or a negative index goes through UpdateControls.
  const int selected = SelectedGuideIndex();
  if (selected >= 0 && selected == static_cast<int>(guideItems_.size()) - 1) {
    if (simPage_ != nullptr) simPage_->EnableButtons(false);
  } else {
    UpdateControls();
  }
}

bool CRouteSearchPage::IsSimulating() const {
  return simPage_ != nullptr && simPage_->Handle() != 0 && simPage_->IsRunning();
}

// No guide point shown, the pop-up hidden.
void CRouteSearchPage::HideGuidePopup() {
  if (popup_ == nullptr || popup_->Handle() == 0) return;
  popup_->ShowGuidePoint(0, 0);
  if (popup_->IsWindowVisible()) popup_->ShowWindow(false);
}

// ---------------------------------------------------------------- search

bool CRouteSearchPage::AnyClientBusy() { return carBusy_ || walkBusy_; }

// The busy flags must go down together with the requests: WindowProc drops an answer whose flag is
// clear, so one that was already posted is not taken for a later result.
void CRouteSearchPage::StopClients() {
  car_.StopRequest(false);
  walk_.StopRequest(false);
  carBusy_ = walkBusy_ = false;
}

// One command with two meanings: during a search it interrupts, otherwise it starts one with the
// points on the map.
void CRouteSearchPage::DecideOrCancel() {
  CRouteMap& map = host_.Map();
  if (searching_) {
    if (AnyClientBusy()) StopClients();
    // Set before the handler is called directly. The handler looks at cancel_ before the code, so
    // the -1 is not reported as a failure.
    cancel_ = true;
    if (conditions_.mode == route_flags::Mode::Car)
      OnGetRouteInfo(static_cast<WPARAM>(-1), 0);
    else
      OnGetPRouteInfo(static_cast<WPARAM>(-1), 0);
  } else {
    // StartSearch refuses without this, and after an earlier search it is false.
    pointEntry_ = true;
    map.EndRubber(1, -1);
    map.ClearRouteFile();
    map.UpdateMap(-1, -1, -1.0, -1.0);
    if (conditions_.mode == route_flags::Mode::Car)
      SearchRoute();
    else
      SearchPRoute();
  }
  HideGuidePopup();
  map.SetFocus();
}

bool CRouteSearchPage::SearchRoute() { return StartSearch(true); }
bool CRouteSearchPage::SearchPRoute() { return StartSearch(false); }

// False means that the search was stopped before a request was tried. True also covers a request
// that the client refused, so a caller who must know whether an answer will come has to look at
// searching_ too.
bool CRouteSearchPage::StartSearch(bool car) {
  // A search refused for want of point entry (a double click on the route
  // on display) leaves that route's conditions for its export.
  if (!pointEntry_) return false;
  // Emptied first and filled after the client accepts, so that GetSearchedConditions does not
  // return the conditions of an earlier search.
  lastRequest_ = tagSROUTECOND{};
  CRouteMap& map = host_.Map();
  map.ClearRouteFile();
  if (host_.OnlineFlag() != 1) {
    host_.ShowMessageBox("ルート検索を行いたい場合には、オンラインモードにして下さい。"_sj, MB_OK);
    ClearRoute(true);
    return false;
  }
  if (host_.CheckSessionCode().starts_with("0301")) {
    host_.ShowMessageBox("二重ログインかサーバエラーにより、アプリケーションを終了します。"_sj, MB_OK);
    host_.EndByDoubleLogin();
    return false;
  }
  const std::vector<tagSROUTEPOINT> points = RoutePoints();
  if (points.size() < 2) {
    ClearRoute(true);
    host_.ShowMessageBox("検索地点を２点以上設定してください。"_sj, MB_OK);
    return false;
  }
  tagSROUTEREQINFO info;
  info.host = services_.GetServiceHost(1);
  info.cacheFolder = map.GetCacheDir();
  info.cid = settings_.GetMapCID();
  info.sid = settings_.GetMapSID();
  info.aid = settings_.GetAID();
  info.byteOrder = 'L';
  info.secure = settings_.UseSecureRequests();
  tagSROUTECOND cond{};
  if (car) {
    // Besides the conditions this sets how many shifted searches follow and which variant is asked
    // for first; a walking search sets both to 0.
    cond = conditions_.CarConditions(points, &extraRequests_, &variant_);
    car_.SetRequestInfo(info);
    car_.SetReportWindows(host_.MainWindow(), host_.MapViewWindow(), Handle());
  } else {
    cond = conditions_.WalkConditions(points);
    extraRequests_ = 0;
    variant_ = 0;
    walk_.SetRequestInfo(info);
    walk_.SetReportWindows(host_.MainWindow(), host_.MapViewWindow(), Handle());
  }
  // Comes after the points are read and before the request, so the page is already busy when the
  // client starts. A refusal has to undo this below.
  EnterBusy(car);
  const bool accepted = car ? car_.SearchRoute(cond) : walk_.SearchRoute(cond);
  if (accepted) {
    lastRequest_ = cond;
    (car ? carBusy_ : walkBusy_) = true;
  } else {
    // The timer stops before the question is asked; the message box handles messages, and a tick
    // would write the searching line again behind it.
    if (busyTimer_ != 0) KillTimer(kBusyTimer);
    busyTimer_ = 0;
    if (host_.ShowMessageBox(kSearchFailedQuestion, MB_YESNO | MB_ICONQUESTION) == IDNO) {
      host_.SetStatusLine(kSearchFailedLine);
      searching_ = false;
      UpdateControls();
    } else {
      searching_ = false;
      ClearRoute(true);
    }
  }
  if (car && conditions_.traffic && conditions_.predicted) conditions_.RefreshRange(nullptr, nullptr);
  return true;
}

// Closes point entry, which also blocks a second search, and empties the lists of the old route.
// If the timer cannot be set, the search runs without the moving dots.
void CRouteSearchPage::EnterBusy(bool /*car*/) {
  if (Handle() != 0 && SetTimer(kBusyTimer, 500)) busyTimer_ = kBusyTimer;
  dots_ = 0;
  host_.ShowSearching();
  searching_ = true;
  pointEntry_ = false;
  routePresent_ = false;
  UpdateControls();
  if (tollList_.Handle() != 0) tollList_.ResetContent();
  tollLines_.clear();
  ClearGuideItems();
  host_.Map().SetCursorMode(0);
}

// Can be called again without harm to the status line: the line is cleared just when a search was
// running, so a text that a handler has written since then stays.
void CRouteSearchPage::EndBusy() {
  if (busyTimer_ != 0) KillTimer(kBusyTimer);
  busyTimer_ = 0;
  const bool wasSearching = searching_;
  searching_ = false;
  // The palette stops saying that it searches (its busy line, "検索中止")
  // before any message of the answer is shown.
  if (wasSearching) {
    host_.SetStatusLine("");
    UpdateControls();
  }
}

// Works out the route's time as minutes since midnight: now for a plain search, the chosen time
// for variant 1 with prediction, and the chosen time less or plus the span for variants 2 and 3.
void CRouteSearchPage::SetRouteMinutes(int variant) {
  const plat::LocalTime now = plat::GetLocalTime();
  const plat::LocalTime chosen = LocalTimeFromSerial(conditions_.chosen);
  const int span = route_flags::TimeSpanMinutes(conditions_.spanChoice);
  int minutes = now.hour * 60 + now.minute;
  const int chosenMinutes = chosen.hour * 60 + chosen.minute;
  if (variant == 1 && conditions_.predicted) minutes = chosenMinutes;
  // The remainder of a negative number is negative in C++, hence the added day. A chosen time of
  // 00:10 with a span of 30 gives -20, then 1420, which is 23:40.
  if (variant == 2) minutes = ((chosenMinutes - span) % 1440 + 1440) % 1440;
  if (variant == 3) minutes = (chosenMinutes + span) % 1440;
  minutes_ = minutes;
}

// Handles the answers of the base route (variant 0 or 1) and of the shifted ones (2 and 3). A
// failed base route ends the whole search, while a failed shifted one leaves the base route on
// display. ResetRoute, DecideOrCancel and the walking handler also call it directly.
void CRouteSearchPage::OnGetRouteInfo(WPARAM wParam, LPARAM) {
  const int code = static_cast<int>(static_cast<std::intptr_t>(wParam));
  carBusy_ = false;
  if (Handle() == 0) {
    lastRequest_ = tagSROUTECOND{};
    pending_ = tagSSAVEDROUTE{};
    return;
  }
  // While shifted requests are still due the page stays busy between the answers.
  if (extraRequests_ == 0 || cancel_) EndBusy();
  const bool base = variant_ == 0 || variant_ == 1;
  // A shifted answer must not touch this, as it tells whether the base route was shown.
  if (base) routePresent_ = false;
  CRouteMap& map = host_.Map();
  if (cancel_) {
    extraRequests_ = 0;
    pending_ = tagSSAVEDROUTE{};
    // Back to point editing (its hints), then the line that says so.
    ReEdit();
    host_.SetStatusLine("中断されました"_sj);
  } else if (code == 0) {
    // A saved route searched again gets the new result as its file.
    const std::string copy = StorePendingResult(car_.GetResultPath());
    const std::string file = copy.empty() ? car_.GetResultPath() : copy;
    // Must come before SetRouteFileName, which is given minutes_.
    SetRouteMinutes(variant_);
    const route_flags::RouteColours c = route_flags::CarRouteColours(settings_.Contents());
    map.SetRouteColor(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13]);
    map.ActiveRoute(0);
    map.SetRouteFileName(file, 1, variant_, minutes_, conditions_.basisChoice);
    CRouteMap::L cost = 0, length = 0;
    map.GetRouteInfo(0, &cost, &length, nullptr);
    if (length == 0) {
      // Runs the handler again with a failure code. That inner call does the closing work or sends
      // the next request, so this one returns at once.
      OnGetRouteInfo(static_cast<WPARAM>(kTooClose), 0);
      // A shifted route that failed leaves the base route's conditions.
      if (base) lastRequest_ = tagSROUTECOND{};
      return;
    }
    if (base) routePresent_ = true;
    // pending_ is read here for the last time before the next line empties it. Without a stored
    // copy current_ is empty, and GetShownConditions falls back to lastRequest_.
    current_ = copy.empty() ? tagSROUTECOND{} : pending_.cond;
    pending_ = tagSSAVEDROUTE{};
    if (NextTimeVariant()) return;
    if (routePresent_) ShowResults();
  } else if (base) {
    extraRequests_ = 0;
    pending_ = tagSSAVEDROUTE{};
    FailedAnswer(code, true);
  } else {
    // A shifted route's failure is silent: the next one, or the results.
    if (NextTimeVariant()) return;
    if (routePresent_) ShowResults();
  }
  // Has work to do when the call at the top was passed over because shifted requests were due;
  // otherwise the search has already ended.
  EndBusy();
  UpdateControls();
  cancel_ = false;
  RequestTrafficAfterSearch();
  map.SetFocus();
}

// Counts down and uses the new count as the choice: from 2 it asks for 1, the earlier time, and
// after that answer for 0, the later time. True tells the handler to return without closing the
// search.
bool CRouteSearchPage::NextTimeVariant() {
  if (extraRequests_ <= 0) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  --extraRequests_;
  SearchTimeVariant(extraRequests_);
  return true;
}

// Repeats the accepted request with another time. lastRequest_ is copied and not changed, so it
// still describes the base route.
bool CRouteSearchPage::SearchTimeVariant(int which) {
  if (which != 0 && which != 1) return false;
  tagSROUTECOND cond = lastRequest_;
  // The span is in minutes and the chosen time in seconds: a span of 30 becomes 1800, and a choice
  // of 10:00 gives 09:30 for 1 and 10:30 for 0. The shift is made on the full date, so it can pass
  // midnight.
  const std::int64_t span = static_cast<std::int64_t>(route_flags::TimeSpanMinutes(conditions_.spanChoice)) * 60;
  const std::int64_t shifted = which == 1 ? conditions_.chosen - span : conditions_.chosen + span;
  const int variant = which == 1 ? 2 : 3;
  const plat::LocalTime t = LocalTimeFromSerial(shifted);
  std::snprintf(cond.tma, sizeof cond.tma, "%04d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute);
  cond.odt = kRouteOptionShifted;
  cond.variant = variant;
  variant_ = variant;
  car_.SetReportWindows(host_.MainWindow(), host_.MapViewWindow(), Handle());
  if (car_.SearchRoute(cond)) {
    carBusy_ = true;
    return true;
  }
  // No answer will follow a refused request, so the chain and the busy state are ended here.
  extraRequests_ = 0;
  EndBusy();
  if (host_.ShowMessageBox("前後時間での検索に失敗しました。\n検索点クリアしてもよろしいですか？"_sj,
                           MB_YESNO | MB_ICONQUESTION) == IDNO) {
    host_.SetStatusLine(kSearchFailedLine);
    UpdateControls();
  } else {
    ClearRoute(true);
  }
  return false;
}

void CRouteSearchPage::RequestTrafficAfterSearch() {
  // Traffic is asked for when a car route is on display and the traffic choice is on.
  if (!routePresent_ || !conditions_.traffic || conditions_.mode != route_flags::Mode::Car) return;
  if (conditions_.predicted)
    host_.RequestTrafficInfo(1, LocalTimeFromSerial(conditions_.chosen));
  else
    host_.RequestTrafficInfo(0, plat::GetLocalTime());
}

void CRouteSearchPage::OnGetPRouteInfo(WPARAM wParam, LPARAM length) {
  const int code = static_cast<int>(static_cast<std::intptr_t>(wParam));
  walkBusy_ = false;
  if (Handle() == 0) {
    lastRequest_ = tagSROUTECOND{};
    pending_ = tagSSAVEDROUTE{};
    return;
  }
  EndBusy();
  routePresent_ = false;
  CRouteMap& map = host_.Map();
  const int limit = settings_.Contents().searchProuteLimit;
  // The answer ends any pending rewrite of a saved route's file.
  const tagSSAVEDROUTE pending = pending_;
  // Taken out of the member first, so that a cancelled or failed answer leaves nothing waiting.
  // The branch for a good answer puts it back, because StorePendingResult reads the member.
  pending_ = tagSSAVEDROUTE{};
  if (cancel_) {
    ReEdit();
    host_.SetStatusLine("中断されました"_sj);
  } else if (code == 0 && length < static_cast<LPARAM>(limit) * 1000) {
    pending_ = pending;
    const std::string copy = StorePendingResult(walk_.GetResultPath());
    const std::string file = copy.empty() ? walk_.GetResultPath() : copy;
    SetRouteMinutes(0);
    const route_flags::RouteColours c = route_flags::WalkRouteColours(settings_.Contents());
    map.SetRouteColor(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13]);
    map.ActiveRoute(0);
    map.SetRouteFileName(file, 2, 0, minutes_, conditions_.basisChoice);
    CRouteMap::L cost = 0, routeLength = 0;
    map.GetRouteInfo(0, &cost, &routeLength, nullptr);
    if (routeLength == 0) {
      // Points too close together: the car answer's handling of that code.
      variant_ = 0;
      // With variant_ at 0 the car handler treats this as a failed base route. It also asks the
      // question and ends the search, so nothing more than the conditions is left to clear here.
      OnGetRouteInfo(static_cast<WPARAM>(kTooClose), 0);
      lastRequest_ = tagSROUTECOND{};
      return;
    }
    routePresent_ = true;
    current_ = copy.empty() ? tagSROUTECOND{} : pending_.cond;
    pending_ = tagSSAVEDROUTE{};
    ShowResults();
  } else if (code == kTooLongWalk || code == 0) {
    // A code of 0 comes here when the length reached the limit. The limit is in kilometres and the
    // length in metres: with a limit of 10, 9999 is accepted and 10000 is not.
    char text[256];
    std::snprintf(text, sizeof text,
                  "%dkm以上の歩行者ルートはご利用いただけません。\nお手数をおかけしますが再度ルートを設定してください。"_sj,
                  limit);
    host_.ShowMessageBox(text, MB_OK);
    ReEdit();
    lastRequest_ = tagSROUTECOND{};
  } else {
    FailedAnswer(code, false);
  }
  UpdateControls();
  cancel_ = false;
  map.SetFocus();
}

// Asks whether to clear the points. The answer No keeps them and goes back to editing; the other
// answer clears the route. A code without a text of its own leaves the detail empty, and the
// question still reads as a whole.
void CRouteSearchPage::FailedAnswer(int code, bool car) {
  std::string detail;
  if (code == kTooClose || code == kTooCloseWalk)
    detail = kTooCloseDetail;
  else if (car && code == kTooEarly)
    detail = "\r\n取得する日時は現在時刻より30分以降を指定してください。"_sj;
  else if (car && code == kRouteNetFailure)
    detail = "サーバへのアクセスに失敗しました。"_sj;
  const std::string text = PrintfOne("検索に失敗しました。%s\n探索点をクリアしてもよろしいですか？"_sj, detail);
  if (host_.ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDNO) {
    ReEdit();
    host_.SetStatusLine("検索に失敗しました。"_sj);
  } else {
    ClearRoute(true);
    if (car && code == kTooEarly) conditions_.GetChosenTime(nullptr, true);
  }
  // ReEdit does not empty this, so it is done here for both answers.
  lastRequest_ = tagSROUTECOND{};
}

// A start coordinate of 0 stands for no search, the state that an emptied lastRequest_ has.
bool CRouteSearchPage::GetSearchedConditions(tagSROUTECOND* out) const {
  if (out == nullptr || lastRequest_.stx == 0 || lastRequest_.sty == 0) return false;
  *out = lastRequest_;
  return true;
}

// The conditions of a saved route come first, and those of the last search are the fallback.
bool CRouteSearchPage::GetShownConditions(tagSROUTECOND* out) const {
  if (out == nullptr) return false;
  // A saved route has its own points (an imported route's mark has no goal).
  if (current_.stx != 0 && current_.sty != 0 && current_.edx != 0 && current_.edy != 0) {
    *out = current_;
    return true;
  }
  return GetSearchedConditions(out);
}

// ---------------------------------------------------------------- editing and clearing

void CRouteSearchPage::ReEdit() {
  // Takes the route off the map and opens point entry again. Unlike ResetRoute it leaves
  // routeName, current_ and lastRequest_ alone, so callers that want them gone must empty them.
  CRouteMap& map = host_.Map();
  map.EndRubber(1, -1);
  map.ClearRouteFile();
  map.UpdateMap(-1, -1, -1.0, -1.0);
  map.BeginRubber(-1, 1, kYellow);
  ClearLists();
  routePresent_ = false;
  // Points are entered again: the point list's buttons follow at once.
  pointEntry_ = true;
  UpdateControls();
  host_.ShowHints();
  map.SetCursorMode(kRoutePointCursor);
  // The guide pop-up shows nothing of a route being edited.
  if (popup_ != nullptr && popup_->Handle() != 0) popup_->ClosePopup();
  map.SetFocus();
}

// With the print panel open the route and its state stay, so a caller cannot count on an empty
// page afterwards.
void CRouteSearchPage::ClearRoute(bool refreshSummary) {
  if (host_.IsPrintPanelOpen()) {
    EndPointEntry();
    return;
  }
  ResetRoute();
  if (refreshSummary) host_.ShowHints();
}

void CRouteSearchPage::ResetRoute() {
  if (AnyClientBusy()) {
    cancel_ = true;
    StopClients();
    // The stopped clients send no usable answer, so both handlers are run by hand to close the
    // search. The first one sets cancel_ back to false at its end, which is why it is set again
    // before the second.
    OnGetRouteInfo(0, 0);
    cancel_ = true;
    OnGetPRouteInfo(0, 0);
  }
  // A simulation never outlives its route.
  if (IsSimulating()) simPage_->StopSimulation();
  routePresent_ = false;
  current_ = tagSROUTECOND{};
  lastRequest_ = tagSROUTECOND{};  // the route of that search is gone
  CRouteMap& map = host_.Map();
  map.EndRubber(0, -1);
  map.EndRubber(1, -1);
  map.ClearRouteFile();
  ClearLists();
  UpdateControls();
  // Comes after the handlers above, because their ReEdit opens point entry.
  pointEntry_ = false;
  HideGuidePopup();
  if (host_.OnlineFlag() == 1) map.SetCursorMode(kRoutePointCursor);
  conditions_.GetChosenTime(nullptr, true);
  // The conditions pane lists no point that is gone.
  if (conditionPage_ != nullptr) {
    conditionPage_->ShowChosenTime();
    conditionPage_->FreePointItems();
  }
  map.SetFocus();
  map.UpdateMap(-1, -1, -1.0, -1.0);
  routeName.clear();
}

void CRouteSearchPage::UpdateControls() {
  // Without a window the onUpdateControls callback is not run either.
  if (Handle() == 0) return;
  if (onUpdateControls) onUpdateControls();
  // While a simulation runs the guidance and the printing wait for it.
  const bool sim = IsSimulating();
  const bool car = conditions_.mode == route_flags::Mode::Car;
  guideList_.Enable(car && routePresent_ && !sim);
  reportList_.Enable(!car && routePresent_ && !sim);
  host_.EnablePrintButton(routePresent_ && !sim);
}

bool CRouteSearchPage::SaveConditions() {
  const std::uint32_t flags = conditions_.PackFlag(intersectionView, guidanceView);
  return settings_.Registry().SaveSearchRoute(static_cast<int>(flags), conditions_.carSpeed, conditions_.walkSpeed);
}

// ---------------------------------------------------------------- window

LRESULT CRouteSearchPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The window goes with the pane or with the main window: the settings
  // are written first.
  if (msg == WM_DESTROY) SaveConditions();
  // An answer posted before a reset ended its search belongs to no search
  // of the page any more.
  if (msg == VornNetForPC_GetRouteInfo) {
    if (carBusy_) OnGetRouteInfo(wParam, lParam);
    return 0;
  }
  if (msg == VornNetForPC_GetPRouteInfo) {
    if (walkBusy_) OnGetPRouteInfo(wParam, lParam);
    return 0;
  }
  if (msg == WM_TIMER && wParam == kBusyTimer) {
    // A tick that was still queued when the search ended is taken here and writes nothing.
    if (busyTimer_ != 0 && searching_) {
      ++dots_;
      // The dots go from none to three and start over: counts 1, 2, 3 and 4 show one, two, three
      // and no dots.
      host_.SetStatusLine("検索中"_sj + std::string(static_cast<std::size_t>(dots_ % 4), '.'));
    }
    return 0;
  }
  if (msg == WM_COMMAND) {
    const int id = LoWord(wParam), code = HiWord(wParam);
    if (id == route_ids::kFold && code == BN_CLICKED) {
      ToggleFold(0);
      return 0;
    }
    if (code == LBN_DBLCLK && id == route_ids::kGuideList) {
      ShowGuideItem(guideList_.GetCurSel());
      return 0;
    }
    if (code == LBN_SELCHANGE && id == route_ids::kGuideList) {
      OnGuideSelection();
      return 0;
    }
  }
  if (msg == WM_NOTIFY && static_cast<int>(wParam) == route_ids::kReportList) {
    const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
    if (code == NM_DBLCLK && !guideItems_.empty()) ShowGuideItem(reportList_.GetSelectionMark());
    if (code == LVN_ITEMCHANGED) OnGuideSelection();
    // Other notifications of the list go on to the base class.
    if (code == NM_DBLCLK || code == LVN_ITEMCHANGED) return 0;
  }
  return CFoldingPane::WindowProc(msg, wParam, lParam);
}

bool CRouteSearchPage::PreTranslateMessage(plat::ctl::MSG& msg) {
  if (msg.message == WM_KEYDOWN) {
    if (msg.wParam == VK_BACK) {
      // Taken here: passed on, the main frame's Back would remove a second point.
      CancelLastPoint();
      return true;
    }
    if (msg.wParam == VK_RETURN) return true;
    if (msg.wParam == VK_ESCAPE) {
      // Escape clears the route here and is not passed on.
      ClearRoute(true);
      return true;
    }
  }
  return CFoldingPane::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- creation and folding

bool CRouteSearchPage::Create(const RECT& rect) {
  RegisterRouteTemplates();
  using namespace route_ids;
  // The controls are bound before the window is created, since OnInitDialog already uses the
  // lists.
  BindControl(kFold, &fold_);
  BindControl(kSearchCaption, &caption_);
  BindControl(kGuideLabel, &guideLabel_);
  BindControl(kGuideList, &guideList_);
  BindControl(kTollLabel, &tollLabel_);
  BindControl(kTollList, &tollList_);
  BindControl(kWalkNote, &note_);
  if (!CFoldingPane::Create()) return false;
  const RECT r = GetWindowRect();
  // Just the top left corner of rect is used; the size stays that of the created window. At (10,
  // 20) a window of 200 by 300 ends at (210, 320).
  Move(RECT{rect.left, rect.top, rect.left + (r.right - r.left), rect.top + (r.bottom - r.top)});
  return true;
}

bool CRouteSearchPage::OnInitDialog() {
  CFoldingPane::OnInitDialog();
  const auto& values = settings_.Registry().Values();
  CRouteMap& map = host_.Map();
  CRouteMap::L mode = map.GetExecMode();
  const auto flag = static_cast<std::uint32_t>(values.searchRouteFlag);
  // Copies two saved view choices into the map's mode and leaves its other bits as they are.
  mode = (flag & route_flags::kIntersectionView) != 0 ? mode | route_flags::kExecIntersection
                                                       : mode & ~route_flags::kExecIntersection;
  mode = (flag & route_flags::kGuidanceView) != 0 ? mode | route_flags::kExecGuidance
                                                 : mode & ~route_flags::kExecGuidance;
  map.SetExecMode(mode);
  tollList_.ResetContent();
  guideList_.ResetItems();
  // The walking report list takes the place of both car lists.
  const RECT guide = guideList_.GetWindowRect();
  const RECT toll = tollList_.GetWindowRect();
  // The area runs from the top left of the guide list to the bottom right of the toll list, turned
  // into client coordinates because the new list is a child of this window.
  const POINT topLeft = ScreenToClient(POINT{guide.left, guide.top});
  const POINT bottomRight = ScreenToClient(POINT{toll.right, toll.bottom});
  reportList_.Create(WS_BORDER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED,
                     RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, Handle(), route_ids::kReportList);
  reportList_.SetImageList(reportList_.RowHeightImages(), LVSIL_SMALL);
  const int w = (bottomRight.x - topLeft.x) - plat::ctl::GetSystemMetrics(SM_CXVSCROLL);
  // The first column gets two fifths and the last one takes the remainder less 5 pixels. A width
  // of 203 gives 80, 40, 40 and 38, together 198, which stays inside the list.
  const int e = w / 5;
  reportList_.InsertColumn(0, "地点名称"_sj, LVCFMT_LEFT, 2 * e);
  reportList_.InsertColumn(1, "通路"_sj, LVCFMT_LEFT, e);
  reportList_.InsertColumn(2, "構造"_sj, LVCFMT_LEFT, e);
  reportList_.InsertColumn(3, "屋根"_sj, LVCFMT_LEFT, w % 5 + e - 5);
  reportList_.DeleteAllItems();
  // Walking is chosen when pedestrianFlag is not 0, the walking bit is set and the car bit is not;
  // any other combination starts with the car list.
  const bool car = settings_.AppIni().Values().pedestrianFlag == 0 || (flag & route_flags::kModeCar) != 0 ||
                   (flag & route_flags::kModeWalk) == 0;
  SetListMode(car ? 1 : 2);
  MeasureAndFold(fold_, caption_);  // the page starts folded
  return true;
}

// A value of 0 toggles the page, 1 folds it if the room is short, and other values fold it in any
// case.
void CRouteSearchPage::ToggleFold(int how) {
  if (Handle() == 0) return;
  const int mapBottom = plat::ctl::GetWindowRect(host_.Map().GetSafeHwnd()).bottom;
  const int simHeight = simPage_ != nullptr ? simPage_->ClientHeight() : 0;
  // A positive value is the height that is missing. With an unfolded bottom of 700, a simulation
  // pane of 150, a margin of 10 and the map ending at 800, it is 60.
  const int overflow = UnfoldedBottom() + simHeight + kRoomMargin - mapBottom;
  const bool room = overflow <= 0;
  if (how == 1 && room) return;
  if (!IsFolded() || how != 0) {
    SetFolded(true);
    return;
  }
  // Unfolding first tries to gain the missing height from the other two panes; if that fails the
  // page stays folded.
  if (!room && !FoldForRoom(overflow, {simPage_, conditionPage_})) return;
  SetFolded(false);
}
