// The phone position search against the locator of the local test service
// over verified HTTPS: the entry form, locating and fetching, the stored
// and shown position, the retries, the result texts and late answers.
#include "app/search/dlp_search.h"

#include "app/search/dlp_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/search/dlp_history.h"
#include "app/service/dlp_facility.h"
#include "app/ui/skin/skin_access.h"
#include "platform/fs/fs.h"
#include "platform/net/session.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_image.h"
#include "platform/draw/dc.h"
#include "platform/draw/font.h"
#include "tests/app/service/service_fixture.h"
#include "tests/service/dlp_service.h"
#include "tests/support/text_fit.h"

using namespace plat::literals;
using testservice::DlpService;

namespace servicetest {
namespace {

constexpr char kPhone[] = "09012345678";
// The & is the character that separates the fields of the request body, so this password gets
// through only if it is escaped when the body is built.
constexpr char kPhonePassword[] = "pw&1";

// Gives the search the real locator, settings and history, and records the rest of what it asks
// for. No timer runs here: the tests call OnTimer themselves and move the clock through now. The
// locator and settings are held by reference and must outlive the host.
class RecordingDlpHost : public CDLPSearchHost {
 public:
  RecordingDlpHost(CDLPFacility& locator, CSettingInfo& settings) : locator_(locator), settings_(settings) {}
  CDLPFacility& Locator() override { return locator_; }
  CDLPHistory& PositionHistory() override { return history; }
  CSettingInfo& Settings() override { return settings_; }
  std::string MapPhone() override { return mapPhone; }
  void SetMapPhone(std::string_view phone) override { mapPhone = phone; }
  // Keeps the last position only and drops the two doubles. A test that cares how often the map
  // was drawn reads mapUpdates.
  void UpdateMap(long lon, long lat, double, double) override {
    mapLon = lon;
    mapLat = lat;
    ++mapUpdates;
  }
  void RefreshPhoneList() override { ++phoneListRefreshed; }
  // Holds the ids of the timers now running. Starting one twice leaves one entry and stopping an
  // idle one changes nothing, so a test can compare the whole set to show that no other timer was
  // left on.
  void StartTimer(UINT_PTR id) override { timers.insert(id); }
  void StopTimer(UINT_PTR id) override { timers.erase(id); }
  std::int64_t NowSeconds() override { return now; }
  void CloseDialogs() override { ++closed; }
  void TellHistoryNotSaved(const std::string& path) override { notSaved.push_back(path); }

  CDLPHistory history;
  // Differs from both 99999999999 and kPhone, so either value found here later was written by the
  // search.
  std::string mapPhone = "00000000000";
  // -1 stands for no update yet.
  long mapLon = -1, mapLat = -1;
  int mapUpdates = 0, phoneListRefreshed = 0, closed = 0;
  std::set<UINT_PTR> timers;
  std::vector<std::string> notSaved;
  // Moves only when a test adds to it; ticks leave it alone. The start value has no meaning of its
  // own, only the difference counts.
  std::int64_t now = 1000;

 private:
  CDLPFacility& locator_;
  CSettingInfo& settings_;
};

// Runs the search against the real locator and a local HTTPS service. An answer reaches window_ as
// a message and stays there until the test passes it to the search with Answer, so a test can put
// Back or a check between the arrival and the handling.
class DLPSearchTest : public ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    // The service must run first: its CA file and its port are both used further down.
    ASSERT_TRUE(secure_.Start());
    // The client checks the service's certificate, so the local authority has to be known before
    // the first request.
    plat::net::SetExtraCaFile(secure_.CaFile());
    testservice::DlpOptions options;
    // The service gets the same account as the settings and the same phone data as the tests send.
    // With these it gives its normal answer; a request with another phone password is refused.
    options.userId = kUser;
    options.password = settings_->GetPassword();
    options.dlpId = kPhone;
    options.dlpPassword = kPhonePassword;
    dlp_ = std::make_unique<DlpService>(secure_, options);
    table_ = std::make_unique<CMapServiceTable>(settings_->Registry());
    // The locator looks its address up in this table. The row is built here because it contains
    // the port of the running service.
    const std::string text =
        accounts_->ServiceTableText() + DlpService::ServiceTableText("127.0.0.1:" + std::to_string(secure_.Port()));
    ASSERT_EQ(table_->Load(text.c_str(), text.size()), 1);
    locator_ = std::make_unique<CDLPFacility>(*table_, *settings_);
    // Both kinds of locator answer are posted to this window, where WaitFor and Of find them.
    locator_->SetNotifyWindow(window_.Handle());
    host_ = std::make_unique<RecordingDlpHost>(*locator_, *settings_);
    // Keeps the history's file inside the sandbox, which is also the folder the full disk test
    // blocks.
    host_->history.SetFolder(sandbox_->root().c_str());
    // The history's file goes by this ID: the tests read it back with Load("U1") and
    // FilePath("U1").
    settings_->SetUniqueID("U1");
    search_ = std::make_unique<CDLPSearch>(*host_);
  }
  // Takes things down in the reverse order of their making, since each holds a reference to an
  // earlier one: the search to the host, the host to the locator, the locator to the table. The
  // base class goes last because the settings belong to it.
  void TearDown() override {
    search_.reset();
    host_.reset();
    locator_.reset();
    table_.reset();
    dlp_.reset();
    ServiceClientTest::TearDown();
  }
  // Hands the nth answer of the locator to the search, as the main frame does.
  void Answer(UINT msg, std::size_t nth) {
    // nth counts from 1 over the whole test, not from the last request. A failed assertion leaves
    // only this helper, so the tests check the state after it.
    ASSERT_TRUE(WaitFor(msg, nth));
    // wParam is unsigned. Going through the signed LPARAM brings a negative code such as -1 back
    // as -1.
    const int code = static_cast<int>(static_cast<LPARAM>(window_.Of(msg)[nth - 1].wParam));
    if (msg == VornNetForPC_DLPReferencePos) search_->OnReferencePos(code);
    else search_->OnGetPos(code);
  }
  // Calls the search directly and does not ask whether the host has that timer running, so the
  // caller must name the timer that belongs to the current state.
  void Tick(UINT_PTR id, int times) {
    for (int i = 0; i < times; ++i) search_->OnTimer(id);
  }
  // Starts the search and lets the service accept it.
  void Accepted() {
    // Earlier searches in the same test have left their messages in the window. After one of them
    // seen is 1, and the answer to wait for is number 2.
    const std::size_t seen = window_.Of(VornNetForPC_DLPReferencePos).size();
    search_->StartSearch(kPhone, kPhonePassword);
    Answer(VornNetForPC_DLPReferencePos, seen + 1);
    ASSERT_EQ(search_->GetState(), CDLPSearch::State::Waiting);
  }

  // A member, not made in SetUp, so it is still there when TearDown destroys the service and the
  // locator that use it.
  testservice::TestService secure_{testservice::TestService::Scheme::Https};
  std::unique_ptr<DlpService> dlp_;
  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<CDLPFacility> locator_;
  std::unique_ptr<RecordingDlpHost> host_;
  std::unique_ptr<CDLPSearch> search_;
};

TEST_F(DLPSearchTest, ALocatedPhoneIsStoredShownOnTheMapAndTheDialogClosesItself) {
  search_->StartSearch(kPhone, kPhonePassword);
  EXPECT_EQ(host_->mapPhone, "99999999999");  // the old phone's positions go from the map
  EXPECT_EQ(search_->GetView().layout, CDLPSearch::kProgressRow);
  // This timer covers the time the locate request is out. The answer must replace it with the wait
  // timer, which the comparison of the whole set below checks.
  EXPECT_TRUE(host_->timers.count(CDLPSearch::kLocateTimer));
  Answer(VornNetForPC_DLPReferencePos, 1);
  ASSERT_EQ(search_->GetState(), CDLPSearch::State::Waiting);
  EXPECT_EQ(host_->timers, std::set<UINT_PTR>{CDLPSearch::kWaitTimer});

  // The progress line counts up to three dots and starts again.
  const std::string base = "　　　　検索中です"_sj;
  // One dot a tick: three ticks give three dots, and the fourth clears them.
  Tick(CDLPSearch::kWaitTimer, 3);
  EXPECT_EQ(search_->GetView().progress, base + "・・・"_sj);
  Tick(CDLPSearch::kWaitTimer, 1);
  EXPECT_EQ(search_->GetView().progress, base);

  // Sets the clock from 1000 to 1045. The fetch is expected to carry these 45 seconds as its
  // timeOut, where the locate request carried 60.
  host_->now += 45;
  Tick(CDLPSearch::kWaitTimer, 85);  // the 90th tick fetches
  // 3 + 1 + 85 = 89 ticks so far, one short of the fetch.
  EXPECT_EQ(search_->GetState(), CDLPSearch::State::Waiting);
  Tick(CDLPSearch::kWaitTimer, 1);
  ASSERT_EQ(search_->GetState(), CDLPSearch::State::Fetching);
  Answer(VornNetForPC_DLPGetPos, 1);
  ASSERT_EQ(search_->GetState(), CDLPSearch::State::Found);
  const auto requests = secure_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // "&timeOut=60" has 11 characters, so this also checks that timeOut is the last field of the
  // body.
  EXPECT_EQ(requests[0].body.substr(requests[0].body.size() - 11), "&timeOut=60");
  EXPECT_EQ(requests[1].body.substr(requests[1].body.size() - 11), "&timeOut=45");

  const tagSDLPPOINT* stored = host_->history.GetPosition(kPhone, 0);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->lon, 501300000);
  EXPECT_EQ(stored->lat, 127800000);
  EXPECT_STREQ(stored->time, "20240101120000");
  // A second history object reads the file, which shows that the search saved the position and did
  // not just keep it in memory.
  CDLPHistory reread;
  reread.SetFolder(sandbox_->root().c_str());
  ASSERT_EQ(reread.Load("U1"), 1);
  EXPECT_EQ(reread.GetPositionCount(kPhone), 1);
  EXPECT_EQ(host_->mapPhone, kPhone);
  EXPECT_EQ(host_->mapLon, 501300000);
  EXPECT_EQ(host_->mapLat, 127800000);
  EXPECT_EQ(host_->phoneListRefreshed, 1);
  EXPECT_EQ(search_->GetView().line1, "　　「位置取得が完了しました。"_sj);
  // 120 metres lies between 50 and 300, so the line shown is the middle one of the accuracy texts.
  EXPECT_EQ(search_->GetView().line2, CDLPSearch::AccuracyText(120.0));
  EXPECT_EQ(search_->GetView().layout, CDLPSearch::kResultRows);
  EXPECT_FALSE(search_->GetView().backEnabled);

  // Ten ticks make the 5 seconds, half a second each. After nine the dialog must still be open.
  Tick(CDLPSearch::kCloseTimer, 9);
  EXPECT_EQ(host_->closed, 0);
  Tick(CDLPSearch::kCloseTimer, 1);  // 5 seconds
  EXPECT_EQ(host_->closed, 1);
  // The close timer is stopped as well, so the dialogs are not closed a second time.
  EXPECT_TRUE(host_->timers.empty());
}

// Back can come at three moments: with the locate answer waiting in the window, with the fetch
// answer waiting there, and with the request still running. In the first two the search has to
// ignore the answer by its state; in the third no answer may arrive at all.
TEST_F(DLPSearchTest, LateAnswersAfterBackAreIgnored) {
  // A locate answer already on its way when the user went back.
  search_->StartSearch(kPhone, kPhonePassword);
  ASSERT_TRUE(WaitFor(VornNetForPC_DLPReferencePos, 1));
  search_->Back();
  EXPECT_EQ(search_->GetState(), CDLPSearch::State::Idle);
  // Code 0 is the one that means the phone is being located. Taken in Idle, it would start the
  // wait timer again.
  search_->OnReferencePos(0);
  EXPECT_EQ(search_->GetState(), CDLPSearch::State::Idle);
  EXPECT_TRUE(host_->timers.empty());

  // A fetched position whose answer is handled after Back is not stored.
  Accepted();
  // The 90th tick sends the fetch. Its answer is awaited but not handed over, so Back comes before
  // it.
  Tick(CDLPSearch::kWaitTimer, 90);
  ASSERT_TRUE(WaitFor(VornNetForPC_DLPGetPos, 1));
  search_->Back();
  search_->OnGetPos(0);
  EXPECT_EQ(search_->GetState(), CDLPSearch::State::Idle);
  EXPECT_EQ(host_->history.GetCount(), 0);
  // Still the value set when the search started: the ignored answer did not put the phone back on
  // the map.
  EXPECT_EQ(host_->mapPhone, "99999999999");
  EXPECT_EQ(host_->phoneListRefreshed, 0);

  // Back stops a request that is still running: its answer never comes.
  GateOpener held;
  // Replaces the service's own handler with one that stops at the gate, so the request is surely
  // unfinished when Back is called.
  secure_.Route("POST", DlpService::kPath, [gate = held.gate](const testservice::RecordedRequest&) {
    gate->Wait();
    return testservice::Reply(200, "0\r\n");
  });
  // Both counts are taken before the search starts, because the earlier parts of this test have
  // already added requests and answers.
  const std::size_t before = secure_.RequestCount();
  const std::size_t answered = window_.Of(VornNetForPC_DLPReferencePos).size();
  search_->StartSearch(kPhone, kPhonePassword);
  // Waits until the service has the request. Going back sooner could stop it before it was sent,
  // which would be another case.
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return secure_.RequestCount() > before; }, 60000));
  search_->Back();
  held.gate->Open();
  // The condition is never true, so events run for the full 500 ms. A stray answer gets that time
  // to arrive before the count is compared.
  plat::Application::ProcessEventsUntil([] { return false; }, 500);
  EXPECT_EQ(window_.Of(VornNetForPC_DLPReferencePos).size(), answered);
}

// The first fetch comes after 90 ticks of the wait timer, the next two after 30 ticks of the retry
// timer each. The third empty answer ends the search, and only then is the text shown.
TEST_F(DLPSearchTest, AnAnswerWithoutAPositionIsNotFound) {
  Accepted();
  // Set after Accepted, since the same answer would otherwise be given to the locate request as
  // well.
  dlp_->SetAnswer("0\r\n0\r\n");
  for (std::size_t fetch = 1; fetch <= 3; ++fetch) {
    SCOPED_TRACE(fetch);
    Tick(fetch == 1 ? CDLPSearch::kWaitTimer : CDLPSearch::kRetryTimer, fetch == 1 ? 90 : 30);
    ASSERT_EQ(search_->GetState(), CDLPSearch::State::Fetching);
    Answer(VornNetForPC_DLPGetPos, fetch);
    // Holds for every round: the first two lead to a retry, which the Fetching check of the next
    // round relies on, and the third to Idle.
    EXPECT_NE(search_->GetState(), CDLPSearch::State::Found);
  }
  EXPECT_EQ(search_->GetState(), CDLPSearch::State::Idle);
  EXPECT_EQ(search_->GetView().line1, "　　　　電源が切れているか電波の"_sj);
  EXPECT_EQ(search_->GetView().line2, "　　 　　 届かない場所にいます。"_sj);
  EXPECT_EQ(search_->GetView().layout, CDLPSearch::kResultRows | CDLPSearch::kBackButton);
  EXPECT_EQ(host_->history.GetCount(), 0);
  EXPECT_EQ(host_->phoneListRefreshed, 0);
}

// The third fetch is the last one allowed, as the test above shows, and a position that comes with
// it must still be stored like one from the first.
TEST_F(DLPSearchTest, NotLocatedTwiceThenFoundStoresThePosition) {
  Accepted();
  dlp_->SetAnswer("2001\r\n");
  Tick(CDLPSearch::kWaitTimer, 90);
  Answer(VornNetForPC_DLPGetPos, 1);
  ASSERT_EQ(search_->GetState(), CDLPSearch::State::Retrying);
  Tick(CDLPSearch::kRetryTimer, 30);
  Answer(VornNetForPC_DLPGetPos, 2);
  ASSERT_EQ(search_->GetState(), CDLPSearch::State::Retrying);
  // No set answer means that the service answers by itself again, here with a position.
  dlp_->SetAnswer(std::nullopt);
  Tick(CDLPSearch::kRetryTimer, 30);
  Answer(VornNetForPC_DLPGetPos, 3);
  EXPECT_EQ(search_->GetState(), CDLPSearch::State::Found);
  EXPECT_EQ(host_->history.GetPositionCount(kPhone), 1);
}

// A position that cannot be written to the history's file is told with
// the file's path; it stays shown, and the next save takes it along.
TEST_F(DLPSearchTest, APositionThatCannotBeSavedIsToldWithTheFile) {
  // From here on writes below the sandbox fail. The block is lifted right after the fetch answer
  // is handled, so that the later Save can succeed.
  plat::fs::SetFullDiskForTest(sandbox_->root());
  Accepted();
  Tick(CDLPSearch::kWaitTimer, 90);
  Answer(VornNetForPC_DLPGetPos, 1);
  plat::fs::SetFullDiskForTest("");
  ASSERT_EQ(search_->GetState(), CDLPSearch::State::Found);
  // Told exactly once, with the path of the file that could not be written. The state above is
  // still Found: a failed save does not turn the search into a failure.
  EXPECT_EQ(host_->notSaved, std::vector<std::string>{host_->history.FilePath("U1")});
  EXPECT_FALSE(plat::fs::Exists(host_->history.FilePath("U1")));
  EXPECT_EQ(host_->mapPhone, kPhone);
  // The position is still in memory, so a plain Save writes it now. The reread below proves it
  // from the file.
  ASSERT_TRUE(host_->history.Save("U1"));
  CDLPHistory reread;
  reread.SetFolder(sandbox_->root().c_str());
  ASSERT_EQ(reread.Load("U1"), 1);
  EXPECT_EQ(reread.GetPositionCount(kPhone), 1);
}

// The same search object runs through all rows and then the two failing fetches, so each failure
// must leave it in Idle with no timers, ready for the next start.
TEST_F(DLPSearchTest, RefusalsAndFailuresShowTheirTexts) {
  struct Case {
    const char* answer;  // nullptr: the service itself (it refuses other accounts)
    const char* phonePassword;
    // An empty text means that this line is not checked in the row.
    std::string progress, line1;
    int layout;
  };
  const std::string idPass = "　　　ID/PASSが違います。"_sj, system = "システムエラー又は利用限度額オーバーです。"_sj;
  // 1005 and 1006 put their text in the progress row and offer the way back to the entry. The
  // other rows show the system error in the result rows with the close button.
  const Case cases[] = {
      {"1005\r\n", kPhonePassword, idPass, "", CDLPSearch::kProgressRow | CDLPSearch::kBackButton},
      {"1006\r\n", kPhonePassword, idPass, "", CDLPSearch::kProgressRow | CDLPSearch::kBackButton},
      {nullptr, "wrong", "", system, CDLPSearch::kResultRows | CDLPSearch::kCloseButton},
      {"", kPhonePassword, "", system, CDLPSearch::kResultRows | CDLPSearch::kCloseButton},  // no line: -1
      // Another server's page (read as a number, 0: the phone being
      // located) and a code cut before its line end are failed exchanges.
      {"<!DOCTYPE html>\n<html><body>Maintenance</body></html>\n", kPhonePassword, "", system,
       CDLPSearch::kResultRows | CDLPSearch::kCloseButton},
      {"0", kPhonePassword, "", system, CDLPSearch::kResultRows | CDLPSearch::kCloseButton},
  };
  std::size_t nth = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer : "refused");
    dlp_->SetAnswer(c.answer ? std::optional<std::string>(c.answer) : std::nullopt);
    search_->StartSearch(kPhone, c.phonePassword);
    // Each row causes one locate answer and the window keeps them all, so the number goes up with
    // every row: the third row waits for the third message.
    Answer(VornNetForPC_DLPReferencePos, ++nth);
    EXPECT_EQ(search_->GetState(), CDLPSearch::State::Idle);
    EXPECT_EQ(search_->GetView().layout, c.layout);
    if (!c.progress.empty()) {
      EXPECT_EQ(search_->GetView().progress, c.progress);
    }
    if (!c.line1.empty()) {
      EXPECT_EQ(search_->GetView().line1, c.line1);
    }
    EXPECT_TRUE(host_->timers.empty());
  }
  // A fetch that fails after the service accepted.
  dlp_->SetAnswer(std::nullopt);
  Accepted();
  // Locating and fetching use the same path, so the fault may be set only after the service has
  // accepted. Set earlier, it would already fail the locate request.
  secure_.SetFault(DlpService::kPath, testservice::Fault{.status = 500});
  Tick(CDLPSearch::kWaitTimer, 90);
  // The first fetch answer of this test, since no row above got as far as fetching. This failure
  // shows the system error at once, without the retries of a phone that was not located.
  Answer(VornNetForPC_DLPGetPos, 1);
  EXPECT_EQ(search_->GetView().line1, system);
  EXPECT_EQ(search_->GetView().line2, "　　　現在この機能はご利用できません。"_sj);
  // A page in the fetch's place is the system error too, never the phone
  // out of reach.
  secure_.ClearFault(DlpService::kPath);
  Accepted();
  secure_.SetFault(DlpService::kPath, testservice::Fault{.page = "<html><body>Maintenance</body></html>\n"});
  Tick(CDLPSearch::kWaitTimer, 90);
  // The second fetch of the test, so the second message.
  Answer(VornNetForPC_DLPGetPos, 2);
  EXPECT_EQ(search_->GetState(), CDLPSearch::State::Idle);
  EXPECT_EQ(search_->GetView().line1, system);
}

TEST(DLPSearchTexts, TheAccuracyFollowsTheErrorRadius) {
  EXPECT_EQ(CDLPSearch::AccuracyText(300.0), "　 　　誤差範囲は 約300m以上 です。」"_sj);
  EXPECT_EQ(CDLPSearch::AccuracyText(299.9), "　 　 誤差範囲は 約50m～300m です。」"_sj);
  EXPECT_EQ(CDLPSearch::AccuracyText(50.0), "　 　 誤差範囲は 約50m～300m です。」"_sj);
  EXPECT_EQ(CDLPSearch::AccuracyText(49.0), "　 　　 誤差範囲は 約50m未満 です。」"_sj);
  EXPECT_EQ(CDLPSearch::AccuracyText(0.0), "　 　　 誤差範囲は 約50m未満 です。」"_sj);
  EXPECT_EQ(CDLPSearch::AccuracyText(-1.0), "           　誤差範囲は 不明 です。」"_sj);
}

TEST_F(DLPSearchTest, TheEntryFormChecksThePhoneAndKeepsThePasswordOnlyWhenAsked) {
  struct Case {
    const char* phone;
    const char* password;
    bool ok;
  };
  // Hyphens are left out wherever they stand and exactly eleven digits must remain:
  // "09012345-678-" passes, while "0901234567-" has eleven characters but ten digits. A
  // double-byte character or a letter is refused. The string with the byte escapes is written in
  // two pieces because a hex escape would take the digits after it as its own.
  const Case cases[] = {
      {"09012345678", "p", true},     {"0901234567", "p", false},   {"09012345678", "", false},
      {"090-12345678", "p", true},    {"090-1234-5678", "p", true}, {"0901234567-", "p", false},
      {"090123456789", "p", false},   {"09012345-678-", "p", true}, {"\x82\x4f" "9012345678", "p", false},
      {"0901234567x", "p", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CDLPEntryForm::CanStart(c.phone, c.password), c.ok) << c.phone;

  CDLPEntryForm form(*host_);
  form.Fill();
  EXPECT_FALSE(form.GetView().savePassword);  // off until the user ticks it
  EXPECT_FALSE(form.GetView().okEnabled);
  form.SetPhone("090-1234-5678");
  form.SetPassword("secret1");
  ASSERT_TRUE(form.GetView().okEnabled);
  std::string phone, password;
  // Accept hands out the phone without its hyphens and saves the settings in the same step, which
  // is why a fresh CSettingInfo can read them back below.
  ASSERT_TRUE(form.Accept(&phone, &password));
  EXPECT_EQ(phone, kPhone);
  EXPECT_EQ(password, "secret1");
  CSettingInfo reread;
  ASSERT_EQ(reread.Load(), 1);
  EXPECT_EQ(reread.GetDLPID(), kPhone);
  EXPECT_EQ(reread.GetDLPPassword(), "");
  EXPECT_EQ(reread.GetDLPPassSaveFlag(), 0);

  // The form still holds the phone and password typed above, so only the tick differs between the
  // two calls.
  form.SetSavePassword(true);
  ASSERT_TRUE(form.Accept(&phone, &password));
  CSettingInfo kept;
  ASSERT_EQ(kept.Load(), 1);
  EXPECT_EQ(kept.GetDLPPassword(), "secret1");
  EXPECT_EQ(kept.GetDLPPassSaveFlag(), 1);
  // A password kept in the settings must still not appear in the log.
  EXPECT_EQ(RuntimeLog().find("secret1"), std::string::npos);
}


// The two dialogs driven through their controls and keys.
class DLPDialogsTest : public DLPSearchTest {
 protected:
  void SetUp() override {
    DLPSearchTest::SetUp();
    // The dialog works on the host that the base SetUp has just made, so it is created after it
    // and destroyed before it.
    entry_ = std::make_unique<CDLPEntryDlg>(0, *host_);
    ASSERT_TRUE(entry_->Create());
  }
  void TearDown() override {
    entry_.reset();
    DLPSearchTest::TearDown();
  }
  // Finds a control by its id among the dialog's children. Callers that need more than a Control
  // cast the result with dynamic_cast on a reference, which throws if the control is of another
  // kind.
  plat::ctl::Control& Item(plat::Window& dlg, int id) {
    plat::ctl::Control* control = plat::ctl::ControlFromHandle(plat::ctl::FindChildById(dlg, id));
    EXPECT_NE(nullptr, control) << id;
    return *control;
  }
  // Gives the key press straight to the dialog's PreTranslateMessage as if it were meant for the
  // control at, so neither the message queue nor the real focus matters. The result tells whether
  // the dialog took the key.
  static bool Key(plat::ctl::Control& dlg, plat::ctl::Control& at, WPARAM key) {
    plat::ctl::MSG msg{};
    msg.hwnd = at.Handle();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return dlg.PreTranslateMessage(msg);
  }
  // Sets the texts through the edit controls, not through the form, so a test also sees the OK
  // button follow the input.
  void TypeEntry(const char* phone, const char* password) {
    dynamic_cast<plat::ctl::Edit&>(Item(*entry_, dlp_ids::kPhoneEdit)).SetWindowText(phone);
    dynamic_cast<plat::ctl::Edit&>(Item(*entry_, dlp_ids::kPasswordEdit)).SetWindowText(password);
  }
  // Hands the nth answer of the locator to the search dialog, as the main frame does.
  void AnswerDialog(UINT msg, std::size_t nth) {
    ASSERT_TRUE(WaitFor(msg, nth));
    const int code = static_cast<int>(static_cast<LPARAM>(window_.Of(msg)[nth - 1].wParam));
    if (msg == VornNetForPC_DLPReferencePos) entry_->SearchDialog().OnReferencePos(code);
    else entry_->SearchDialog().OnGetPos(code);
  }
  // Sends WM_TIMER with the id in wParam, as the system does. The handle is asked for again before
  // every tick because a tick may close the dialog.
  void TimerTicks(UINT_PTR id, int times) {
    for (int i = 0; i < times && entry_->SearchDialog().Handle() != 0; ++i)
      plat::SendMessage(entry_->SearchDialog().Handle(), WM_TIMER, id, 0);
  }
  // The width of a text in the skin's fixed-pitch face at a control's height.
  static int SkinnedTextWidth(plat::ctl::Control& control, const std::string& text) {
    auto dc = plat::draw::DC::CreateImage(1, 1, 96, 96);
    plat::draw::FontSpec spec;
    spec.height = control.GetClientRect().bottom;
    spec.face = "ＭＳ ゴシック"_sj;
    dc->SelectFont(plat::draw::Font::Create(spec));
    return dc->GetTextExtent(text).cx;
  }
  std::unique_ptr<CDLPEntryDlg> entry_;
};

TEST_F(DLPDialogsTest, EnterLocatesThePhoneWhichIsStoredShownAndTheDialogClosesItself) {
  entry_->ShowEntry();
  CDLPSearchDlg& search = entry_->SearchDialog();
  auto& ok = Item(*entry_, IDOK);
  EXPECT_TRUE(entry_->IsWindowVisible());
  EXPECT_FALSE(search.IsWindowVisible());
  TypeEntry("0901234567", kPhonePassword);  // ten digits
  EXPECT_FALSE(ok.IsEnabled());
  EXPECT_TRUE(Key(*entry_, Item(*entry_, dlp_ids::kPhoneEdit), VK_RETURN));  // taken, nothing starts
  EXPECT_TRUE(entry_->IsWindowVisible());
  TypeEntry("090-1234-5678", kPhonePassword);
  ASSERT_TRUE(ok.IsEnabled());
  // Enter in a field does what the OK button does: the settings are saved, the entry hides and the
  // search dialog takes its place.
  EXPECT_TRUE(Key(*entry_, Item(*entry_, dlp_ids::kPasswordEdit), VK_RETURN));
  EXPECT_FALSE(entry_->IsWindowVisible());
  EXPECT_TRUE(search.IsWindowVisible());
  EXPECT_TRUE(Item(search, dlp_ids::kProgress).IsVisible());
  EXPECT_FALSE(Item(search, IDCANCEL).IsVisible());
  // The box was not ticked: the phone is kept, the password is not.
  EXPECT_EQ(settings_->GetDLPID(), "09012345678");
  EXPECT_EQ(settings_->GetDLPPassword(), "");
  EXPECT_TRUE(Key(search, search, VK_ESCAPE));  // Escape does nothing
  EXPECT_TRUE(search.IsWindowVisible());

  AnswerDialog(VornNetForPC_DLPReferencePos, 1);
  host_->now += 45;
  TimerTicks(CDLPSearch::kWaitTimer, 90);
  AnswerDialog(VornNetForPC_DLPGetPos, 1);
  EXPECT_EQ(search.Search().GetState(), CDLPSearch::State::Found);
  EXPECT_EQ(Item(search, dlp_ids::kLine1).GetWindowText(), "　　「位置取得が完了しました。"_sj);
  EXPECT_TRUE(Item(search, dlp_ids::kLine1).IsVisible());
  EXPECT_FALSE(Item(search, dlp_ids::kProgress).IsVisible());
  EXPECT_EQ(host_->mapPhone, kPhone);
  // Counted from the start of the search, so it takes in the map's change when the old phone went
  // as well as the found position.
  EXPECT_EQ(host_->mapUpdates, 2);
  TimerTicks(CDLPSearch::kCloseTimer, 10);
  EXPECT_EQ(host_->closed, 1);
}

TEST_F(DLPDialogsTest, AWrongPasswordLeadsBackToTheEntryWithTheBoxKept) {
  entry_->ShowEntry();
  CDLPSearchDlg& search = entry_->SearchDialog();
  dlp_->SetAnswer(std::optional<std::string>("1005\r\n"));
  TypeEntry(kPhone, "secret");
  auto& save = dynamic_cast<plat::ctl::Button&>(Item(*entry_, dlp_ids::kSaveCheck));
  // Setting the mark alone does not tell the dialog of a click, so the notice a real click brings
  // is sent by hand after it.
  save.SetCheck(1);
  plat::SendMessage(entry_->Handle(), WM_COMMAND, MakeWParam(dlp_ids::kSaveCheck, BN_CLICKED),
                    static_cast<LPARAM>(save.Handle()));
  plat::SendMessage(entry_->Handle(), WM_COMMAND, MakeWParam(IDOK, BN_CLICKED),
                    static_cast<LPARAM>(Item(*entry_, IDOK).Handle()));
  // SendMessage returns once the click is handled, so the password is already stored here, before
  // the service has judged it.
  EXPECT_EQ(settings_->GetDLPPassword(), "secret");  // ticked: kept
  AnswerDialog(VornNetForPC_DLPReferencePos, 1);
  auto& back = Item(search, IDCANCEL);
  ASSERT_TRUE(back.IsVisible());
  EXPECT_FALSE(Item(search, IDOK).IsVisible());
  EXPECT_EQ(Item(search, dlp_ids::kProgress).GetWindowText(), "　　　ID/PASSが違います。"_sj);
  // In the search dialog IDCANCEL is the way back to the entry. The same id in the entry, used at
  // the end of this test, closes the dialogs.
  EXPECT_TRUE(Key(search, back, VK_RETURN));
  EXPECT_FALSE(search.IsWindowVisible());
  EXPECT_TRUE(entry_->IsWindowVisible());
  // The entry comes back as it was left, so the user has to correct only the password.
  EXPECT_EQ(Item(*entry_, dlp_ids::kPhoneEdit).GetWindowText(), kPhone);
  EXPECT_EQ(save.GetCheck(), 1);

  plat::SendMessage(entry_->Handle(), WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED),
                    static_cast<LPARAM>(Item(*entry_, IDCANCEL).Handle()));
  EXPECT_EQ(host_->closed, 1);
}

// The result lines show their texts whole: the system error of a refused
// request, and each accuracy text of a found phone.
TEST_F(DLPDialogsTest, TheResultTextsShowWhole) {
  entry_->ShowEntry();
  CDLPSearchDlg& search = entry_->SearchDialog();
  dlp_->SetAnswer(std::optional<std::string>("9999\r\n"));
  TypeEntry(kPhone, "secret");
  plat::SendMessage(entry_->Handle(), WM_COMMAND, MakeWParam(IDOK, BN_CLICKED),
                    static_cast<LPARAM>(Item(*entry_, IDOK).Handle()));
  AnswerDialog(VornNetForPC_DLPReferencePos, 1);
  ASSERT_EQ(Item(search, dlp_ids::kLine1).GetWindowText(), "システムエラー又は利用限度額オーバーです。"_sj);
  std::vector<pntest::CutText> cuts = pntest::FindCutTexts(search.Handle());
  EXPECT_TRUE(cuts.empty()) << pntest::Describe(cuts);
  // Each line takes its text whole in the skin's fixed-pitch face at the
  // line's height, as well as in the dialog's font.
  for (const int id : {dlp_ids::kLine1, dlp_ids::kLine2}) {
    plat::ctl::Control& line = Item(search, id);
    // A client area starts at 0, so its right edge is the width the text has to fit in.
    EXPECT_LE(SkinnedTextWidth(line, line.GetWindowText()), line.GetClientRect().right) << id;
  }
  // The lines lie inside the dialog: its edge cuts no text.
  const RECT dialog = search.WindowRect();
  for (const int id : {dlp_ids::kLine1, dlp_ids::kLine2}) {
    const RECT line = Item(search, id).WindowRect();
    EXPECT_TRUE(line.left >= dialog.left && line.right <= dialog.right && line.top >= dialog.top &&
                line.bottom <= dialog.bottom)
        << id << ": " << line.left << "," << line.top << "-" << line.right << "," << line.bottom << " in " << dialog.left
        << "," << dialog.top << "-" << dialog.right << "," << dialog.bottom;
  }
  // One radius for each of the four texts: at least 300, 50 to 300, under 50, and unknown. They
  // are written straight into the line, so no search has to find a phone for each.
  for (const double metres : {500.0, 100.0, 10.0, -1.0}) {
    Item(search, dlp_ids::kLine2).SetWindowText(CDLPSearch::AccuracyText(metres));
    EXPECT_LE(SkinnedTextWidth(Item(search, dlp_ids::kLine2), CDLPSearch::AccuracyText(metres)),
              Item(search, dlp_ids::kLine2).GetClientRect().right)
        << metres;
    cuts = pntest::FindCutTexts(search.Handle());
    EXPECT_TRUE(cuts.empty()) << metres << ": " << pntest::Describe(cuts);
  }
}

// Where a colour lies between two others: the share of `to` on the line
// from `from`, and how far the colour is from that line.
struct BlendOf {
  // A share of 0 is `from` itself and 1 is `to`. The distance is measured in steps of the colour
  // channels.
  double share = 0, distance = 0;
};
// Projects the colour onto the line between the other two. With from (0,0,0), to (200,0,0) and the
// colour (100,30,0), dot is 20000 and len 40000, so the share is 0.5 and the distance 30. `from`
// and `to` must differ, or len is 0 and the division has no result.
BlendOf Blend(COLORREF c, COLORREF from, COLORREF to) {
  const double p[3] = {double(GetRValue(c)), double(GetGValue(c)), double(GetBValue(c))};
  const double a[3] = {double(GetRValue(from)), double(GetGValue(from)), double(GetBValue(from))};
  const double b[3] = {double(GetRValue(to)), double(GetGValue(to)), double(GetBValue(to))};
  double dot = 0, len = 0;
  for (int i = 0; i < 3; ++i) {
    dot += (p[i] - a[i]) * (b[i] - a[i]);
    len += (b[i] - a[i]) * (b[i] - a[i]);
  }
  // A colour past either end is measured from that end.
  const double t = std::clamp(dot / len, 0.0, 1.0);
  double d = 0;
  for (int i = 0; i < 3; ++i) d += (p[i] - a[i] - t * (b[i] - a[i])) * (p[i] - a[i] - t * (b[i] - a[i]));
  return BlendOf{t, std::sqrt(d)};
}

TEST_F(DLPDialogsTest, ThePasswordBoxIsPaintedInTheSkinsDialogColours) {
  // Two colours far apart in every channel, so background, letters and a colour from elsewhere can
  // be told from each other.
  CSkinData skin;
  skin.dialogBG = RGB(10, 120, 200);
  skin.textDefault = RGB(250, 240, 0);
  SetAppSkin(&skin);
  entry_->ShowEntry();
  auto& save = Item(*entry_, dlp_ids::kSaveCheck);
  for (int checked : {0, 1}) {
    SCOPED_TRACE(checked);
    dynamic_cast<plat::ctl::Button&>(save).SetCheck(checked);
    plat::WindowImage image;
    ASSERT_TRUE(plat::RenderWindow(save.Handle(), &image));
    // The scan below starts at column 17, so the image has to be wider than that for it to see
    // anything.
    ASSERT_GT(image.width, 20);
    // Right of the mark only the skin's background and the label in the
    // skin's text colour, its letters smoothed into the background.
    int nearText = 0, foreign = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 17; x < image.width; ++x) {
        // A smoothed edge pixel such as (130,180,100) lies halfway: share 0.5, distance 0. It
        // counts neither as foreign nor as text, since text needs more than half of the text
        // colour.
        const BlendOf blend = Blend(image.Pixel(x, y), skin.dialogBG, skin.textDefault);
        if (blend.distance > 24) ++foreign;
        else if (blend.share > 0.5) ++nearText;
      }
    EXPECT_EQ(foreign, 0);
    // Without this an empty box would pass, as plain background has no foreign pixels either.
    EXPECT_GT(nearText, 20);
    EXPECT_EQ(image.Pixel(image.width - 1, image.height / 2), skin.dialogBG);
  }
  // The skin is a local of this test, so the app must be without it before the test ends.
  SetAppSkin(nullptr);
}

// Follows the dialog's height through a search: short while no button is shown, full when an
// answer brings one, and short again for a found phone, whose dialog closes by itself.
TEST_F(DLPDialogsTest, TheSearchDialogEndsAboveItsButtonRowWhenNoButtonIsShown) {
  CDLPSearchDlg& search = entry_->SearchDialog();
  const int full = search.FullHeight();
  const int row = search.ButtonRowHeight();
  // A row height between 0 and the full height makes full - row a real height that differs from
  // full, so the comparisons below can tell the two apart.
  ASSERT_GT(row, 0);
  ASSERT_LT(row, full);
  auto height = [&] {
    const RECT r = search.WindowRect();
    return static_cast<int>(r.bottom - r.top);
  };
  // The focus on a button, once the events ran.
  auto focused = [](plat::ctl::Control& button) {
    // The focus may move only when later events are handled, so they are run until it has, for at
    // most a minute.
    plat::Application::ProcessEventsUntil([&] { return plat::GetFocus() == button.Handle(); }, 60000);
    return plat::GetFocus() == button.Handle();
  };
  struct Case {
    const char* answer;  // the locate answer (nullptr: the normal one)
    int focusedButton;   // 0: none shown
  };
  for (const Case& c : {Case{"1005\r\n", IDCANCEL}, Case{"3\r\n", IDOK}, Case{nullptr, 0}}) {
    SCOPED_TRACE(c.answer != nullptr ? c.answer : "accepted");
    // Brings the entry back whatever the row before left on the screen; after the second row that
    // is the search dialog with its close button.
    entry_->ShowEntry();
    dlp_->SetAnswer(c.answer != nullptr ? std::optional<std::string>(c.answer) : std::nullopt);
    TypeEntry(kPhone, kPhonePassword);
    EXPECT_TRUE(Key(*entry_, Item(*entry_, dlp_ids::kPasswordEdit), VK_RETURN));
    ASSERT_TRUE(search.IsWindowVisible());
    // Checked before any answer is handed over. For the second and third row it also shows that
    // the full height of an earlier search does not stay.
    EXPECT_EQ(height(), full - row);  // searching: no button
    const std::size_t seen = window_.Of(VornNetForPC_DLPReferencePos).size();
    AnswerDialog(VornNetForPC_DLPReferencePos, seen + 1);
    if (c.focusedButton != 0) {
      EXPECT_EQ(height(), full);
      EXPECT_TRUE(focused(dynamic_cast<plat::ctl::Control&>(Item(search, c.focusedButton))));
    } else {
      // Accepted, then found: the result lines without a button.
      host_->now += 45;
      TimerTicks(CDLPSearch::kWaitTimer, 90);
      AnswerDialog(VornNetForPC_DLPGetPos, window_.Of(VornNetForPC_DLPGetPos).size() + 1);
      EXPECT_EQ(search.Search().GetState(), CDLPSearch::State::Found);
      EXPECT_EQ(height(), full - row);
      // The result lines stay inside the shortened dialog.
      EXPECT_LT(Item(search, dlp_ids::kLine2).WindowRect().bottom, search.WindowRect().bottom);
      // Saves a picture of the found dialog when the variable names a file; without it the test
      // does the same checks and writes nothing.
      if (const char* shot = std::getenv("PN_DLP_SHOT")) plat::SaveWindowImage(search.FrameHandle(), shot);
    }
    // Takes the way back through the button itself, so the next row starts from an ended search.
    if (c.focusedButton == IDCANCEL) EXPECT_TRUE(Key(search, Item(search, IDCANCEL), VK_RETURN));
  }
}

}  // namespace
}  // namespace servicetest
