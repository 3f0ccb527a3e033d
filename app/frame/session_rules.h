// The rules of the login session, as pure functions: the refresh period of
// the session timer, the texts of the login dialog's states, and what each
// login result code means for the login dialog, the session refresh, the
// switch to online and the session check.
//
// Result codes are the authentication client's texts: "0" success, "-1"
// server not reached, "-2" proxy authentication required, "2" trouble on
// the server, anything else a wrong ID or password. Texts are CP932.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/sjis_literal.h"

namespace session_texts_detail {
using namespace plat::literals;
inline constexpr std::string_view kServerUnreachable = "サーバにアクセスできませんでした。"_sjv;
inline constexpr std::string_view kServerTrouble = "サーバにトラブルが発生しています。"_sjv;
inline constexpr std::string_view kStartingOffline = "オフラインモードで起動します。"_sjv;
inline constexpr std::string_view kWrongAccountRelogin = "ユーザ名またはパスワードが不正です。再ログインしてください。"_sjv;
inline constexpr std::string_view kDoubleLogin = "二重ログインかサーバエラーにより、アプリケーションを終了します。"_sjv;
}  // namespace session_texts_detail

inline constexpr std::string_view kServerUnreachableText = session_texts_detail::kServerUnreachable;
inline constexpr std::string_view kServerTroubleText = session_texts_detail::kServerTrouble;
inline constexpr std::string_view kStartingOfflineText = session_texts_detail::kStartingOffline;
inline constexpr std::string_view kWrongAccountReloginText = session_texts_detail::kWrongAccountRelogin;
inline constexpr std::string_view kDoubleLoginText = session_texts_detail::kDoubleLogin;

// The session timer of the main frame.
inline constexpr unsigned kSessionTimerId = 200;
// Period of the session timer for a session lifetime in seconds: lifetime
// + 60 s below 4200 s, else lifetime - 3600 s. A negative lifetime counts
// as 0; the period never passes the largest timer period.
std::uint32_t SessionRefreshPeriodMs(long long lifetimeSeconds);

// States of the login dialog.
inline constexpr int kLoginStateNormal = 1;
inline constexpr int kLoginStateWrongAccount = 2;
inline constexpr int kLoginStateAccessFailed = -2;

struct LoginDialogTextSet {
  std::string line1, line2, line3;  // controls 1297, 1298, 1299
  bool proxyButtonShown = false;
  std::string proxyButtonText;  // when shown
};
// The texts of a state; an unknown state leaves every line empty.
LoginDialogTextSet LoginDialogTexts(int state);

// What the login dialog does with the answer of its login.
enum class LoginDialogAction {
  ShowAccessFailed,  // no answer: shown again in state -2
  LoggedIn,          // "0": the session timer starts and the dialog ends with OK
  Cancel,            // "2": the dialog ends as cancelled
  ShowWrongAccount,  // any other code: shown again in state 2
};
LoginDialogAction LoginDialogActionFor(bool answered, std::string_view code);

// Why the program is offline, from the last result code (empty: nothing).
std::string LoginErrorText(std::string_view code, bool quiet);

// The answer of a session refresh.
enum class RefreshKind {
  Success,  // the timer restarts and the reconnect sequence runs
  Failure,  // offline, with the text when there is one
  Relogin,  // the text, then the login dialog in state 2
};
struct RefreshOutcome {
  RefreshKind kind;
  std::string text;
};
RefreshOutcome SessionRefreshOutcome(bool answered, std::string_view code);

// A failed synchronous login of the switch to online.
struct GoOnlineFailure {
  std::string text;      // shown first when not empty
  int dialogState = 0;   // the login dialog runs in this state; 0: it does not run
};
GoOnlineFailure GoOnlineLoginFailure(std::string_view code);

// The session check's answer.
enum class SessionCheckAction {
  Continue,    // TRUE
  GoOffline,   // 2: the net status becomes offline, TRUE
  ForceClose,  // 1, 3, 4, -1: double login or server error, FALSE
};
SessionCheckAction SessionCheckActionFor(int result);
