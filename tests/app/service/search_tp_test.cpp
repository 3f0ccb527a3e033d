// The phone-directory and station searches against the local test service.
#include "app/common/registered_messages.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/service/search_fixture.h"

using namespace plat::literals;
using testservice::RecordedRequest;
using testservice::Reply;
using testservice::SearchService;

namespace servicetest {
namespace {

using SearchTPTest = SearchClientTest;

// The whole list is loaded synchronously, so its results are read right after the call. The search
// by word reports through a message and has to be waited for.
TEST_F(SearchTPTest, BusinessKindsWholeAndByWord) {
  EXPECT_TRUE(client_->LoadTPGenreList());
  const RecordedRequest all = RequestsTo("t_frepoi").back();
  // The whole list is asked for with cnt=00 and an empty word, where the search by word below asks
  // for 200.
  EXPECT_EQ(all.body, std::string("cid=30001&sid=30002&aid=AID+1&pos=1&cnt=00&enc=SJIS&tod=00&ljnrd=all&mjnrd=all"
                                  "&sjnrd=all&frewd=&Ptwye=") + kDefaultPtwye);
  EXPECT_EQ(client_->GetResultCode(), 3210000);
  EXPECT_EQ(client_->GetCount(), 4);
  tagSTPDATA kind{};
  ASSERT_EQ(client_->GetTPData(2, &kind), 1);
  EXPECT_STREQ(kind.smallName, "イタリア料理"_sj);
  EXPECT_STREQ(kind.middleCode, "10200");
  // A business kind fills the code and kind-name fields of the record shared with listings; the
  // listing's own name stays empty.
  EXPECT_STREQ(kind.name, "");

  ASSERT_EQ(client_->SearchTPFreeGenre("13", "寿司"_sj), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetFreeWordDodeZezeGenre));
  EXPECT_EQ(Value(RequestsTo("t_frepoi").back(), "cnt"), "200");
  EXPECT_EQ(client_->GetCount(), 1);
  ASSERT_EQ(client_->GetTPData(0, &kind), 1);
  EXPECT_STREQ(kind.smallCode, "10101");
  EXPECT_EQ(client_->SearchTPFreeGenre("13", ""), 0);
}

// The first page asks for 200. A total of 650 leaves 450 for one more page from position 201; 150
// already fits, and 1200 is over the limit, so neither brings a second request.
TEST_F(SearchTPTest, KindsByWordFetchASecondPageOnlyBelow1000) {
  struct Case {
    int total;
    std::size_t requests;
    const char* secondCnt;
  };
  const Case cases[] = {{650, 2, "450"}, {1200, 1, ""}, {150, 1, ""}};
  std::size_t n = 0;
  for (const Case& c : cases) {
    // Without this the page count would include the requests of the cases before.
    service_.ClearRequests();
    service_.Route("POST", SearchService::PathOf("t_frepoi"), [total = c.total](const RecordedRequest& r) {
      const bool first = testservice::FormValue(r.body, "pos") == "1";
      // The first page answers 3210001 for each total, so that code alone does not bring a second
      // request; the total decides. The one record, eight empty fields and a 1, matches the
      // announced count, so no page passes for a cut one.
      return Reply(200, (first ? "3210001\t1\t" : "3210000\t1\t") + std::to_string(total) + "\r\n\t\t\t\t\t\t\t\t1\r\n");
    });
    ASSERT_EQ(client_->SearchTPFreeGenre("13", "x"), 1);
    // Messages of earlier cases stay in the list, so each pass waits for one more than the last.
    ASSERT_TRUE(WaitMsg(VornNetForPC_GetFreeWordDodeZezeGenre, ++n));
    const auto pages = RequestsTo("t_frepoi");
    ASSERT_EQ(pages.size(), c.requests) << c.total;
    if (c.requests == 2) {
      EXPECT_EQ(Value(pages[1], "pos"), "201");
      EXPECT_EQ(Value(pages[1], "cnt"), c.secondCnt);
      // The result is the second page's code, not the 3210001 of the first.
      EXPECT_EQ(client_->GetResultCode(), 3210000);
    }
  }
}

TEST_F(SearchTPTest, ListingsByNameKindNearbyAndNumber) {
  ASSERT_EQ(client_->SearchTPFree(1, "00", "10000", "10100", "10101", "寿司"_sj), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetDodeZeze));
  EXPECT_EQ(Value(RequestsTo("t_frepoi").back(), "cnt"), "50");
  EXPECT_EQ(client_->GetCount(), 2);
  tagSTPDATA listing{};
  ASSERT_EQ(client_->GetTPData(1, &listing), 1);
  EXPECT_STREQ(listing.name, "寿司次郎"_sj);
  EXPECT_STREQ(listing.phone, "06-1111-2222");
  EXPECT_EQ(client_->GetResultKind(), 20);

  std::vector<std::string> names;
  LPARAM id = 0;
  std::string small;
  // The records are read while the message is handled and kept in locals, to be compared once the
  // wait is over.
  win_.onNear = [&](UINT msg, WPARAM wParam, LPARAM lParam) {
    ASSERT_EQ(msg, VornNetForPC_GetTPNearPilot);
    id = lParam;
    small = reinterpret_cast<const tagSTPDATA*>(wParam)->smallCode;
    tagSTPNEARDATA r{};
    for (int i = 0; client_->GetTPNearData(i, &r) == 1; ++i) names.push_back(r.name);
  };
  // A radius of 500 with a count of 0 makes this a search by distance; 7 is the block's id and
  // must come back as lParam.
  ASSERT_EQ(client_->SearchTPNear(kLon, kLat, 500, 0, TPBlock(7, "10000", "all", "all"), 1), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetTPNearPilot));
  EXPECT_EQ(id, 7);
  EXPECT_EQ(small, "all");
  EXPECT_EQ(names, (std::vector<std::string>{"寿司太郎"_sj, "そば花子"_sj}));  // nearest first, food only
  EXPECT_EQ(client_->GetResultKind(), 21);
  // The block's three codes travel unchanged, "all" included.
  const RecordedRequest near = RequestsTo("t_nearpoi").back();
  EXPECT_NE(near.body.find("&ljnrd=10000&mjnrd=all&sjnrd=all&lttd=128448000&lgtd=502920000&knsu=0&rad=500"),
            std::string::npos);

  // The number's digits alone, whatever separates them.
  std::size_t answers = 0;
  // The second number starts with a full-width space, two Shift-JIS bytes of which neither is a
  // digit. Adding an empty std::string gives both list entries the same type.
  for (const std::string typed : {std::string("03 1234 5678"), "　0312345678"_sj + std::string()}) {
    ASSERT_EQ(client_->SearchTPTel(1, typed, 0), 1);
    ASSERT_TRUE(WaitMsg(VornNetForPC_GetTPTel, ++answers));
    EXPECT_EQ(Value(RequestsTo("t_telpoi").back(), "tno"), "0312345678") << typed;
  }
  ASSERT_EQ(client_->SearchTPTel(1, "03-1234-5678", 0), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetTPTel, ++answers));
  EXPECT_EQ(Value(RequestsTo("t_telpoi").back(), "tno"), "0312345678");
  EXPECT_EQ(client_->GetResultCode(), 3320000);
  tagSTPTELDATA tel{};
  ASSERT_EQ(client_->GetTPTelData(0, &tel), 1);
  EXPECT_STREQ(tel.name, "寿司太郎"_sj);
  EXPECT_EQ(tel.latitude, kLat + 100 * SearchService::kMsPerMetre);  // phone records keep the latitude first
  // Index 1 lies past the only record, so the call returns 0.
  EXPECT_EQ(client_->GetTPTelData(1, &tel), 0);

  // An empty answer of the phone directory is a communication failure.
  service_.Route("POST", SearchService::PathOf("t_telpoi"), [](const RecordedRequest&) { return Reply(200, ""); });
  ASSERT_EQ(client_->SearchTPTel(1, "0", 0), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetTPTel, ++answers));
  EXPECT_EQ(client_->GetResultCode(), 2000000);
}

TEST_F(SearchTPTest, StationsByNameAndNearby) {
  ASSERT_EQ(client_->SearchFreeStation(1, "00", "大阪"_sj), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetFreeStation));
  EXPECT_EQ(client_->GetCount(), 2);
  tagSSTATIONDATA station{};
  ASSERT_EQ(client_->GetStationData(1, &station), 1);
  EXPECT_STREQ(station.name, "新大阪駅"_sj);
  EXPECT_STREQ(station.lastCode, "L07");
  EXPECT_EQ(client_->GetResultKind(), 15);

  struct Case {
    long radius, count;
    // For 1000 m the message carries 3 although two stations are kept; for a count of 2 it carries
    // 2.
    LPARAM lParam;  // by distance the total, by count the stations kept
    std::vector<int> distances;
    int kind;
  };
  // Both searches keep the stations at 250 and 500 m, so lParam and the result kind are what tell
  // them apart.
  const Case cases[] = {{1000, 0, 3, {250, 500}, 16}, {0, 2, 2, {250, 500}, 17}};
  std::size_t n = 0;
  for (const Case& c : cases) {
    ASSERT_EQ(client_->SearchNearStation(kLon, kLat, c.radius, c.count), 1);
    ASSERT_TRUE(WaitMsg(VornNetForPC_GetNearStation, ++n));
    EXPECT_EQ(win_.Of(VornNetForPC_GetNearStation).back().lParam, c.lParam) << c.radius;
    std::vector<int> distances;
    tagSNEARSTATIONDATA r{};
    // Reads until the first index without a record, so a station too many would show as well as a
    // missing one.
    for (int i = 0; client_->GetNearStationData(i, &r) == 1; ++i) distances.push_back(r.distance);
    EXPECT_EQ(distances, c.distances) << c.radius;
    EXPECT_EQ(client_->GetResultKind(), c.kind);
  }
}

}  // namespace
}  // namespace servicetest
