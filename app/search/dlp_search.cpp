/*
 * Takes a phone number and password, then leads a timed exchange with the locator service.
 * StartSearch sends the locating request, OnReferencePos starts a wait when it is accepted, and
 * OnTimer counts that wait down to StartGetPos. OnGetPos then passes a position to PositionFound,
 * or lets NotLocatedYet start a shorter wait that leads to StartGetPos again. state_ decides which
 * answer is taken and timer_ which tick, so each step has to set both before it waits. What the
 * dialogs show is only collected in view_.
 */
#include "app/search/dlp_search.h"

#include <algorithm>

#include "app/common/setting_info.h"
#include "app/search/dlp_history.h"
#include "app/service/dlp_facility.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr int kLocatorTimeOut = 60;
constexpr int kWaitTicks = 90;   // 45 s after the service accepted
constexpr int kRetryTicks = 30;  // 15 s after "not located yet"
constexpr int kCloseTicks = 8;   // the close comes on the tick after this count (5 s)
constexpr int kRetries = 2;
constexpr int kNotLocated = 2001;
constexpr int kWrongId = 1005, kWrongPassword = 1006;
constexpr char kMapNoPhone[] = "99999999999";

const std::string& SearchingText() {
  static const std::string text = "　　　　検索中です"_sj;
  return text;
}

}  // namespace

// ---- entry form ----

void CDLPEntryForm::Fill() {
  CSettingInfo& settings = host_.Settings();
  view_.savePassword = settings.GetDLPPassSaveFlag() != 0;
  view_.phone = settings.GetDLPID();
  view_.password = settings.GetDLPPassword();
  view_.okEnabled = CanStart(view_.phone, view_.password);
}

void CDLPEntryForm::SetPhone(std::string_view text) {
  view_.phone = text;
  view_.okEnabled = CanStart(view_.phone, view_.password);
}

void CDLPEntryForm::SetPassword(std::string_view text) {
  view_.password = text;
  view_.okEnabled = CanStart(view_.phone, view_.password);
}

std::string CDLPEntryForm::PhoneDigits(std::string_view phone) {
  std::string digits;
  for (const char c : phone)
    if (c != '-') digits += c;
  return digits;
}

bool CDLPEntryForm::CanStart(std::string_view phone, std::string_view password) {
  if (password.empty()) return false;
  // Hyphens are removed only at the two lengths that can hold them: "090-1234-5678" has 13
  // characters and gives 11 digits. A text of 11 characters with a hyphen is left as it is and
  // fails the digit test.
  const std::string digits =
      phone.size() == 12 || phone.size() == 13 ? PhoneDigits(phone) : std::string(phone);
  return digits.size() == 11 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool CDLPEntryForm::Accept(std::string* phone, std::string* password) {
  if (!CanStart(view_.phone, view_.password)) return false;
  // CanStart has passed, so this is exactly 11 digits. Either output pointer may be null; the
  // login is saved all the same.
  const std::string digits = PhoneDigits(view_.phone);
  if (phone != nullptr) *phone = digits;
  if (password != nullptr) *password = view_.password;
  // The password is kept only when the user asked for it.
  host_.Settings().SaveDLPLoginInfo(digits, view_.savePassword ? view_.password : std::string(),
                                    view_.savePassword ? 1 : 0);
  return true;
}

// ---- search ----

void CDLPSearch::SetLayout(int flags) {
  view_.layout = flags;
  view_.shown = true;
}

void CDLPSearch::ReplaceTimer(UINT_PTR id) {
  // The old timer ends before the new id is stored, since EndTimer stops whatever timer_ names.
  // The tick count restarts, so each wait is measured from its own beginning.
  EndTimer();
  timer_ = id;
  ticks_ = 0;
  host_.StartTimer(id);
}

void CDLPSearch::EndTimer() {
  if (timer_ != 0) host_.StopTimer(timer_);
  timer_ = 0;
  ticks_ = 0;
}

void CDLPSearch::StartSearch(std::string_view phone, std::string_view password) {
  // When the map already draws this phone, its stored positions stay visible during the search.
  if (host_.MapPhone() != phone) {
    host_.SetMapPhone(kMapNoPhone);  // no phone drawn until this one is found
    host_.UpdateMap(0, 0, 0, 0);
  }
  phone_ = phone;
  password_ = password;
  retries_ = 0;
  view_.line1.clear();
  view_.line2.clear();
  view_.progress = SearchingText();
  view_.backEnabled = true;
  ReplaceTimer(kLocateTimer);
  CSettingInfo& settings = host_.Settings();
  // The state is set before the request goes out, so an answer could not find the search still
  // Idle and be ignored.
  state_ = State::Locating;
  // Retries do not reset this time: GetPos is told the whole wait since the locating request.
  referenceSent_ = host_.NowSeconds();
  if (host_.Locator().ReferencePos(settings.GetID().c_str(), settings.GetPassword().c_str(), phone_.c_str(),
                                   password_.c_str(), kLocatorTimeOut) == 0) {
    state_ = State::Idle;
    EndTimer();
    ShowSystemError();
    return;
  }
  SetLayout(kProgressRow);
}

void CDLPSearch::ShowSystemError() {
  view_.line1 = "システムエラー又は利用限度額オーバーです。"_sj;
  view_.line2 = "　　　現在この機能はご利用できません。"_sj;
  // There is no Back button here: after a system error the dialog can only be closed, while a
  // wrong ID or password leads back to the form.
  SetLayout(kResultRows | kCloseButton);
}

void CDLPSearch::OnReferencePos(int code) {
  if (state_ != State::Locating) return;  // late: Back, a close or a new search came first
  EndTimer();
  // Code 0 means only that the service has accepted the request; the position is fetched after the
  // wait.
  if (code == 0) {
    state_ = State::Waiting;
    ReplaceTimer(kWaitTimer);
    return;
  }
  state_ = State::Idle;
  if (code == kWrongId || code == kWrongPassword) {
    view_.progress = "　　　ID/PASSが違います。"_sj;
    SetLayout(kProgressRow | kBackButton);
    return;
  }
  ShowSystemError();
}

void CDLPSearch::StartGetPos() {
  SetLayout(kProgressRow);
  ReplaceTimer(kFetchTimer);
  CDLPFacility& locator = host_.Locator();
  // A request still running is stopped before the next one uses the same client.
  locator.StopRequest();
  CSettingInfo& settings = host_.Settings();
  // The value is about 45 at the first fetch and grows by some 15 with each retry, plus the time
  // the answers took. A negative difference is raised to 0.
  const long waited = static_cast<long>(std::max<std::int64_t>(0, host_.NowSeconds() - referenceSent_));
  state_ = State::Fetching;
  if (locator.GetPos(settings.GetID().c_str(), settings.GetPassword().c_str(), phone_.c_str(), password_.c_str(),
                     static_cast<int>(waited)) == 0) {
    state_ = State::Idle;
    EndTimer();
    ShowSystemError();
  }
}

void CDLPSearch::NotLocatedYet() {
  // With two retries a phone is asked for three times at most: after 45 seconds, then twice after
  // 15 more.
  if (retries_ < kRetries) {
    ++retries_;
    state_ = State::Retrying;
    ReplaceTimer(kRetryTimer);
    return;
  }
  retries_ = 0;
  state_ = State::Idle;
  view_.line1 = "　　　　電源が切れているか電波の"_sj;
  view_.line2 = "　　 　　 届かない場所にいます。"_sj;
  SetLayout(kResultRows | kBackButton);
}

void CDLPSearch::OnGetPos(int code) {
  if (state_ != State::Fetching) return;  // late: Back, a close or a new search came first
  EndTimer();
  CDLPFacility& locator = host_.Locator();
  tagSDLPPOSITION position{};
  // GetPosition reports success with 0, unlike GetPos and ReferencePos, where 0 means that the
  // request failed to start.
  if (code == 0 && locator.GetPositionCount() > 0 && locator.GetPosition(0, &position) == 0) {
    PositionFound(position);
    return;
  }
  // An answer without a position has not found the phone.
  if (code == kNotLocated || code == 0) {
    NotLocatedYet();
    return;
  }
  state_ = State::Idle;
  ShowSystemError();
}

void CDLPSearch::PositionFound(const tagSDLPPOSITION& position) {
  CDLPHistory& history = host_.PositionHistory();
  history.AddPosition(phone_.c_str(), position.lon, position.lat, position.time);
  const std::string user = host_.Settings().GetUniqueID();
  // A failed save is told to the user but does not end the search: the position is in the history
  // in memory and is still shown.
  if (!history.Save(user.c_str())) host_.TellHistoryNotSaved(history.FilePath(user.c_str()));
  // This replaces the placeholder number that StartSearch may have set, and comes before UpdateMap
  // so that the map draws the right phone.
  host_.SetMapPhone(phone_);
  if (const tagSDLPPOINT* newest = history.GetPosition(phone_.c_str(), 0))
    host_.UpdateMap(newest->lon, newest->lat, 0, 0);
  host_.RefreshPhoneList();
  state_ = State::Found;
  ReplaceTimer(kCloseTimer);
  view_.backEnabled = false;
  view_.line1 = "　　「位置取得が完了しました。"_sj;
  view_.line2 = AccuracyText(position.vValue);
  SetLayout(kResultRows);
}

// The limits are tested from the largest down, and each belongs to the upper text: 300 gives the
// first, 299.9 the second, 50 still the second, and 0 the third.
std::string CDLPSearch::AccuracyText(double metres) {
  if (metres >= 300) return "　 　　誤差範囲は 約300m以上 です。」"_sj;
  if (metres >= 50) return "　 　 誤差範囲は 約50m～300m です。」"_sj;
  if (metres >= 0) return "　 　　 誤差範囲は 約50m未満 です。」"_sj;
  return "           　誤差範囲は 不明 です。」"_sj;
}

void CDLPSearch::OnTimer(UINT_PTR id) {
  // A tick left over from a stopped timer is dropped here; after EndTimer timer_ is 0.
  if (id != timer_) return;
  // The range relies on the ids of the four search timers being consecutive, 2 to 5.
  if (id >= kLocateTimer && id <= kRetryTimer) {
    view_.progress += "・"_sj;
    // Up to three dots are added; the fourth puts the plain text back. The lengths are in bytes,
    // hence the size of the dot's own literal.
    if (view_.progress.size() > SearchingText().size() + 3 * "・"_sjv.size()) view_.progress = SearchingText();
  }
  if (id == kWaitTimer || id == kRetryTimer) {
    if (++ticks_ >= (id == kWaitTimer ? kWaitTicks : kRetryTicks)) StartGetPos();
  } else if (id == kCloseTimer) {
    // The old count is compared: ticks 1 to 9 see 0 to 8 and do nothing, the tenth sees 9 and
    // closes, 5 seconds after the start.
    if (ticks_++ > kCloseTicks) Close();
  }
}

void CDLPSearch::Back() {
  EndTimer();
  retries_ = 0;
  state_ = State::Idle;
  host_.Locator().StopRequest();  // its answer must not arrive in the entry form
  view_.line2.clear();
  view_.layout &= ~kBackButton;
  view_.shown = false;
}

void CDLPSearch::Close() {
  EndTimer();
  state_ = State::Idle;
  host_.Locator().StopRequest();
  view_.shown = false;
  host_.CloseDialogs();
}
