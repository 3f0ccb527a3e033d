// The login session's rules.
#include "app/frame/session_rules.h"

#include <algorithm>

using namespace plat::literals;

std::uint32_t SessionRefreshPeriodMs(long long lifetimeSeconds) {
  // The upper bound of 100 years is 3153600000 s, so the multiplication by 1000 below cannot
  // overflow 64 bits.
  const long long c = std::clamp<long long>(lifetimeSeconds, 0, 100LL * 365 * 86400);
  // A lifetime of 0 gives 60000 ms and 4199 gives 4259000 ms, a refresh one minute after expiry.
  // From 4200 on the refresh comes an hour before expiry: 4200 gives 600000 ms, ten minutes.
  const long long ms = c < 4200 ? c * 1000 + 60000 : c * 1000 - 3600000;
  // The cap of 2147483647 ms, nearly 25 days, takes effect from a lifetime of 2151084 s.
  return static_cast<std::uint32_t>(std::clamp<long long>(ms, 1, 0x7FFFFFFF));
}

LoginDialogTextSet LoginDialogTexts(int state) {
  LoginDialogTextSet t;
  switch (state) {
    case kLoginStateNormal: {
      // "この度は %s をご利用頂き、" with the product name.
      t.line1 = std::string("この度は "_sj) + "ペルマロNAVI(PC)"_sj + " をご利用頂き、"_sj;
      t.line2 = "誠にありがとうございます。"_sj;
      t.line3 = "ID，パスワードを入力して下さい。"_sj;
      break;
    }
    case kLoginStateWrongAccount:
      t.line1 = "ID か パスワード が間違っています。"_sj;
      t.line2 = "ご確認の上、再度入力して下さい。"_sj;
      break;
    case kLoginStateAccessFailed:
      t.line1 = "アクセスに失敗しました。"_sj;
      t.line2 = "ネットワークの接続状況をご確認下さい。"_sj;
      t.line3 = "プロキシをご使用の場合には、"_sj;
      // Of the states handled here, this is the one that shows the proxy button; the others keep
      // the default false and an empty button text.
      t.proxyButtonShown = true;
      t.proxyButtonText = "ネットワーク管理者へお問い合わせ下さい。"_sj;
      break;
    default: break;
  }
  return t;
}

LoginDialogAction LoginDialogActionFor(bool answered, std::string_view code) {
  // Tested first, so the code has no effect when no answer came.
  if (!answered) return LoginDialogAction::ShowAccessFailed;
  if (code == "0") return LoginDialogAction::LoggedIn;
  if (code == "2") return LoginDialogAction::Cancel;
  return LoginDialogAction::ShowWrongAccount;
}

std::string LoginErrorText(std::string_view code, bool quiet) {
  // Quiet drops the offline sentence but keeps the reason: "-1" still yields the unreachable text.
  // A code such as "1" has no reason of its own, so it yields the offline sentence alone, or
  // nothing when quiet.
  const std::string_view offline = quiet ? std::string_view() : kStartingOfflineText;
  if (code == "-1") return std::string(kServerUnreachableText).append(offline);
  if (code == "2") return std::string(kServerTroubleText).append(offline);
  if (code == "0") return {};
  return std::string(offline);
}

RefreshOutcome SessionRefreshOutcome(bool answered, std::string_view code) {
  // Without an answer the outcome is a failure whatever the code, and just "-1" brings a text.
  // With one, codes other than "0" and "2" ask for a new login.
  if (!answered) {
    if (code == "-1") return {RefreshKind::Failure, std::string(kServerUnreachableText).append(kStartingOfflineText)};
    return {RefreshKind::Failure, {}};
  }
  if (code == "0") return {RefreshKind::Success, {}};
  if (code == "2") return {RefreshKind::Failure, std::string(kServerTroubleText).append(kStartingOfflineText)};
  return {RefreshKind::Relogin, std::string(kWrongAccountReloginText)};
}

// Meant for failed logins: "0" has no branch and would come out as a wrong account. For "-2" the
// text is empty because the dialog's own state explains the failure.
GoOnlineFailure GoOnlineLoginFailure(std::string_view code) {
  if (code == "-1") return {std::string(kServerUnreachableText).append(kStartingOfflineText), 0};
  if (code == "2") return {std::string(kServerTroubleText).append(kStartingOfflineText), 0};
  if (code == "-2") return {{}, kLoginStateAccessFailed};
  return {std::string(kWrongAccountReloginText), kLoginStateWrongAccount};
}

SessionCheckAction SessionCheckActionFor(int result) {
  switch (result) {
    case 1:
    case 3:
    case 4:
    case -1: return SessionCheckAction::ForceClose;
    case 2: return SessionCheckAction::GoOffline;
    default: return SessionCheckAction::Continue;
  }
}
