// The queued nearby facility searches against the local test service: by
// distance and by count, three genres in order, cancelling, and stops that
// race the worker's sent answer.
#include <chrono>
#include <thread>

#include "app/common/registered_messages.h"
#include "tests/app/service/search_fixture.h"

using testservice::Fault;
using testservice::RecordedRequest;
using testservice::Reply;
using testservice::SearchService;

namespace servicetest {
namespace {

// Runs the client's queued nearby searches against the local service and checks what reaches the
// window. The handler installed in SetUp turns each nearby answer into one Delivery while the
// message is being handled, so a test can compare ids, distances and totals after the client has
// moved on. Answers come in while events are processed, which is why the tests wait or pump before
// judging got_. Stalled answers hold a search in flight while blocks are cancelled or another
// search starts.
struct Delivery {
  LPARAM id;
  std::string genre;
  std::vector<int> distances;
  int count, total, kind;
};

class SearchNearTest : public SearchClientTest {
 protected:
  void SetUp() override {
    SearchClientTest::SetUp();
    // The handler copies the records during the sent message, as the pages do.
    win_.onNear = [this](UINT, WPARAM wParam, LPARAM lParam) {
      // The genre is copied out of the block wParam points at, so a Delivery does not depend on
      // that block once the handler returns.
      Delivery d{lParam, reinterpret_cast<const tagSPOIGENRE*>(wParam)->genreCode, {}, client_->GetCount(),
                 client_->GetTotal(), client_->GetResultKind()};
      tagSNEARPOIDATA r{};
      // The first index without a record ends the loop, so the list's length should equal the
      // count taken above.
      for (int i = 0; client_->GetNearPoiData(i, &r) == 1; ++i) d.distances.push_back(r.distance);
      got_.push_back(d);
      // Runs last, still inside the message, so a hook already finds its own delivery in got_.
      if (onDelivery_) onDelivery_();
    };
  }
  // Also true when more than n have arrived; a test that needs an exact number pumps on and checks
  // the size again.
  bool WaitDeliveries(std::size_t n) {
    return plat::Application::ProcessEventsUntil([&] { return got_.size() >= n; }, 60000);
  }
  // The condition is never met, so events run for the whole time and an unwanted delivery gets its
  // chance to show.
  void Pump(int ms) {
    plat::Application::ProcessEventsUntil([] { return false; }, static_cast<unsigned>(ms));
  }
  // Counts requests the service has recorded, answered or not, so it also works while the answer
  // is stalled.
  bool WaitRequests(const char* tag, std::size_t n) {
    return plat::Application::ProcessEventsUntil([&] { return RequestsTo(tag).size() >= n; }, 60000);
  }

  std::vector<Delivery> got_;
  std::function<void()> onDelivery_;
};

TEST_F(SearchNearTest, ByDistanceKeepsTheCircleAndByCountTheNearest) {
  ASSERT_EQ(client_->SearchNearPoi(kLon, kLat, 1000, 0, PoiBlock(101, "01000", "01001"), 1), 1);
  ASSERT_TRUE(WaitDeliveries(1));
  EXPECT_EQ(got_[0].id, 101);
  EXPECT_EQ(got_[0].genre, "01001");
  // 麺屋六 (1131 m) lies in the square the service searches but outside the circle.
  EXPECT_EQ(got_[0].distances, (std::vector<int>{100, 300, 500, 990, 1000}));
  EXPECT_EQ(got_[0].count, 5);
  // The total stays the service's 6, while the count above is the 5 records left after the circle
  // test.
  EXPECT_EQ(got_[0].total, 6);
  EXPECT_EQ(got_[0].kind, 11);
  const RecordedRequest byDistance = RequestsTo("NearPOI2").back();
  // The whole body is compared, so the order of the pairs counts too: latitude goes out first
  // although the call takes the longitude first.
  EXPECT_EQ(byDistance.body, "cid=30001&sid=30002&aid=AID+1&pos=1&cnt=1500&enc=SJIS&jnrmn=01000&jnr=01001"
                             "&lttd=128448000&lgtd=502920000&knsu=0&rad=1000");

  ASSERT_EQ(client_->SearchNearPoi(kLon, kLat, 0, 3, PoiBlock(102, "01000", "01001"), 1), 1);
  ASSERT_TRUE(WaitDeliveries(2));
  EXPECT_EQ(got_[1].distances, (std::vector<int>{100, 300, 500}));
  EXPECT_EQ(got_[1].total, 127);
  EXPECT_EQ(got_[1].kind, 12);
  const RecordedRequest byCount = RequestsTo("NearPOI2").back();
  // By count, the wanted 3 replaces the page size of 1500 and the radius goes out as 0.
  EXPECT_EQ(Value(byCount, "cnt"), "3");
  EXPECT_EQ(Value(byCount, "knsu"), "3");
  EXPECT_EQ(Value(byCount, "rad"), "0");
}

// A total of 3200 needs pages of 1500, 1500 and 200. The middle page answers 2619999, yet the
// third is still fetched and its 2610000 becomes the result.
TEST_F(SearchNearTest, ByDistancePagesIn1500sAndJudgesOnlyTheLastPage) {
  service_.Route("POST", SearchService::PathOf("NearPOI2"), [](const RecordedRequest& r) {
    const std::string pos = testservice::FormValue(r.body, "pos").value_or("");
    return Reply(200, pos == "1" ? "2610001\t0\t3200\n" : pos == "1501" ? "2619999\t0\t3200\n" : "2610000\t0\t3200\n");
  });
  ASSERT_EQ(client_->SearchNearPoi(kLon, kLat, 500, 0, PoiBlock(7, "01000", "01001"), 1), 1);
  ASSERT_TRUE(WaitDeliveries(1));
  const auto pages = RequestsTo("NearPOI2");
  // The first delivery comes after all three requests; the loop below indexes three pages, so a
  // different number must end the test here.
  ASSERT_EQ(pages.size(), 3u);
  const std::pair<const char*, const char*> expected[] = {{"1", "1500"}, {"1501", "1500"}, {"3001", "200"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Value(pages[i], "pos"), expected[i].first);
    EXPECT_EQ(Value(pages[i], "cnt"), expected[i].second);
  }
  EXPECT_EQ(client_->GetResultCode(), 2610000);
}

TEST_F(SearchNearTest, ThreeQueuedGenresAreAnsweredInOrder) {
  ASSERT_EQ(client_->SearchNearPoi(kLon, kLat, 1000, 0, PoiBlock(1, "01000", "01001"), 1), 1);
  ASSERT_EQ(client_->SearchNearPoi(kLon, kLat, 1000, 0, PoiBlock(2, "01000", "01002"), 1), 1);
  ASSERT_EQ(client_->SearchNearPoi(kLon, kLat, 1000, 0, PoiBlock(3, "02000", "02001"), 1), 1);
  // Not queued while the queue is served: nothing starts.
  EXPECT_EQ(client_->SearchNearPoi(kLon, kLat, 1000, 0, PoiBlock(4, "02000", "02001"), 0), 1);
  ASSERT_TRUE(WaitDeliveries(3));
  Pump(200);
  ASSERT_EQ(got_.size(), 3u);
  const std::pair<LPARAM, int> expected[] = {{1, 5}, {2, 2}, {3, 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got_[i].id, expected[i].first);
    EXPECT_EQ(got_[i].count, expected[i].second);
  }
  EXPECT_EQ(RequestsTo("NearPOI2").size(), 3u);
}

TEST_F(SearchNearTest, CancellingAWaitingBlockVersusTheServedOne) {
  const std::string path = SearchService::PathOf("NearPOI2");
  // The stall keeps block 1 in service, so 2 and 3 are certain to be waiting when the cancels
  // come.
  service_.SetFault(path, Fault{.stall = std::chrono::seconds(20)});
  for (std::uint32_t id : {1u, 2u, 3u})
    ASSERT_EQ(client_->SearchNearPoi(kLon, kLat, 1000, 0, PoiBlock(id, "01000", "01001"), 1), 1);
  ASSERT_TRUE(WaitRequests("NearPOI2", 1));
  // Lets messages from block 1's start arrive before the list is cleared, so what is found later
  // belongs to the cancels.
  Pump(50);
  win_.received.clear();

  EXPECT_FALSE(client_->CancelNearSearch(2));  // waiting: removed, nothing stopped
  Pump(100);
  EXPECT_TRUE(win_.Of(VornNetForPC_LineConnect).empty());
  // A token other than 0 shows that block 1's search is still running.
  EXPECT_NE(client_->GetRequestToken(), 0u);

  // Cleared before the cancel, because block 3's request goes out next and would meet the same
  // stall.
  service_.ClearFault(path);
  EXPECT_TRUE(client_->CancelNearSearch(1));  // served: its worker is stopped, the next block goes on
  ASSERT_TRUE(WaitDeliveries(1));
  Pump(100);
  ASSERT_EQ(got_.size(), 1u);
  EXPECT_EQ(got_[0].id, 3);
  const auto lines = win_.Of(VornNetForPC_LineConnect);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().wParam, 0u);
}

TEST_F(SearchNearTest, AnotherSearchEmptiesTheQueue) {
  // The stall covers the NearPOI2 path alone, so the postal-code search below is answered while
  // block 1 hangs.
  service_.SetFault(SearchService::PathOf("NearPOI2"), Fault{.stall = std::chrono::seconds(20)});
  for (std::uint32_t id : {1u, 2u})
    ASSERT_EQ(client_->SearchNearPoi(kLon, kLat, 1000, 0, PoiBlock(id, "01000", "01001"), 1), 1);
  ASSERT_TRUE(WaitRequests("NearPOI2", 1));
  ASSERT_EQ(client_->SearchZip(1, "1000001", 0), 1);
  ASSERT_TRUE(WaitMsg(VornNetForPC_GetZipInfo));
  Pump(200);
  EXPECT_TRUE(got_.empty());
  // The single request is block 1's; block 2 was dropped before it could send one.
  EXPECT_EQ(RequestsTo("NearPOI2").size(), 1u);
}

TEST_F(SearchNearTest, AStopNeverDeadlocksWithAWorkerSendingItsAnswer) {
  // The worker is blocked handing its answer to the GUI thread when the stop comes.
  ASSERT_EQ(client_->SearchNearPoi(kLon, kLat, 1000, 0, PoiBlock(1, "01000", "01001"), 1), 1);
  // Sleeps instead of processing events, since taking messages here would let the worker's answer
  // through. 12000 rounds of 5 ms give it up to a minute.
  for (int i = 0; i < 12000 && RequestsTo("NearPOI2").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  client_->StopSearch();
  Pump(100);
  EXPECT_TRUE(got_.empty());  // a stale answer is dropped

  // Stops at every moment of the exchange: nothing arrives after a stop.
  for (int delay = 0; delay < 40; delay += 2) {
    ASSERT_EQ(client_->SearchNearPoi(kLon, kLat, 1000, 0, PoiBlock(10 + static_cast<std::uint32_t>(delay), "01000", "01001"), 1), 1);
    Pump(delay);
    client_->StopSearch();
    // An answer that arrived during the delay is legitimate, so the count at the stop is the
    // baseline, not 0.
    const std::size_t atStop = got_.size();
    Pump(20);
    EXPECT_EQ(got_.size(), atStop) << delay;
  }

  // A stop from inside the handler does not wait for the worker delivering.
  got_.clear();
  // The worker is waiting for this very handler to return, so a stop that waited for the worker
  // here would never end.
  onDelivery_ = [this] { client_->StopSearch(); };
  ASSERT_EQ(client_->SearchNearPoi(kLon, kLat, 1000, 0, PoiBlock(1, "01000", "01001"), 1), 1);
  ASSERT_EQ(client_->SearchNearPoi(kLon, kLat, 1000, 0, PoiBlock(2, "01000", "01002"), 1), 1);
  ASSERT_TRUE(WaitDeliveries(1));
  Pump(300);
  // Block 2 was queued behind the first; the stop drops it as well.
  EXPECT_EQ(got_.size(), 1u);
}

}  // namespace
}  // namespace servicetest
