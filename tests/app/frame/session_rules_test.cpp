// The login session's rules: refresh period, dialog texts and what the
// result codes lead to.
#include "app/frame/session_rules.h"

#include <gtest/gtest.h>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// Reading the rows: from 4200 s up the period is the lifetime less an hour, so 7200 gives (7200 -
// 3600) * 1000 = 3600000 ms. Below that a minute is added instead, so 4199 gives 4259000. The rows
// 4199 and 4200 pin both sides of that switch. A negative lifetime counts as 0 and gives 60000,
// and a result too big for a signed 32-bit number is held at 0x7FFFFFFF.
TEST(SessionRulesTest, RefreshPeriodFollowsTheSessionLifetime) {
  const struct {
    long long lifetime;
    std::uint32_t periodMs;
  } cases[] = {
      {7200, 3600000}, {4199, 4259000}, {4200, 600000}, {86400, 82800000},
      {0, 60000},      {-5, 60000},     {3000000000LL, 0x7FFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(SessionRefreshPeriodMs(c.lifetime), c.periodMs) << c.lifetime;
}

// The state alone picks the whole text set. Of the three states here, the failed access is the one
// that shows the proxy button, whose text finishes the sentence begun in line3.
TEST(SessionRulesTest, DialogTextsByState) {
  const LoginDialogTextSet normal = LoginDialogTexts(kLoginStateNormal);
  EXPECT_EQ(normal.line1, "この度は ペルマロNAVI(PC) をご利用頂き、"_sj);
  EXPECT_EQ(normal.line2, "誠にありがとうございます。"_sj);
  EXPECT_EQ(normal.line3, "ID，パスワードを入力して下さい。"_sj);
  EXPECT_FALSE(normal.proxyButtonShown);
  const LoginDialogTextSet wrong = LoginDialogTexts(kLoginStateWrongAccount);
  EXPECT_EQ(wrong.line1, "ID か パスワード が間違っています。"_sj);
  EXPECT_EQ(wrong.line2, "ご確認の上、再度入力して下さい。"_sj);
  EXPECT_EQ(wrong.line3, "");
  EXPECT_FALSE(wrong.proxyButtonShown);
  const LoginDialogTextSet failed = LoginDialogTexts(kLoginStateAccessFailed);
  EXPECT_EQ(failed.line1, "アクセスに失敗しました。"_sj);
  EXPECT_EQ(failed.line2, "ネットワークの接続状況をご確認下さい。"_sj);
  EXPECT_EQ(failed.line3, "プロキシをご使用の場合には、"_sj);
  EXPECT_TRUE(failed.proxyButtonShown);
  EXPECT_EQ(failed.proxyButtonText, "ネットワーク管理者へお問い合わせ下さい。"_sj);
}

// Each row feeds one answer to both the login dialog and the session refresh, since the same code
// leads to different steps in each. "-1" and "-2" come with answered false and differ in the text
// alone: "-2" gives a failure without a message.
TEST(SessionRulesTest, ResultCodesLeadToDialogStateAndText) {
  const std::string unreachable = std::string("サーバにアクセスできませんでした。"_sj) + "オフラインモードで起動します。"_sj;
  const std::string trouble = std::string("サーバにトラブルが発生しています。"_sj) + "オフラインモードで起動します。"_sj;
  const std::string relogin = "ユーザ名またはパスワードが不正です。再ログインしてください。"_sj;
  const struct {
    bool answered;
    const char* code;
    LoginDialogAction dialog;
    RefreshKind refresh;
    std::string refreshText;
  } cases[] = {
      {false, "-1", LoginDialogAction::ShowAccessFailed, RefreshKind::Failure, unreachable},
      {false, "-2", LoginDialogAction::ShowAccessFailed, RefreshKind::Failure, ""},
      {true, "0", LoginDialogAction::LoggedIn, RefreshKind::Success, ""},
      {true, "2", LoginDialogAction::Cancel, RefreshKind::Failure, trouble},
      {true, "100", LoginDialogAction::ShowWrongAccount, RefreshKind::Relogin, relogin},
      {true, "-3", LoginDialogAction::ShowWrongAccount, RefreshKind::Relogin, relogin},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoginDialogActionFor(c.answered, c.code), c.dialog) << c.code;
    const RefreshOutcome refresh = SessionRefreshOutcome(c.answered, c.code);
    EXPECT_EQ(refresh.kind, c.refresh) << c.code;
    EXPECT_EQ(refresh.text, c.refreshText) << c.code;
  }

  // Why the program is offline, loud and quiet.
  const struct {
    // The second argument of LoginErrorText asks for the quiet form, which drops the closing
    // sentence about starting offline. A code without a reason of its own, such as "100" or an
    // empty one, therefore keeps that sentence when loud and has nothing left when quiet.
    const char* code;
    std::string loud, quiet;
  } errors[] = {
      {"-1", unreachable, "サーバにアクセスできませんでした。"_sj},
      {"2", trouble, "サーバにトラブルが発生しています。"_sj},
      {"0", "", ""},
      {"100", "オフラインモードで起動します。"_sj, ""},
      {"", "オフラインモードで起動します。"_sj, ""},
  };
  for (const auto& e : errors) {
    EXPECT_EQ(LoginErrorText(e.code, false), e.loud) << e.code;
    EXPECT_EQ(LoginErrorText(e.code, true), e.quiet) << e.code;
  }

  // A failed synchronous login of the switch to online.
  EXPECT_EQ(GoOnlineLoginFailure("-1").text, unreachable);
  // With "-1" and "2" the dialog state stays 0. "-2" has no text but names the failed-access
  // state, and "7", a code with no row above, is treated as a wrong account.
  EXPECT_EQ(GoOnlineLoginFailure("-1").dialogState, 0);
  EXPECT_EQ(GoOnlineLoginFailure("2").dialogState, 0);
  EXPECT_EQ(GoOnlineLoginFailure("-2").text, "");
  EXPECT_EQ(GoOnlineLoginFailure("-2").dialogState, kLoginStateAccessFailed);
  EXPECT_EQ(GoOnlineLoginFailure("7").text, relogin);
  EXPECT_EQ(GoOnlineLoginFailure("7").dialogState, kLoginStateWrongAccount);
}

// The last two rows, 5 and -2, lie just outside the handled results -1 to 4 and let the session go
// on, as 0 does. Within that range 2 goes offline and the others besides 0 force the close.
TEST(SessionRulesTest, SessionCheckAnswers) {
  const struct {
    int result;
    SessionCheckAction action;
  } cases[] = {
      {0, SessionCheckAction::Continue},   {1, SessionCheckAction::ForceClose}, {2, SessionCheckAction::GoOffline},
      {3, SessionCheckAction::ForceClose}, {4, SessionCheckAction::ForceClose}, {-1, SessionCheckAction::ForceClose},
      {5, SessionCheckAction::Continue},   {-2, SessionCheckAction::Continue},
  };
  for (const auto& c : cases) EXPECT_EQ(SessionCheckActionFor(c.result), c.action) << c.result;
}

}  // namespace
