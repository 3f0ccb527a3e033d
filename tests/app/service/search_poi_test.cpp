// The search client's facility and postal-code searches, the server probe,
// the line-state messages and stopping, against the local test service.
#include "app/common/registered_messages.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/service/search_fixture.h"

using namespace plat::literals;
using testservice::Fault;
using testservice::RecordedRequest;
using testservice::Reply;
using testservice::SearchService;

namespace servicetest {
namespace {

using SearchPoiTest = SearchClientTest;

TEST_F(SearchPoiTest, GenresByWordFetchTheRestAfterTheFirst200) {
  ASSERT_EQ(client_->SearchFreePoiGenre("13", "分類"_sj), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetFreeWordPilotGenre));
  const auto pages = RequestsTo("SrchFreePOIGnr");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].body, std::string("cid=30001&sid=30002&aid=AID+1&pos=1&cnt=200&enc=SJIS&tod=13&frewd=%95%AA%97%DE&Ptwye=") +
                               kDefaultPtwye);
  EXPECT_EQ(Value(pages[1], "pos"), "201");
  EXPECT_EQ(Value(pages[1], "cnt"), "150");
  EXPECT_EQ(client_->GetResultCode(), 2210000);
  EXPECT_EQ(client_->GetResultKind(), 7);
  tagSPOIGENRE genre{};
  ASSERT_EQ(client_->GetPoiGenreData(349, &genre), 1);
  EXPECT_STREQ(genre.genreName, "分類350"_sj);
  EXPECT_STREQ(genre.largeGenreCode, "09000");
  EXPECT_EQ(client_->GetPoiGenreData(350, &genre), 0);

  const std::size_t before = service_.RequestCount();
  EXPECT_EQ(client_->SearchFreePoiGenre("13", ""), 0);  // no word, no request
  EXPECT_EQ(service_.RequestCount(), before);
}

TEST_F(SearchPoiTest, FacilitiesByWordAndGenrePageByTheCallersPosition) {
  struct Case {
    int pos;
    std::string word;
    int code, count, total;
  };
  const Case cases[] = {
      {1, "", 2620001, 50, 120},
      {101, "", 2620000, 20, 120},
      {1, "店119"_sj, 2620000, 1, 1},
      {1, "ない"_sj, 2621000, 0, 0},  // nothing found is a success without records
  };
  std::size_t n = 0;
  for (const Case& c : cases) {
    ASSERT_EQ(client_->SearchFreePoi(c.pos, "27", "01000", "01001", c.word, 0), 1);
    ASSERT_TRUE(WaitMsg(VornNetForPC_GetFreePilot, ++n));
    EXPECT_EQ(client_->GetResultCode(), c.code) << c.pos;
    EXPECT_EQ(client_->GetCount(), c.count) << c.pos;
    EXPECT_EQ(client_->GetTotal(), c.total) << c.pos;
    EXPECT_EQ(client_->GetResultKind(), c.count > 0 ? 8 : 0) << c.pos;
  }
  const RecordedRequest last = RequestsTo("FreePOI2").back();
  EXPECT_EQ(last.query, last.body);  // the form travels as the query and as the body
  EXPECT_NE(last.body.find("&tod=27&jnrmn=01000&jnr=01001&frewd="), std::string::npos);

  ASSERT_EQ(client_->SearchFreePoi(101, "27", "01000", "01001", "", 0), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetFreePilot, ++n));
  tagSPOIDATA poi{};
  ASSERT_EQ(client_->GetPoiData(19, &poi), 1);
  EXPECT_STREQ(poi.name, "ラーメン店120"_sj);
  EXPECT_STREQ(poi.phone, "06-0000-0120");
  EXPECT_STREQ(poi.postalCode, "5300001");
  EXPECT_STREQ(poi.genreCode1, "01001");
}

// Another server's page, and an answer cut inside or right after its code
// or before its records ("2310000 TAB 1 TAB 1 LF ..."), are communication
// failures: never "nothing found" (a code with a count of 0) nor a success.
TEST_F(SearchPoiTest, APageOrACutAnswerIsACommunicationFailure) {
  const struct {
    const char* name;
    Fault fault;
  } cases[] = {
      {"a page", Fault{.page = "<!DOCTYPE html>\n<html><body>0\t1\t1\nMaintenance</body></html>\n"}},
      {"cut inside the code", Fault{.cutAfter = 4, .noLength = true}},
      {"cut right after the code", Fault{.cutAfter = 8, .noLength = true}},
      {"cut after the head", Fault{.cutAfter = 12, .noLength = true}},
      {"cut inside the record", Fault{.cutAfter = 20, .noLength = true}},
  };
  std::size_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service_.SetFault(SearchService::PathOf("Zip"), c.fault);
    ASSERT_EQ(client_->SearchZip(1, "1000005", 0), 1);
    ASSERT_TRUE(WaitMsg(VornNetForPC_GetZipInfo, ++n));
    EXPECT_EQ(client_->GetResultCode(), 2000000);
    tagSZIPDATA zip{};
    EXPECT_EQ(client_->GetZipData(0, &zip), 0);
    service_.ClearFault(SearchService::PathOf("Zip"));
  }
  ASSERT_EQ(client_->SearchZip(1, "1000005", 0), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetZipInfo, ++n));
  EXPECT_EQ(client_->GetResultCode(), 2310000);  // the whole answer
}

TEST_F(SearchPoiTest, PostalCodesAndTheServerProbe) {
  ASSERT_EQ(client_->SearchZip(1, "1000005", 0), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetZipInfo));
  EXPECT_EQ(win_.Of(VornNetForPC_GetZipInfo).back().wParam, 0u);
  EXPECT_EQ(win_.Of(VornNetForPC_GetZipInfo).back().lParam, 0);
  EXPECT_EQ(client_->GetResultCode(), 2310000);
  tagSZIPDATA zip{};
  ASSERT_EQ(client_->GetZipData(0, &zip), 1);
  EXPECT_STREQ(zip.address, "東京都千代田区丸の内"_sj);
  EXPECT_EQ(zip.longitude, SearchService::kCentreLon + 110 * SearchService::kMsPerMetre);

  // The probe uses the settings' identities, not the client's.
  settings_->SetAID("S&1");
  const std::size_t posted = win_.received.size();
  EXPECT_TRUE(client_->CheckServerStatus());
  EXPECT_EQ(RequestsTo("Zip").back().body, "cid=30001&sid=30002&aid=S%261&pos=1&cnt=1&enc=SJIS&zno=1000000");
  service_.Route("POST", SearchService::PathOf("Zip"), [](const RecordedRequest&) { return Reply(200, "2319000\t0\t0\n"); });
  EXPECT_FALSE(client_->CheckServerStatus());
  DeadPort dead;
  const std::string deadTable = "<Zip>\r\nhost=" + dead.Host() + "\r\ncgi=/cgi-bin/Zip.cgi\r\n</Zip>\r\n";
  ASSERT_EQ(table_->Load(deadTable.c_str(), deadTable.size()), 1);
  EXPECT_FALSE(client_->CheckServerStatus());
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(win_.received.size(), posted);  // the probe posts nothing
}

// The probe runs on the GUI thread: a search server that takes the request
// and holds its answer ends the probe at the client's wait limit, as a
// failure, instead of keeping the program's windows frozen meanwhile.
TEST_F(SearchPoiTest, AServerProbeEndsAtTheWaitLimit) {
  testservice::HeldAnswer held;
  service_.SetFault(SearchService::PathOf("Zip"), held.Hold());
  client_->syncWaitLimitMs = 50;
  // Whether the request reached the service within the limit depends on the
  // machine's load; either way the probe ends as unavailable.
  EXPECT_FALSE(client_->CheckServerStatus());
  held.Release();
}

TEST_F(SearchPoiTest, LineStatesAndTheFailureNoticeFollowTheReportFlag) {
  ASSERT_EQ(client_->SearchZip(1, "1000001", 0), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetZipInfo));
  std::vector<WPARAM> states;
  for (const Received& m : win_.Of(VornNetForPC_LineConnect)) states.push_back(m.wParam);
  // The start's stop reports the line up (the window says the server is there), then 2 and 0.
  EXPECT_EQ(states, (std::vector<WPARAM>{0, 2, 0}));

  for (int flag : {1, 0}) {
    // The failing answer is held back until the flag is set.
    testservice::HeldAnswer held;
    Fault fault = held.Hold();
    fault.status = 500;
    fault.carryOut = true;
    service_.SetFault(SearchService::PathOf("Zip"), fault);
    win_.received.clear();
    ASSERT_EQ(client_->SearchZip(1, "1000001", 0), 1);
    client_->SetLineFailureReport(flag);  // the start's stop cleared it
    held.Release();
    ASSERT_TRUE(WaitMsg(VornNetForPC_GetZipInfo));
    EXPECT_EQ(client_->GetResultCode(), 2000000);
    const auto failures = [&] {
      std::size_t n = 0;
      for (const Received& m : win_.Of(VornNetForPC_LineConnect)) n += m.wParam == 1;
      return n;
    };
    if (flag == 1) {
      EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return failures() == 1; }, 60000));
    } else {
      plat::Application::ProcessEventsUntil([] { return false; }, 100);  // a notice would follow at once
      EXPECT_EQ(failures(), 0u);
    }
  }
}

TEST_F(SearchPoiTest, AStopDuringATransferDeliversNothing) {
  for (LRESULT status : {1, 0}) {
    service_.SetFault(SearchService::PathOf("Zip"), Fault{.stall = std::chrono::seconds(20)});
    win_.serverStatus = status;
    const std::size_t before = RequestsTo("Zip").size();
    ASSERT_EQ(client_->SearchZip(1, "1000001", 0), 1);
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return RequestsTo("Zip").size() == before + 1; }, 60000));
    plat::Application::ProcessPendingEvents();  // the line state posted before the request
    win_.received.clear();
    client_->StopSearch();
    EXPECT_EQ(client_->GetRequestToken(), 0u);
    EXPECT_EQ(client_->GetResultCode(), 0);
    service_.ClearFault(SearchService::PathOf("Zip"));
    plat::Application::ProcessEventsUntil([] { return false; }, 200);
    EXPECT_TRUE(win_.Of(VornNetForPC_GetZipInfo).empty());
    ASSERT_EQ(win_.Of(VornNetForPC_GetServerStatus).size(), 1u);
    const auto lines = win_.Of(VornNetForPC_LineConnect);
    ASSERT_EQ(lines.size(), status == 1 ? 1u : 0u) << status;
    if (!lines.empty()) {
      EXPECT_EQ(lines[0].wParam, 0u);
    }
  }
}

TEST_F(SearchPoiTest, TheServiceKeyComesFromServerinfo) {
  LoadSettings("Ptwye=K3y%2A\r\n");
  ASSERT_EQ(client_->SearchFreeStation(1, "13", "東京"_sj), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetFreeStation));
  const std::string body = RequestsTo("FreeEki").back().body;
  EXPECT_EQ(body.substr(body.rfind('&')), "&Ptwye=K3y%2A");
}

}  // namespace
}  // namespace servicetest
