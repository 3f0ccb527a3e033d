// What the program tells when the service's place is taken by another
// server's page (a proxy's maintenance notice, status 200) or its answer is
// cut short: a failed exchange, never a success, an empty list or a wrong
// password. Each client is asked through the running program against the
// local test service with the fault on its path.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/frame/links/group_links.h"
#include "app/favorites/groups/group_window.h"
#include "app/frame/frame_command.h"
#include "app/frame/session_rules.h"
#include "app/frame/links/search_links.h"
#include "app/search/search_palette.h"
#include "app/search/tp_name_page.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/service/account_service.h"
#include "tests/service/group_service.h"
#include "tests/service/search_service.h"
#include "tests/service/test_service.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr char kMaintenancePage[] =
    "<!DOCTYPE html>\n<html><head><title>Maintenance</title></head>\n"
    "<body>The service is under maintenance.</body></html>\n";

struct AnswerFault {
  const char* name;
  testservice::Fault fault;
};

// The faults every endpoint meets: another server's page, and the answer
// cut (the connection closed with no length to tell) at a given byte.
testservice::Fault Page() { return testservice::Fault{.page = kMaintenancePage}; }
testservice::Fault CutAt(long bytes) { return testservice::Fault{.cutAfter = bytes, .noLength = true}; }

std::string FaultName(const testing::TestParamInfo<AnswerFault>& info) { return info.param.name; }
void PrintTo(const AnswerFault& f, std::ostream* os) { *os << f.name; }

class ProgramAnswersTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) {
      if (const std::optional<int> answer = RespondToStartDialogs(d)) return *answer;
      if (auto* box = KeepMessage(d)) {
        // The start's sync question is answered no, others yes or OK.
        if (shown_.back().text.find("サーバーにある「お気に入り」"_sj) != std::string::npos) return IDNO;
        return (box->Type() & MB_YESNO) == MB_YESNO ? IDYES : IDOK;
      }
      return IDCANCEL;
    });
  }
  void TearDown() override {
    plat::dlg::SetModalDialogResponder({});
    ProgramTest::TearDown();
  }
  bool Told(std::string_view text) const {
    return std::any_of(shown_.begin(), shown_.end(),
                       [&](const Shown& s) { return s.text.find(text) != std::string::npos; });
  }
};

// The login at start-up with the saved password: a page in the service's
// place, or its record cut short, puts the dialog in its access-failure
// state; the user is never told the saved password is wrong.
class ProgramLoginAnswerTest : public ProgramAnswersTest, public testing::WithParamInterface<AnswerFault> {};

TEST_P(ProgramLoginAnswerTest, IsAnAccessFailureNeverAWrongPassword) {
  service_.SetFault(accounts_->LoginPath(), GetParam().fault);
  CMainFrame& frame = Start(true);
  EXPECT_EQ(login_.answeredStates, std::vector<int>{kLoginStateAccessFailed});
  EXPECT_EQ(frame.onlineFlag, 0);
  EXPECT_EQ(frame.loggedIn, 0);
  EXPECT_FALSE(Told("ID か パスワード が間違っています。"_sj)) << testing::PrintToString(ShownTexts());
}

INSTANTIATE_TEST_SUITE_P(Faults, ProgramLoginAnswerTest,
                         testing::Values(AnswerFault{"Page", Page()}, AnswerFault{"CutInsideTheCode", CutAt(2)},
                                         AnswerFault{"CutInsideTheRecord", CutAt(60)}),
                         FaultName);

// The group window's list: a page, a head cut inside its code (which
// would read as the code 300) or an answer cut before the records its head
// announces is told as a communication error, and the list stays empty.
class ProgramGroupListAnswerTest : public ProgramAnswersTest, public testing::WithParamInterface<AnswerFault> {};

TEST_P(ProgramGroupListAnswerTest, IsToldAsACommunicationError) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  groups_->AddJoinedGroup(app_->Settings().GetAID(), "家族"_sj, "comment", {});
  service_.SetFault(testservice::GroupService::PathOf("SrchGB"), GetParam().fault);
  shown_.clear();
  frame.MapView().TogglePositionExchange();
  CGroupDlg* window = links_.Groups().Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !shown_.empty(); }, 60000));
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(Told("ネットワーク通信中にエラーが発生しました。"_sj)) << testing::PrintToString(ShownTexts());
  EXPECT_TRUE(window->GroupList().empty());
  EXPECT_EQ(frame.closeState, 0);
}

// "v4grbox BEL 03000000 BEL 1 BEL 1 ESC" is 21 bytes: 12 end inside the
// code, 21 end right after the head.
INSTANTIATE_TEST_SUITE_P(Faults, ProgramGroupListAnswerTest,
                         testing::Values(AnswerFault{"Page", Page()}, AnswerFault{"CutInsideTheCode", CutAt(12)},
                                         AnswerFault{"CutBeforeTheRecords", CutAt(21)}),
                         FaultName);

// The session check as the user opens the settings palette: the answer
// "0,taro" cut before or inside the user's id names no one, so it is a
// check that could not be made. The program goes on and opens the
// palette; it neither tells a double login nor closes.
class ProgramSessionCheckAnswerTest : public ProgramAnswersTest, public testing::WithParamInterface<AnswerFault> {};

TEST_P(ProgramSessionCheckAnswerTest, IsAFailedCheckNeverADoubleLogin) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  service_.SetFault(testservice::AccountService::kCheckAidPath, GetParam().fault);
  shown_.clear();
  EXPECT_TRUE(frame.Command().OpenSettings(nullptr));
  EXPECT_FALSE(Told(kDoubleLoginText)) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(frame.closeState, 0);
  EXPECT_FALSE(plat::HasQueuedMessage(frame.Handle(), WM_CLOSE));
  EXPECT_EQ(frame.onlineFlag, 1);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), 4);
}

INSTANTIATE_TEST_SUITE_P(Faults, ProgramSessionCheckAnswerTest,
                         testing::Values(AnswerFault{"Page", Page()}, AnswerFault{"CutAfterTheCode", CutAt(1)},
                                         AnswerFault{"CutBeforeTheId", CutAt(2)},
                                         AnswerFault{"CutInsideTheId", CutAt(4)}),
                         FaultName);

// TEL検索 of the one-click bar loads the phone directory's business kinds
// first: a page in their place, or their list cut inside its code, is told
// as a failed exchange, not left as an empty kind list.
class ProgramPhoneKindsAnswerTest : public ProgramAnswersTest, public testing::WithParamInterface<AnswerFault> {
 protected:
  void SetUp() override {
    ProgramAnswersTest::SetUp();
    search_ = std::make_unique<testservice::SearchService>(service_);
  }
  void TearDown() override {
    ProgramAnswersTest::TearDown();
    search_.reset();
  }
  std::unique_ptr<testservice::SearchService> search_;
};

TEST_P(ProgramPhoneKindsAnswerTest, IsToldAsAFailedExchange) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  service_.SetFault(testservice::SearchService::PathOf("t_frepoi"), GetParam().fault);
  shown_.clear();
  ClickOneClickButton(frame, 46);
  for (int i = 0; i < 3; ++i) plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(Told("サーバへのアクセスに失敗しました。"_sj)) << testing::PrintToString(ShownTexts());
  CSearchPalette* palette = links_.Search().Palette();
  ASSERT_NE(palette, nullptr);
  EXPECT_TRUE(palette->TPNamePage()->AllKinds().empty());
  EXPECT_EQ(frame.closeState, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, ProgramPhoneKindsAnswerTest,
                         testing::Values(AnswerFault{"Page", Page()}, AnswerFault{"CutInsideTheCode", CutAt(4)}),
                         FaultName);

}  // namespace
}  // namespace frametest
