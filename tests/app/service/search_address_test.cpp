// The search client's address searches against the local test service:
// the free-word search with its packed lParam, the drill-down with its
// paging, marks and hand-over, and the address-string search.
#include <cstring>
#include <functional>

#include "app/common/registered_messages.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/service/search_fixture.h"

using namespace plat::literals;
using testservice::RecordedRequest;
using testservice::Reply;

namespace servicetest {
namespace {

using SearchAddressTest = SearchClientTest;

// The free-word search answers with the result code in wParam, not with the caller's own number as
// the drill-down does. lParam packs the answer's record count into its high word and the total
// into its low word, so 4 of 4 becomes 262148.
TEST_F(SearchAddressTest, FreeWordAddressSendsItsFormAndPacksCountAndTotal) {
  ASSERT_EQ(client_->SearchFreeAddr(1, "00", "千代田"_sj, 9), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetFreeWordAddress));
  const auto reply = win_.Of(VornNetForPC_GetFreeWordAddress).back();
  EXPECT_EQ(reply.wParam, 2110000u);
  EXPECT_EQ(reply.lParam, (4 << 16) | 4);  // 千代田区 and its three sub-districts
  // The whole body is compared, so field order and encoding both count. The space in "AID 1" goes
  // out as a plus sign, and the key word as Shift_JIS bytes: 田 is 93 63, whose second byte is the
  // letter c and stays unescaped.
  EXPECT_EQ(RequestsTo("SrchFreeAddr").back().body,
            std::string("cid=30001&sid=30002&aid=AID+1&pos=1&cnt=50&enc=SJIS&sch=999&tod=00&frewd=%90%E7%91%E3%93c&Ptwye=") +
                kDefaultPtwye);
  EXPECT_EQ(client_->GetResultCode(), 2110000);
  EXPECT_EQ(client_->GetResultKind(), 1);
  EXPECT_EQ(client_->GetResultToken(), client_->GetRequestToken());

  tagSADDRESSDATA city{}, sub{};
  ASSERT_EQ(client_->GetAddressData(0, &city), 1);
  EXPECT_STREQ(city.address, "東京都千代田区"_sj);
  EXPECT_STREQ(city.hitMarker, "");
  EXPECT_STREQ(city.cityCode, "101");
  EXPECT_EQ(city.longitude, testservice::SearchService::kCentreLon);  // the answer's latitude comes first
  EXPECT_EQ(city.latitude, testservice::SearchService::kCentreLat);
  ASSERT_EQ(client_->GetAddressData(2, &sub), 1);
  EXPECT_STREQ(sub.hitMarker, "***");
  EXPECT_STREQ(sub.subDistrictCode, "002");
  EXPECT_EQ(client_->GetAddressData(4, &sub), 0);

  // A prefecture other than "00" searches only there: sch 100.
  ASSERT_EQ(client_->SearchFreeAddr(1, "13", "区"_sj, 0), 1);
  // The window keeps the messages of the first search too, so the second one has to wait for a
  // count of 2; a count of 1 would be met at once.
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetFreeWordAddress, 2));
  EXPECT_EQ(Value(RequestsTo("SrchFreeAddr").back(), "sch"), "100");
  EXPECT_EQ(win_.Of(VornNetForPC_GetFreeWordAddress).back().lParam, (6 << 16) | 6);
}

// Each answer is followed from its first line to lParam, the result code and the records that can
// be read. lParam repeats the counts of the first line even when no record is kept, so the two may
// differ: the second case reports 2 but yields none.
TEST_F(SearchAddressTest, FreeWordAnswersWithoutTotalOrWithHugeTotals) {
  struct Case {
    std::string answer;
    int code, records;
    LPARAM lParam;
  };
  // The total of 70000 does not fit the low word: 70000 - 65536 = 4464 is left of it, and with the
  // 50 in the high word lParam is 3281264.
  std::string fifty = "2110001\t50\t70000\n";
  for (int i = 0; i < 50; ++i) fifty += "\t13\t101\t\t\t1\t2\t0\tX\n";
  const Case cases[] = {
      {"2110000\t0\t0\n", 2110000, 0, 0},
      {"2110000\t2\t0\n***\t13\n***\t13\n", 2110000, 0, 2 << 16},  // total 0: lines are not read
      {fifty, 2110001, 50, (50 << 16) | (70000 & 0xFFFF)},
      {"", 2000000, 0, 0},
  };
  std::size_t n = 0;
  for (const Case& c : cases) {
    service_.Route("POST", testservice::SearchService::PathOf("SrchFreeAddr"),
                   [&c](const RecordedRequest&) { return Reply(200, c.answer); });
    ASSERT_EQ(client_->SearchFreeAddr(1, "00", "x", 0), 1);
    ASSERT_TRUE(WaitMsg(VornNetForPC_GetFreeWordAddress, ++n)) << c.answer;
    EXPECT_EQ(win_.Of(VornNetForPC_GetFreeWordAddress).back().lParam, c.lParam) << c.answer;
    EXPECT_EQ(client_->GetResultCode(), c.code) << c.answer;
    tagSADDRESSDATA r{};
    // With no records this asks for index -1, so the empty cases also check that a negative index
    // is refused. With 50 records, 49 is the last index to succeed and 50 the first to fail.
    EXPECT_EQ(client_->GetAddressData(c.records - 1, &r), c.records > 0 ? 1 : 0) << c.answer;
    EXPECT_EQ(client_->GetAddressData(c.records, &r), 0) << c.answer;
    EXPECT_EQ(client_->GetResultKind(), c.records > 0 ? 1 : 0) << c.answer;
  }
}

// What reaches the client in place of a search answer: the service's own
// answer broken off, then pages of other servers with status 200 (a proxy's
// error page, a maintenance notice). Each is a failed exchange: code
// 2000000 and no records.
TEST_F(SearchAddressTest, AnAnswerCutOrNotTheServicesIsAFailedExchange) {
  const std::string path = testservice::SearchService::PathOf("SrchFreeAddr");
  struct Case {
    const char* name;
    std::function<void()> serve;
  };
  // The order matters, as the cases share one service: the fault set by the first stays until the
  // second clears it, and the last sets a route and a fault together.
  const Case cases[] = {
      {"the answer cut short", [&] { service_.SetFault(path, testservice::Fault{.cutAfter = 12}); }},
      {"a proxy's page",
       [&] {
         service_.ClearFault(path);
         service_.Route("POST", path, [](const RecordedRequest&) {
           return Reply(200, "<html><head><title>502 Bad Gateway</title></head>\n<body>\t1\t2\n</body></html>\n");
         });
       }},
      {"a maintenance notice",
       [&] {
         // The second line of this body has the form of a proper first line with a success code.
         // It must not be taken up: the first line holds no code, so 2000000 is expected.
         service_.Route("POST", path, [](const RecordedRequest&) {
           return Reply(200, "Service Temporarily Unavailable\n2110000\t1\t1\n");
         });
       }},
      // Closed early with no length to tell: one and a half of three records.
      {"the answer closed inside its second record", [&] {
         const std::string record = "***\t13\t101\t001\t002\t128000000\t503000000\t0011\tADDR\n";
         const std::string answer = "2110000\t3\t3\n" + record + record + record;
         service_.Route("POST", path, [answer](const RecordedRequest&) { return Reply(200, answer); });
         service_.SetFault(path, testservice::Fault{.cutAfter = static_cast<long>(answer.size() - 2 * record.size() + 20),
                                                    .noLength = true});
       }}};
  std::size_t n = 0;
  for (const Case& c : cases) {
    c.serve();
    ASSERT_EQ(client_->SearchFreeAddr(1, "00", "千代田"_sj, 0), 1) << c.name;
    ASSERT_TRUE(WaitMsg(VornNetForPC_GetFreeWordAddress, ++n)) << c.name;
    EXPECT_EQ(win_.Of(VornNetForPC_GetFreeWordAddress).back().wParam, 2000000u) << c.name;
    EXPECT_EQ(win_.Of(VornNetForPC_GetFreeWordAddress).back().lParam, 0) << c.name;
    EXPECT_EQ(client_->GetResultCode(), 2000000) << c.name;
    EXPECT_EQ(client_->GetResultKind(), 0) << c.name;
    tagSADDRESSDATA r{};
    EXPECT_EQ(client_->GetAddressData(0, &r), 0) << c.name;
  }
}

// A node of level 4 is asked from SrchAddr5, the tag being one above the level. The 1234 children
// come in pages of 500, and the last page asks just for the rest: 1234 - 1000 = 234. One message
// follows the last page, with the caller's number in wParam and 0 in lParam for success.
TEST_F(SearchAddressTest, DrillDownPagesThroughManyChildrenAndOnlyThenHandsThemOver) {
  const tagSADDRESSNODE node = Node(4, {"13", "101", "001", "001"});
  ASSERT_EQ(client_->SearchUnderAddr(4, node, 77), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetUnderAddress));
  EXPECT_EQ(win_.Of(VornNetForPC_GetUnderAddress).back().wParam, 77u);
  EXPECT_EQ(win_.Of(VornNetForPC_GetUnderAddress).back().lParam, 0);

  const auto pages = RequestsTo("SrchAddr5");
  ASSERT_EQ(pages.size(), 3u);
  const std::pair<const char*, const char*> expected[] = {{"1", "500"}, {"501", "500"}, {"1001", "234"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Value(pages[i], "pos"), expected[i].first);
    EXPECT_EQ(Value(pages[i], "cnt"), expected[i].second);
  }
  EXPECT_NE(pages[0].body.find("&enc=SJIS&tod=13&shk=101&oaz=001&azc=001"), std::string::npos) << pages[0].body;
  EXPECT_EQ(client_->GetResultCode(), 2160000);
  EXPECT_EQ(client_->GetResultKind(), 5);
  tagSUNDERADDRESS4 last{};
  ASSERT_EQ(client_->GetUnderAddrData4(1233, &last), 1);
  EXPECT_STREQ(last.blockCode, "01234");
  EXPECT_STREQ(last.name, "1234番"_sj);
  EXPECT_EQ(client_->GetUnderAddrData4(1234, &last), 0);
  // Records are read through the getter of the level that was searched; another level's getter
  // yields nothing instead of misreading the list.
  tagSUNDERADDRESS3 wrongLevel{};
  EXPECT_EQ(client_->GetUnderAddrData3(0, &wrongLevel), 0);

  // One page when the children fit; levels 1 and 6 read their own records.
  ASSERT_EQ(client_->SearchUnderAddr(1, Node(1, {"13"}), 5), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetUnderAddress, 2));
  EXPECT_EQ(RequestsTo("SrchAddr2").size(), 1u);
  tagSUNDERADDRESS1 city{};
  ASSERT_EQ(client_->GetUnderAddrData1(0, &city), 1);
  EXPECT_STREQ(city.secondText, "ちよだく"_sj);
  EXPECT_EQ(city.number, 2);
  ASSERT_EQ(client_->SearchUnderAddr(6, Node(6, {"13", "101", "001", "001", "00001", "00001"}), 6), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetUnderAddress, 3));
  EXPECT_NE(RequestsTo("SrchAddr7").back().body.find("&gik=00001&tbn=00001"), std::string::npos);
  tagSUNDERADDRESS6 branch{};
  // Level 6 is read with the getter numbered 5, which takes a tagSUNDERADDRESS6; the numbers of
  // getter and struct part here.
  ASSERT_EQ(client_->GetUnderAddrData5(1, &branch), 1);
  EXPECT_STREQ(branch.branchCode, "00002");
  EXPECT_EQ(client_->GetResultKind(), 23);

  // Levels outside 1 to 6 stop what runs and start nothing.
  const std::size_t before = service_.RequestCount();
  // Both calls return 1 although nothing starts, so a caller cannot tell from the return value;
  // the unchanged request count shows it.
  EXPECT_EQ(client_->SearchUnderAddr(0, node, 1), 1);
  EXPECT_EQ(client_->SearchUnderAddr(7, node, 1), 1);
  EXPECT_EQ(service_.RequestCount(), before);
}

TEST_F(SearchAddressTest, APageNeverReadsTheListWhileTheWorkerFillsIt) {
  GateOpener second;
  std::string first = "2160001\t500\t600\n";
  for (int i = 1; i <= 500; ++i) first += "13\t101\t001\t001\t" + std::to_string(i) + "\tB\t1\t2\t0\n";
  // The worker is held at a known point: page 1 is answered at once and any later page waits at
  // the gate. The second answer carries 2160000, which ends the paging at 501 records though the
  // total says 600.
  service_.Route("POST", testservice::SearchService::PathOf("SrchAddr5"), [first, gate = second.gate](const RecordedRequest& r) {
    if (testservice::FormValue(r.body, "pos") == "1") return Reply(200, first);
    gate->Wait();
    return Reply(200, "2160000\t1\t600\n13\t101\t001\t001\t501\tB\t1\t2\t0\n");
  });
  ASSERT_EQ(client_->SearchUnderAddr(4, Node(4, {"13", "101", "001", "001"}), 3), 1);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return RequestsTo("SrchAddr5").size() == 2; }, 60000));
  tagSUNDERADDRESS4 r{};
  EXPECT_EQ(client_->GetUnderAddrData4(0, &r), 0);  // the first page is read, yet nothing is handed over
  EXPECT_NE(client_->GetResultToken(), client_->GetRequestToken());
  second.gate->Open();
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetUnderAddress));
  EXPECT_EQ(client_->GetUnderAddrData4(500, &r), 1);
  EXPECT_EQ(client_->GetResultToken(), client_->GetRequestToken());
}

TEST_F(SearchAddressTest, DrillDownOnAThenBGivesBOnly) {
  service_.SetFault(testservice::SearchService::PathOf("SrchAddr5"), testservice::Fault{.stall = std::chrono::seconds(20)});
  ASSERT_EQ(client_->SearchUnderAddr(4, Node(4, {"13", "101", "001", "001"}), 100), 1);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return RequestsTo("SrchAddr5").size() == 1; }, 60000));
  ASSERT_EQ(client_->SearchUnderAddr(3, Node(3, {"13", "101", "001"}), 200), 1);
  // WaitMsg would not do here: a message from A could meet its count. The limit of 10 seconds lies
  // below A's stall of 20, so B has to be answered without waiting A out.
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] {
    for (const Received& m : win_.Of(VornNetForPC_GetUnderAddress))
      if (m.wParam == 200u) return true;
    return false;
  }, 10000));
  plat::Application::ProcessPendingEvents();
  for (const Received& m : win_.Of(VornNetForPC_GetUnderAddress)) {
    // A, when it speaks at all, is dropped; B is answered.
    EXPECT_EQ(m.lParam, m.wParam == 100u ? -1 : 0) << m.wParam;
  }
  tagSUNDERADDRESS3 b{};
  ASSERT_EQ(client_->GetUnderAddrData3(1, &b), 1);
  EXPECT_STREQ(b.subDistrictCode, "002");
  tagSUNDERADDRESS4 a{};
  EXPECT_EQ(client_->GetUnderAddrData4(0, &a), 0);
  EXPECT_EQ(client_->GetCount(), 2);
}

// The first request asks for 500, but the total is 300, so the next count would be 300 - 500 =
// -200. Nothing more is sent, and the message still arrives.
TEST_F(SearchAddressTest, PagingThatWouldStepBelowZeroStops) {
  service_.Route("POST", testservice::SearchService::PathOf("SrchAddr5"),
                 [](const RecordedRequest&) { return Reply(200, "2160001\t1\t300\n13\t101\t001\t001\t00001\tB\t1\t2\t0\n"); });
  ASSERT_EQ(client_->SearchUnderAddr(4, Node(4, {"13", "101", "001", "001"}), 9), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetUnderAddress));
  EXPECT_EQ(RequestsTo("SrchAddr5").size(), 1u);
  EXPECT_EQ(client_->GetResultCode(), 2160001);  // not the done code: the drill-down did not succeed
}

TEST_F(SearchAddressTest, AddressStringsGoToTheirOwnList) {
  ASSERT_EQ(client_->SearchFreeAddrStr(1, 1, "丸の内"_sj), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetFreeAddressString));
  const RecordedRequest r = RequestsTo("FreeAddrStr").back();
  EXPECT_EQ(Value(r, "cnt"), "1");
  EXPECT_EQ(Value(r, "Ptwye").empty(), false);
  EXPECT_EQ(client_->GetResultCode(), 3110001);
  EXPECT_EQ(client_->GetTotal(), 2);
  tagSADDRESSSTR hit{};
  ASSERT_EQ(client_->GetAddressStrData(0, &hit), 1);
  EXPECT_STREQ(hit.addressCode, "13101001001");
  EXPECT_STREQ(hit.levelText, "4");
  EXPECT_EQ(client_->GetAddressStrData(1, &hit), 0);

  ASSERT_EQ(client_->SearchFreeAddrStrforGUI(1, 5, "27", "港区"_sj), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetFreeAddressStringforGUI));
  // Value gives an empty string for a missing field as well as for an empty one, so this accepts
  // either form.
  EXPECT_EQ(Value(RequestsTo("FreeAddrStr").back(), "tod"), "");  // the prefecture is not sent
  ASSERT_EQ(client_->GetAddressStrData(0, &hit), 1);
  EXPECT_STREQ(hit.address, "東京都港区"_sj);
}

}  // namespace
}  // namespace servicetest
