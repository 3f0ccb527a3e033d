// A search that the service fails, started by a tick on a page's genre or
// kind tree: the failure is told, and the tick and the captions go back to
// what they were before it, on the nearby page, the phone directory's
// nearby page and the facility page's genre trees.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/search/dodezeze_common.h"
#include "app/search/facility_search_page.h"
#include "app/search/near_facility_page.h"
#include "app/search/tp_near_page.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/search/page_fixture.h"

using namespace plat::literals;
using testservice::SearchService;

namespace servicetest {
namespace {

// What the page's captions say: caption, count, and whether they show.
struct Captions {
  // The count stays in the snapshot even when the captions are hidden, so a count changed behind
  // hidden captions still makes two snapshots differ.
  std::string caption, count;
  bool shown = false;
  bool operator==(const Captions&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints both snapshots in full when an
// EXPECT_EQ on Captions fails.
void PrintTo(const Captions& c, std::ostream* out) {
  *out << '"' << c.caption << "\" \"" << c.count << '"' << (c.shown ? " shown" : " hidden");
}

// A template because the near, phone-directory and facility pages are all read through it; a view
// needs just the three fields named here.
template <typename View>
Captions CaptionsOf(const View& view) {
  return Captions{view.caption, view.countText, view.captionShown};
}

// The palette gets a small genre list and the map centre of the test service, so that ticks have
// something to find. The helpers address a tick by its index in the page's own tree.
class FailedTickTest : public SearchPageTest {
 protected:
  void SetUp() override {
    SearchPageTest::SetUp();
    search_->SetIconGenres({{"01000", "飲食"_sj, "01001", "ラーメン"_sj, ""},
                            {"01000", "飲食"_sj, "01002", "カフェ"_sj, ""},
                            {"02000", "交通"_sj, "02001", "駐車場"_sj, ""}});
    ASSERT_EQ(0, palette_->LoadGenreList());
    host_.lon = SearchService::kCentreLon;
    host_.lat = SearchService::kCentreLat;
  }
  // Finds a genre by its label and skips headings, so a heading with the same text is not taken.
  // The result is an index into Items(), or -1 when there is none. It holds for the tree's present
  // contents, which is why the matched tree is looked up again at each use.
  static int Child(CGenreTree& tree, std::string_view text) {
    for (std::size_t i = 0; i < tree.Items().size(); ++i)
      if (!tree.Items()[i].heading && tree.Items()[i].text == text) return static_cast<int>(i);
    return -1;
  }
  // The index is not range-checked: a -1 from Child would turn into a huge subscript.
  static bool Ticked(CGenreTree& tree, int item) { return tree.Items()[static_cast<std::size_t>(item)].checked; }
  // Here the number counts positions among the leaves of the kind tree, not among all its items.
  static bool Ticked(const CDodeZezeNearSearchPage& page, int leaf) {
    return dodezeze::Leaves(page.KindTree())[static_cast<std::size_t>(leaf)]->checked;
  }
  // Returns false if the page is still busy when Pump's default limit of 60000 ms runs out.
  bool Idle(const CSearchPage& page) {
    return Pump([&] { return page.IsBusy() == 0; });
  }
};

TEST_F(FailedTickTest, TheTickAndTheCaptionsGoBackAfterAFailedSearch) {
  CNearPoiSearchPage& near = *palette_->NearPage();
  CFacilitySearchPage& facility = *palette_->FacilityPage();
  palette_->ShowPage(kPageTPNear);  // loads the kind list
  ASSERT_NE(palette_->TPNearPage(), nullptr);
  CDodeZezeNearSearchPage& tpNear = *palette_->TPNearPage();
  const int cafe = Child(near.Tree(), "カフェ"_sj), noodles = Child(near.Tree(), "ラーメン"_sj);
  ASSERT_GE(cafe, 0);
  ASSERT_GE(noodles, 0);

  // One scenario, as callbacks, so that the same check loop serves three page classes. The
  // callbacks read the page afresh at each call, so captions() gives different snapshots before
  // and after the failure.
  struct Page {
    const char* name;
    const char* tag;                      // the search CGI the failing tick asks
    std::function<void()> before;         // what the page holds before the tick
    std::function<void()> tick;           // the tick whose search fails
    std::function<bool()> ticked;         // whether that tick stands
    std::function<bool()> othersStand;    // the ticks made before stand
    std::function<Captions()> captions;
  };
  // The lambdas capture the pages and item indexes by reference and run inside this test body,
  // while those locals are alive. Each setup starts with OnClear because a scenario runs once per
  // fault on the same page.
  const std::vector<Page> pages = {
      {"nearby, after another genre's results", "NearPOI2",
       [&] {
         near.OnClear();
         near.ToggleGenre(cafe);
         ASSERT_TRUE(Idle(near));
         ASSERT_GT(near.Total(), 0);
       },
       [&] { near.ToggleGenre(noodles); }, [&] { return Ticked(near.Tree(), noodles); },
       [&] { return Ticked(near.Tree(), cafe); }, [&] { return CaptionsOf(near.GetView()); }},
      {"nearby, the first genre", "NearPOI2", [&] { near.OnClear(); }, [&] { near.ToggleGenre(noodles); },
       [&] { return Ticked(near.Tree(), noodles); }, [] { return true; },
       [&] { return CaptionsOf(near.GetView()); }},
      {"phone directory nearby, after another kind's results", "t_nearpoi",
       [&] {
         tpNear.OnClear();
         tpNear.ToggleKind(0);
         ASSERT_TRUE(Idle(tpNear));
         ASSERT_GT(tpNear.Total(), 0);
       },
       [&] { tpNear.ToggleKind(3); }, [&] { return Ticked(tpNear, 3); }, [&] { return Ticked(tpNear, 0); },
       [&] { return CaptionsOf(tpNear.GetView()); }},
      {"facility, a matched genre", "FreePOI2",
       [&] {
         facility.OnClear();
         facility.SetMode(0);
         facility.SetKeyword("ﾗｰﾒﾝ"_sj);
         facility.OnSearchButton();
         ASSERT_TRUE(Idle(facility));
         // The matched tree depends on the keyword search, so this confirms the genre is there
         // before the tick looks up its index.
         ASSERT_GE(Child(facility.MatchedTree(), "ラーメン"_sj), 0);
       },
       [&] { facility.ToggleGenre(CFacilitySearchPage::kMatchedTree, Child(facility.MatchedTree(), "ラーメン"_sj)); },
       [&] { return Ticked(facility.MatchedTree(), Child(facility.MatchedTree(), "ラーメン"_sj)); },
       [] { return true; }, [&] { return CaptionsOf(facility.GetView()); }},
      {"facility, a genre of the whole tree", "FreePOI2",
       [&] {
         facility.OnClear();
         facility.SetMode(1);
       },
       [&] { facility.ToggleGenre(CFacilitySearchPage::kGenreTree, Child(facility.FullTree(), "カフェ"_sj)); },
       [&] { return Ticked(facility.FullTree(), Child(facility.FullTree(), "カフェ"_sj)); }, [] { return true; },
       [&] { return CaptionsOf(facility.GetView()); }},
  };
  // Two ways to fail: a whole reply that is not in the service's format, and a reply broken off
  // early.
  const struct {
    const char* name;
    testservice::Fault fault;
  } faults[] = {
      {"another server's page", testservice::Fault{.page = "<html><body>Under maintenance</body></html>\n"}},
      {"an answer cut short", testservice::Fault{.cutAfter = 5}},
  };
  for (const Page& page : pages) {
    for (const auto& fault : faults) {
      SCOPED_TRACE(std::string(page.name) + ", " + fault.name);
      // The setup may run a search of its own on the same CGI, which has to succeed.
      service_.ClearFault(SearchService::PathOf(page.tag));
      page.before();
      // A failed ASSERT inside a callback leaves just that lambda, so the test has to be stopped
      // here.
      if (testing::Test::HasFatalFailure()) return;
      const Captions before = page.captions();
      // The host's counter keeps growing over all rounds, so the wait below looks for a rise, not
      // for a fixed value.
      const int offline = host_.offline;
      // Messages from the setup must not pass for the report of the failure.
      host_.messages.clear();
      service_.SetFault(SearchService::PathOf(page.tag), fault.fault);
      page.tick();
      EXPECT_TRUE(Pump([&] { return host_.offline > offline; })) << "the failure did not end the searches";
      EXPECT_FALSE(host_.messages.empty()) << "the failure was not told";
      EXPECT_FALSE(page.ticked()) << "the failed tick stands";
      EXPECT_TRUE(page.othersStand()) << "an earlier tick went";
      EXPECT_EQ(page.captions(), before);
      service_.ClearFault(SearchService::PathOf(page.tag));
    }
  }
}

}  // namespace
}  // namespace servicetest
