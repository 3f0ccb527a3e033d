// The phone-directory pages against the local test service: by name (the
// kind list, kinds by facility word, the kind filter, listings of a kind
// with paging and icons), and by telephone number (the number check,
// paging, the single hit shown at once, stop and late answers).
#include <gtest/gtest.h>

#include "app/search/tp_name_page.h"
#include "app/search/tp_near_page.h"
#include "app/search/tp_tel_page.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/search/page_fixture.h"

using namespace plat::literals;
using testservice::SearchService;

namespace servicetest {
namespace {

// Drives the name page of the phone directory. The prefecture index is set through a static call
// on CSearchPalette, so it does not belong to one palette object: SetUp sets 13 for the searches
// and TearDown puts back 0, or a later test would start with this choice. Searches run while
// events are pumped, so a test starts one, waits with Idle() and only then looks at the results.
class TPNamePageTest : public SearchPageTest {
 protected:
  void SetUp() override {
    SearchPageTest::SetUp();
    CSearchPalette::SetPrefectureIndex(13);
  }
  void TearDown() override {
    CSearchPalette::SetPrefectureIndex(0);
    SearchPageTest::TearDown();
  }
  CDodeZezeSearchPage& Page() { return *palette_->TPNamePage(); }
  bool Idle() {
    return Pump([&] { return Page().IsBusy() == 0; });
  }
  // Texts of the leaves of a kind tree, in tree order.
  static std::vector<std::string> LeafTexts(std::vector<dodezeze::KindNode> tree) {
    // The texts are copied into strings because the tree is a by-value parameter that ends with
    // the call; leaf pointers must not leave this function.
    std::vector<std::string> texts;
    for (const dodezeze::KindNode* leaf : dodezeze::Leaves(tree)) texts.push_back(leaf->text);
    return texts;
  }
  // Answers t_frepoi with kinds business kinds (all three codes "all") or
  // listings listings (hit n at (n, n), or at 0 when atZero), paged.
  void AnswerTPFree(int kinds, int listings, bool atZero = false) {
    // The handler runs after this function has returned, so it captures its numbers by value. One
    // path serves both kinds of request, and only ljnrd tells them apart.
    service_.Route("POST", SearchService::PathOf("t_frepoi"), [=](const testservice::RecordedRequest& r) {
      const bool kindList = Value(r, "ljnrd") == "all";
      const int total = kindList ? kinds : listings;
      // Positions count from 1. A text without a number gives 0 from atoi and is raised to 1, so
      // such a request gets the first page.
      const int first = std::max(1, std::atoi(Value(r, "pos").c_str()));
      const int cnt = std::atoi(Value(r, "cnt").c_str());
      // A count of 0 means up to 200 lines here. With 51 listings, pos 1 and cnt 50 end at 50; pos
      // 51 ends at min(51, 100) = 51 and gives one line.
      const int last = std::min(total, first + (cnt == 0 ? 200 : cnt) - 1);
      std::string lines;
      for (int n = first; n <= last; ++n) {
        const std::string id = std::to_string(n), at = atZero ? "0" : id;
        // The integer divisions build the three levels: n = 57 falls under L0 and M5 and gets its
        // own code S57. Each record has a different S code, so the number of leaves a test counts
        // can equal the number of kinds asked for.
        lines += "id" + id + "\t" + at + "\t" + at + "\t" + "店"_sj + id + "\t" + "住所"_sj + id + "\t1000001\t\t13\t" +
                 "L" + std::to_string(n / 100) + "\t" + "大"_sj + "\tM" + std::to_string(n / 10) + "\t" + "中"_sj +
                 "\tS" + id + "\t" + "小"_sj + id + "\r\n";
      }
      // The code tells an empty result from a page with more behind it and from the last page. The
      // header then gives the lines on this page and the total. A position past the end makes last
      // - first + 1 zero or negative, and the lower bound of 0 keeps the header valid.
      const int code = total == 0 ? 3211000 : last < total ? 3210001 : 3210000;
      return testservice::Reply(200, std::to_string(code) + "\t" + std::to_string(std::max(0, last - first + 1)) +
                                         "\t" + std::to_string(total) + "\r\n" + lines);
    });
  }
};

TEST_F(TPNamePageTest, ShowingThePageLoadsTheKindListOnce) {
  EXPECT_TRUE(Page().AllKinds().empty());
  palette_->ShowPage(kPageTPName);
  // No Idle() stands before this check: the kinds are there as soon as ShowPage returns.
  ASSERT_EQ(4u, Page().AllKinds().size());
  const auto& tree = Page().GenreTree();
  ASSERT_EQ(2u, tree.size());
  EXPECT_EQ("飲食店"_sjv, tree[0].text);
  ASSERT_EQ(2u, tree[0].children.size());
  EXPECT_EQ("和食"_sjv, tree[0].children[0].text);
  EXPECT_EQ((std::vector<std::string>{"寿司"_sj, "そば"_sj, "イタリア料理"_sj, "内科医院"_sj}), LeafTexts(tree));
  // The number of requests is kept and compared instead of a fixed 1, so the test holds however
  // many requests one load takes. Going to the telephone page and back must not add to it.
  const std::size_t loads = RequestsTo("t_frepoi").size();
  EXPECT_EQ("all", Value(RequestsTo("t_frepoi")[0], "sjnrd"));
  palette_->ShowPage(kPageTPTel);
  palette_->ShowPage(kPageTPName);
  EXPECT_EQ(loads, RequestsTo("t_frepoi").size());
}

// A kind list answered by another server's page, or cut short, is told as
// a failed exchange as the page is shown; the list stays empty and loads
// once the service answers again.
TEST_F(TPNamePageTest, AKindListThatIsNotTheServicesIsToldAsAFailedExchange) {
  const struct {
    const char* name;
    testservice::Fault fault;
  } cases[] = {
      {"page", testservice::Fault{.page = "<!DOCTYPE html>\n<html><body>Maintenance</body></html>\n"}},
      {"cut inside its code", testservice::Fault{.cutAfter = 4, .noLength = true}},
  };
  // The second round shows the page that is already showing and still expects a message, so a
  // failed load is tried again at the next ShowPage. Four bytes are fewer than a seven-digit
  // result code such as 3210000, so that answer cannot give a code.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service_.SetFault(SearchService::PathOf("t_frepoi"), c.fault);
    host_.messages.clear();
    // Showing the telephone page loads the kind list too, although the test reads the list through
    // the name page.
    palette_->ShowPage(kPageTPTel);
    EXPECT_EQ(host_.messages, std::vector<std::string>{"サーバへのアクセスに失敗しました。検索パレットを終了します。"_sj});
    EXPECT_TRUE(Page().AllKinds().empty());
    PumpFor(50);
  }
  service_.ClearFault(SearchService::PathOf("t_frepoi"));
  host_.messages.clear();
  palette_->ShowPage(kPageTPName);
  EXPECT_EQ(4u, Page().AllKinds().size());
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(TPNamePageTest, AFacilityWordFindsKindsAndAChosenKindItsListings) {
  SetSettingFlag(0x40000);
  palette_->ShowPage(kPageTPName);
  Page().SetMode(0);
  Page().SetFacilityWord("寿司"_sj);
  ASSERT_TRUE(Page().GetView().searchEnabled);
  Page().OnSearchByName();
  EXPECT_EQ("中止"_sjv, Page().GetView().searchText);
  ASSERT_TRUE(Idle());
  // The search is limited to the prefecture set in SetUp, which travels as tod.
  EXPECT_EQ("13", Value(RequestsTo("t_frepoi").back(), "tod"));
  EXPECT_EQ(std::vector<std::string>{"寿司"_sj}, LeafTexts(Page().MatchTree()));
  EXPECT_EQ("該当業種"_sjv, Page().GetView().caption);
  EXPECT_EQ("1 件"_sjv, Page().GetView().countText);
  EXPECT_EQ(1, host_.words.GetCount(7));

  Page().ChooseMatchedKind(0);
  ASSERT_TRUE(Idle());
  // Choosing a found kind keeps the facility word: the request carries the codes of the kind and
  // the word together, so only listings that fit both come back. The first code, 10000, also turns
  // up below as the icon index.
  const auto request = RequestsTo("t_frepoi").back();
  EXPECT_EQ("10000", Value(request, "ljnrd"));
  EXPECT_EQ("10101", Value(request, "sjnrd"));
  EXPECT_EQ("寿司"_sj, Value(request, "frewd"));
  ASSERT_EQ(1u, Page().Listings().size());  // 寿司次郎 is in another prefecture
  EXPECT_EQ(0u, Page().GetView().lines[0].find("寿司太郎\r\n  ℡03-1234-5678   "_sj));
  EXPECT_EQ("1 件 (1/1 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  EXPECT_EQ("検索結果："_sjv, Page().GetView().caption);
  ASSERT_TRUE(host_.icons.has_value());
  EXPECT_EQ(0, host_.icons->refLon);  // no search centre: the view stays
  ASSERT_EQ(1u, host_.icons->records.size());
  EXPECT_EQ(10000, host_.icons->records[0].iconIndex);

  Page().Select(0);
  Page().OnShowOnMap();
  EXPECT_EQ(Page().Listings()[0].longitude, host_.lon);
  ASSERT_EQ(1, history_.GetCount(6));
  EXPECT_STREQ("寿司太郎"_sj, history_.GetEntry(6, 0)->name);
  EXPECT_EQ(0u, host_.clipboard.find("QUELMA,ﾀｳﾝﾍﾟｰｼﾞ業種,寿司太郎,0312345678,東京都"_sj));

  // Unchecking the kind empties the list and shows the kinds again.
  Page().ChooseMatchedKind(0);
  EXPECT_TRUE(Page().GetView().lines.empty());
  EXPECT_EQ("該当業種"_sjv, Page().GetView().caption);
}

TEST_F(TPNamePageTest, InputChecksSendNoRequest) {
  palette_->ShowPage(kPageTPName);
  // Counted after ShowPage, because loading the kind list has already sent requests to the same
  // path.
  const std::size_t sent = RequestsTo("t_frepoi").size();
  const std::string needPref = "タウンページデータベースの検索をする場合は、都道府県を指定してください。"_sj;
  CSearchPalette::SetPrefectureIndex(0);
  // Each of the three ways to start, which are a listed kind, the facility word and the business
  // word, checks the prefecture for itself. That makes three equal messages, and they are there
  // without waiting because nothing is sent.
  Page().ChooseListedKind(0);
  Page().SetMode(0);
  Page().SetFacilityWord("寿司"_sj);
  Page().OnSearchByName();
  Page().SetMode(1);
  Page().SetBusinessWord("寿司"_sj);
  Page().OnFilterByKind();
  EXPECT_EQ((std::vector<std::string>{needPref, needPref, needPref}), host_.messages);
  CSearchPalette::SetPrefectureIndex(13);

  host_.messages.clear();
  Page().SetMode(0);
  Page().SetFacilityWord(std::string(129, 'a'));
  Page().OnSearchByName();
  EXPECT_EQ(std::vector<std::string>{"検索文字列は、128字以下にして下さい。"_sj}, host_.messages);
  // Two full-width blanks count as no word. The handler is called although the button is disabled,
  // to show that it refuses the word itself and does not rely on the button.
  Page().SetFacilityWord("　　"_sj);
  EXPECT_FALSE(Page().GetView().searchEnabled);
  Page().OnSearchByName();
  EXPECT_EQ(sent, RequestsTo("t_frepoi").size());
  // 128 bytes is the longest word accepted, one less than the word refused above. This is the one
  // search of the test that is sent, hence sent + 1 from here on.
  Page().SetFacilityWord(std::string(128, 'a'));
  Page().OnSearchByName();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(sent + 1, RequestsTo("t_frepoi").size());

  // A business word with a hyphen or a half-width blank inside finds nothing.
  Page().SetMode(1);
  for (const std::string& word : {"寿"_sj + std::string("-") + "司"_sj, "寿"_sj + std::string(" ") + "司"_sj}) {
    Page().SetBusinessWord(word);
    Page().OnFilterByKind();
    EXPECT_EQ(std::vector<std::string>{"指定された文字列を含む業種は取得できませんでした。"_sj}, Page().GetView().lines)
        << word;
    EXPECT_TRUE(Page().MatchTree().empty());
  }
  EXPECT_EQ(sent + 1, RequestsTo("t_frepoi").size());
}

// The filter works on the list already loaded, so its results are checked without Idle() and the
// request count stays the same. None of the three leaf texts found contains 食: they match through
// a name above them, such as 飲食店, which brings in the leaves below it.
TEST_F(TPNamePageTest, TheKindFilterSearchesTheCompleteList) {
  palette_->ShowPage(kPageTPName);
  const std::size_t sent = RequestsTo("t_frepoi").size();
  Page().SetMode(1);
  Page().SetBusinessWord("食"_sj);
  Page().OnFilterByKind();
  EXPECT_EQ(sent, RequestsTo("t_frepoi").size());
  EXPECT_EQ((std::vector<std::string>{"寿司"_sj, "そば"_sj, "イタリア料理"_sj}), LeafTexts(Page().MatchTree()));
  EXPECT_EQ("3 件"_sjv, Page().GetView().countText);
  EXPECT_EQ(1, host_.words.GetCount(9));
  Page().SetBusinessWord("ｲﾀﾘｱ"_sj);  // half-width kana are matched as full-width
  Page().OnFilterByKind();
  ASSERT_EQ(std::vector<std::string>{"イタリア料理"_sj}, LeafTexts(Page().MatchTree()));
  // Both levels above the match are open, so the found leaf can be seen without opening anything.
  EXPECT_TRUE(Page().MatchTree()[0].expanded);
  EXPECT_TRUE(Page().MatchTree()[0].children[0].expanded);
  Page().ChooseMatchedKind(0);
  ASSERT_TRUE(Idle());
  ASSERT_EQ(1u, Page().Listings().size());
  EXPECT_STREQ("イタリア亭"_sj, Page().Listings()[0].name);
}

TEST_F(TPNamePageTest, AKindFromTheListSearchesItsListings) {
  palette_->ShowPage(kPageTPName);
  ASSERT_EQ(2, Page().Mode());
  // The index counts the leaves in tree order across all branches: 寿司 0, そば 1, イタリア料理 2, 内科医院 3.
  Page().ChooseListedKind(3, true);  // 内科医院
  ASSERT_TRUE(Idle());
  ASSERT_EQ(1u, Page().Listings().size());
  EXPECT_STREQ("中央内科"_sj, Page().Listings()[0].name);
  EXPECT_EQ("", Value(RequestsTo("t_frepoi").back(), "frewd"));
  Page().ChooseListedKind(3);  // unchecked again
  EXPECT_TRUE(Page().GetView().lines.empty());
  EXPECT_FALSE(Page().GetView().showEnabled);
}

TEST_F(TPNamePageTest, TooManyKindsAreRefused) {
  struct Case {
    int kinds;
    std::size_t listed;  // 0: refused or none
    bool tooMany;
  };
  const Case cases[] = {{999, 999, false}, {1000, 0, true}, {1001, 0, true}, {0, 0, false}};
  // The page is shown before the route is replaced, so the full kind list comes from the usual
  // test data and only the searches by word get the made-up counts.
  palette_->ShowPage(kPageTPName);
  Page().SetMode(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds);
    host_.messages.clear();
    AnswerTPFree(c.kinds, 0);
    Page().SetFacilityWord("x");
    Page().OnSearchByName();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(c.listed, LeafTexts(Page().MatchTree()).size());
    // Comparing two truth values checks both directions: the message must appear at 1000 and 1001
    // kinds and must not at 999 or 0. The limit lets 999 through and refuses 1000 as a whole
    // instead of cutting the list. No kinds at all gives a line in the list, not a message.
    EXPECT_EQ(c.tooMany, host_.messages == std::vector<std::string>{"該当結果が多すぎます。\n施設名を絞り込んで入力して下さい。"_sj});
    if (c.kinds == 0) {
      EXPECT_EQ(std::vector<std::string>{"指定された情報では、該当するデータがありませんでした。"_sj}, Page().GetView().lines);
    }
  }
}

TEST_F(TPNamePageTest, ListingsArePagedAndAnEmptiedPageStepsBack) {
  palette_->ShowPage(kPageTPName);
  // 51 listings are one more than a page of 50, the smallest number that needs a second page.
  AnswerTPFree(3, 51);
  Page().ChooseListedKind(0);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(50u, Page().Listings().size());
  EXPECT_EQ("51 件 (1/2 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  EXPECT_TRUE(Page().GetView().nextEnabled);
  Page().OnNextPage();
  ASSERT_TRUE(Idle());
  EXPECT_EQ("51 件 (2/2 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  EXPECT_FALSE(Page().GetView().nextEnabled);
  EXPECT_TRUE(Page().GetView().prevEnabled);

  // The second page is gone when it is asked again: one page back.
  AnswerTPFree(3, 50);
  service_.Route("POST", SearchService::PathOf("t_frepoi"), [](const testservice::RecordedRequest& r) {
    if (Value(r, "pos") == "51") return testservice::Reply(200, "3211000\t0\t0\r\n");
    return testservice::Reply(200, std::string("3210000\t1\t1\r\nid1\t1\t1\t") + "店"_sj + "\t" + "所"_sj +
                                       "\t1\t\t13\tL\tl\tM\tm\tS\ts\r\n");
  });
  Page().OnPrevPage();
  Page().OnNextPage();
  // Being idle does not prove the step back, so the last request must also ask for position 1. The
  // ampersand ends the number; without it pos=10 would match as well.
  ASSERT_TRUE(Pump([&] { return Page().IsBusy() == 0 && RequestsTo("t_frepoi").back().body.find("pos=1&") != std::string::npos; }));
  ASSERT_TRUE(Idle());
  // The count and the page number come from the newest answer, which has one hit, and not from the
  // earlier total of 51.
  EXPECT_EQ("1 件 (1/1 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
}

TEST_F(TPNamePageTest, AListingWithoutAPositionCannotBeShown) {
  palette_->ShowPage(kPageTPName);
  AnswerTPFree(3, 1, true);
  Page().ChooseListedKind(0);
  ASSERT_TRUE(Idle());
  Page().Select(0);
  Page().OnShowOnMap();
  EXPECT_EQ(std::vector<std::string>{"選択されている住所は正しい経緯度が取得されていません。"_sj}, host_.messages);
  EXPECT_EQ(0, history_.GetCount(6));
}

// Drives the page that searches kinds around the map centre. The centre is set before the page is
// shown, and showing the page loads the kind list, so a test can tick kinds by leaf index at once.
// ToggleKind both ticks and unticks: the first call starts a search that needs Idle(), the second
// removes the branch at once.
class TPNearPageTest : public SearchPageTest {
 protected:
  void SetUp() override {
    SearchPageTest::SetUp();
    host_.lon = SearchService::kCentreLon;
    host_.lat = SearchService::kCentreLat;
    palette_->ShowPage(kPageTPNear);  // loads the kind list
  }
  CDodeZezeNearSearchPage& Page() { return *palette_->TPNearPage(); }
  bool Idle() {
    return Pump([&] { return Page().IsBusy() == 0; });
  }
};

TEST_F(TPNearPageTest, EachTickedKindAddsOneColouredBranchAndItsIcons) {
  ASSERT_EQ(4u, dodezeze::Leaves(Page().KindTree()).size());
  Page().SetMethod(1);
  EXPECT_EQ("1000", Page().GetView().value);
  Page().ToggleKind(0);  // 寿司
  ASSERT_TRUE(Idle());
  Page().ToggleKind(3);  // 内科医院
  ASSERT_TRUE(Idle());
  ASSERT_EQ(2u, Page().Branches().size());
  EXPECT_EQ("寿司"_sjv, Page().Branches()[0].text);
  EXPECT_EQ(1, Page().Branches()[0].marker);
  EXPECT_EQ(2, Page().Branches()[1].marker);
  ASSERT_EQ(1u, Page().Branches()[0].results.size());
  EXPECT_EQ("寿司太郎  ℡03-1234-5678   東京都千代田区丸の内"_sjv, Page().Branches()[0].results[0].line);
  EXPECT_EQ(2, Page().Total());
  EXPECT_EQ("2 件"_sjv, Page().GetView().countText);
  EXPECT_EQ("検索結果："_sjv, Page().GetView().caption);
  ASSERT_TRUE(host_.icons.has_value());
  EXPECT_EQ(SearchService::kCentreLon, host_.icons->refLon);
  // The icons of all branches go to the host as one list, in branch order. Each icon has the
  // marker number of its branch, so the second record has 2.
  ASSERT_EQ(2u, host_.icons->records.size());
  EXPECT_EQ(2, host_.icons->records[1].iconIndex);
  const auto request = RequestsTo("t_nearpoi").back();
  EXPECT_EQ("20101", Value(request, "sjnrd"));
  EXPECT_EQ("1000", Value(request, "rad"));

  // 3 is below the shortest distance of 100 m, yet the listing found before can still be shown:
  // showing a result does not depend on the value typed in.
  Page().SetValue("3");
  Page().OnShowOnMap(1, 0);
  EXPECT_EQ(4u, host_.framed.size());
  EXPECT_EQ(1, history_.GetCount(6));

  Page().ToggleKind(0);  // unticked: its branch and icons go
  ASSERT_EQ(1u, Page().Branches().size());
  ASSERT_TRUE(host_.icons.has_value());
  EXPECT_EQ(1u, host_.icons->records.size());
  EXPECT_EQ("1 件"_sjv, Page().GetView().countText);
  Page().ToggleKind(3);  // the last one: no icons, no count
  EXPECT_FALSE(host_.icons.has_value());
  EXPECT_FALSE(Page().GetView().countShown);
  EXPECT_TRUE(Page().GetView().combosEnabled);
}

TEST_F(TPNearPageTest, TheThirteenthBranchTakesTheFirstColourAgain) {
  for (int i = 0; i < 12; ++i) {
    // Each search ends before its kind is unticked, so every round runs a full search and leaves
    // no branch behind. The one branch at the end comes from the thirteenth tick and must have
    // marker 1, like the very first.
    Page().ToggleKind(0);
    ASSERT_TRUE(Idle());
    Page().ToggleKind(0);
  }
  Page().ToggleKind(0);
  ASSERT_TRUE(Idle());
  ASSERT_EQ(1u, Page().Branches().size());
  EXPECT_EQ(1, Page().Branches()[0].marker);
}

TEST_F(TPNearPageTest, ValueChecksAndTheMethodChange) {
  struct Case {
    int method;
    std::string value;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {0, "20", nullptr},  {0, "21", "指定件数は1件から20件までにして下さい。"_sj},
      {1, "100", nullptr}, {1, "5000", nullptr},
      {1, "99", "指定距離は100mから5000mまでにして下さい。"_sj}, {1, "5001", "指定距離は100mから5000mまでにして下さい。"_sj},
      {1, "1,000", "半角数字で値を入力してください。"_sj}, {0, "１"_sj, "半角数字で値を入力してください。"_sj},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // SetMethod unticks the kinds even when the method stays the same. The cases 100 and 5000 both
    // use method 1 and kind 1, and the second sends a request only because its toggle ticks the
    // kind again. The value is set afterwards, since SetMethod(1) fills in 1000 itself.
    Page().SetMethod(c.method);
    Page().SetValue(c.value);
    host_.messages.clear();
    const std::size_t sent = RequestsTo("t_nearpoi").size();
    Page().ToggleKind(1);
    ASSERT_TRUE(Idle());
    if (c.message == nullptr) {
      EXPECT_TRUE(host_.messages.empty());
      EXPECT_EQ(sent + 1, RequestsTo("t_nearpoi").size());
    } else {
      EXPECT_EQ(std::vector<std::string>{std::string(c.message)}, host_.messages);
      EXPECT_EQ(sent, RequestsTo("t_nearpoi").size());
    }
  }
  // The method change unticks every kind and removes the results.
  Page().SetMethod(1);
  Page().SetValue("1000");
  Page().ToggleKind(1);
  ASSERT_TRUE(Idle());
  ASSERT_EQ(1u, Page().Branches().size());
  Page().SetMethod(0);
  EXPECT_TRUE(Page().Branches().empty());
  EXPECT_FALSE(host_.icons.has_value());
  for (const dodezeze::KindNode* leaf : dodezeze::Leaves(Page().KindTree())) EXPECT_FALSE(leaf->checked);
}

TEST_F(TPNearPageTest, ADoubleClickedListingWithoutAPositionIsNeitherShownNorStored) {
  service_.Route("POST", SearchService::PathOf("t_nearpoi"), [](const testservice::RecordedRequest&) {
    return testservice::Reply(200, std::string("3250000\t1\t1\r\nid1\t0\t0\t") + "店"_sj + "\t" + "所"_sj +
                                       "\t1000001\t\t5\t10000\t10100\t10101\r\n");
  });
  Page().ToggleKind(0);
  ASSERT_TRUE(Idle());
  ASSERT_EQ(1u, Page().Branches().size());
  // Compared before and after the double click, so map updates made by the search itself do not
  // matter.
  const int updates = host_.mapUpdates;
  Page().OnResultDoubleClick(0, 0);
  EXPECT_EQ(updates, host_.mapUpdates);
  EXPECT_TRUE(host_.framed.empty());
  EXPECT_EQ(0, history_.GetCount(6));
  Page().OnShowOnMap(0, 0);
  EXPECT_EQ(0, history_.GetCount(6));
}

// Drives the search by telephone number. TelAnswer makes paged answers of any size, and AnswerTel
// installs it for the telephone path; tests that do not call it get the usual test data. Search()
// only presses the button, so a test can look at the page while the request is still running.
class TPTelPageTest : public SearchPageTest {
 protected:
  // An answer of the telephone CGI with total hits, paged by pos and cnt;
  // hit n lies at (n, n) milliseconds of arc, or at 0 when atZero.
  static testservice::Reply TelAnswer(const testservice::RecordedRequest& r, int total, bool atZero = false) {
    const std::string pos = Value(r, "pos"), cnt = Value(r, "cnt");
    const int first = std::max(1, std::atoi(pos.c_str()));
    // For 51 hits, pos 51 and cnt 50 give min(51, 100) = 51, so the second page has one line.
    // Unlike AnswerTPFree, a count of 0 gives no lines here.
    const int last = std::min(total, first + std::atoi(cnt.c_str()) - 1);
    std::string lines;
    for (int n = first; n <= last; ++n) {
      const std::string at = atZero ? "0" : std::to_string(n);
      lines += "id" + std::to_string(n) + "\t" + at + "\t" + at + "\t" + "店"_sj + std::to_string(n) + "\t" +
               "住所"_sj + std::to_string(n) + "\t1000001\t03-0000-" + std::to_string(n) + "\r\n";
    }
    // Hit 50 of 51 leaves last below total and gives the code for more pages; 50 of 50 gives the
    // code for the last page.
    const int code = total == 0 ? 3321000 : last < total ? 3320001 : 3320000;
    return testservice::Reply(200, std::to_string(code) + "\t" + std::to_string(std::max(0, last - first + 1)) + "\t" +
                                       std::to_string(total) + "\r\n" + lines);
  }
  CDodeZezeTelSearchPage& Page() { return *palette_->TPTelPage(); }
  bool Idle() {
    return Pump([&] { return Page().IsBusy() == 0; });
  }
  void Search(std::string_view number) {
    Page().SetNumber(number);
    Page().OnSearch();
  }
  void AnswerTel(int total, bool atZero = false) {
    service_.Route("POST", SearchService::PathOf("t_telpoi"),
                   [total, atZero](const testservice::RecordedRequest& r) { return TelAnswer(r, total, atZero); });
  }
};

// The length limit is 12 bytes, not characters. A full-width blank takes two bytes in Shift-JIS,
// so with ten digits it just fits, while 03-123-4567 is 11 bytes and has room for one half-width
// blank but not for two.
TEST(TelNumberCheck, DigitsHyphensBlanksAndLength) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"03-1234-5678", true},             // ten digits, two hyphens, 12 bytes
      {"0312345678", true},               {"031234567", true},
      {"03123456789", false},             // eleven digits
      {"03-12-34-5678", false},           // three hyphens
      {"　0312345678"_sj, true},          // behind a full-width blank
      {"０３１２３４５６７８"_sj, false},  // full-width digits
      {"03-123-4567  ", false},           // nine digits, two hyphens, two blanks: 13 bytes
      {"03-123-4567 ", true},             {"", false},
      {"03(1234)5678", false},            {"   ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.valid, CDodeZezeTelSearchPage::IsValidTelNumber(c.text)) << c.text;
}

TEST_F(TPTelPageTest, ANumberFoundOnceIsShownAndRecordedWithoutAClick) {
  SetSettingFlag(0x40000);
  Search("03-1234-5678");
  EXPECT_EQ("中止"_sjv, Page().GetView().searchText);
  EXPECT_FALSE(Page().GetView().numberEnabled);
  ASSERT_TRUE(Idle());
  const auto requests = RequestsTo("t_telpoi");
  ASSERT_EQ(1u, requests.size());
  // The hyphens are taken out before the number is sent.
  EXPECT_EQ("0312345678", Value(requests[0], "tno"));
  EXPECT_EQ("50", Value(requests[0], "cnt"));
  ASSERT_EQ(1u, Page().Listings().size());
  EXPECT_EQ(0u, Page().GetView().lines[0].find("寿司太郎\r\n  ℡03-1234-5678   東京都"_sj));
  EXPECT_EQ("1 件 (1/1 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  EXPECT_EQ("検索結果："_sjv, Page().GetView().caption);
  EXPECT_EQ(Page().Listings()[0].longitude, host_.lon);
  EXPECT_EQ(Page().Listings()[0].latitude, host_.lat);
  EXPECT_EQ(1, host_.focused);
  ASSERT_EQ(1, history_.GetCount(6));
  // The history entry gets the whole text of the list line here, while the name page stores only
  // the name of the listing.
  EXPECT_EQ(Page().GetView().lines[0], history_.GetEntry(6, 0)->name);
  EXPECT_EQ(0u, host_.clipboard.find("QUELMA,ﾀｳﾝﾍﾟｰｼﾞTEL,寿司太郎,0312345678,"_sj));
  // The number is kept as a keyword once it has found something; a number without hits is not
  // stored, as the next test shows.
  EXPECT_EQ(1, host_.words.GetCount(8));
  EXPECT_TRUE(Page().GetView().clearEnabled);
  EXPECT_FALSE(Page().GetView().nextEnabled);
}

TEST_F(TPTelPageTest, NoHitsAndInvalidNumbers) {
  Search("0399999999");
  ASSERT_TRUE(Idle());
  EXPECT_EQ(std::vector<std::string>{"該当するデータはありません"_sj}, Page().GetView().lines);
  EXPECT_EQ("0 件"_sjv, Page().GetView().countText);
  EXPECT_FALSE(Page().GetView().showEnabled);
  EXPECT_EQ(0, host_.words.GetCount(8));

  // The first search has ended by now. While one is running, the same button would stop it instead
  // of checking the new number.
  Search("03-12-34-5678");
  EXPECT_FALSE(Page().GetView().searchEnabled);
  EXPECT_EQ(std::vector<std::string>{"半角数字で９～１０桁の電話番号を入力してください。"_sj}, host_.messages);
  EXPECT_EQ(1u, RequestsTo("t_telpoi").size());
}

TEST_F(TPTelPageTest, FiftyOneHitsMakeTwoPages) {
  AnswerTel(51);
  Search("0300000000");
  ASSERT_TRUE(Idle());
  EXPECT_EQ(50u, Page().Listings().size());
  EXPECT_EQ("51 件 (1/2 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  EXPECT_TRUE(Page().GetView().nextEnabled);
  EXPECT_EQ(0, history_.GetCount(6));  // more than one: nothing shown by itself
  Page().OnNextPage();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(1u, Page().Listings().size());
  EXPECT_EQ("51 件 (2/2 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  EXPECT_FALSE(Page().GetView().nextEnabled);
  EXPECT_TRUE(Page().GetView().prevEnabled);
  // Page 2 starts at 50 + 1, since positions count from 1.
  EXPECT_EQ("51", Value(RequestsTo("t_telpoi").back(), "pos"));
  Page().OnPrevPage();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(50u, Page().Listings().size());
  EXPECT_FALSE(Page().GetView().prevEnabled);

  AnswerTel(50);
  Page().OnClear();
  Search("0300000000");
  ASSERT_TRUE(Idle());
  EXPECT_EQ("50 件 (1/1 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  EXPECT_FALSE(Page().GetView().nextEnabled);
  // Select counts from 0, so 49 is hit 50, which TelAnswer places at (50, 50).
  Page().Select(49);
  Page().OnShowOnMap();
  EXPECT_EQ(50, host_.lon);
  EXPECT_EQ(1, history_.GetCount(6));
}

TEST_F(TPTelPageTest, AListingWithoutAPositionIsNeitherShownNorStored) {
  AnswerTel(1, true);
  Search("0300000001");
  ASSERT_TRUE(Idle());
  ASSERT_EQ(1u, Page().Listings().size());
  // A single hit is shown by itself, so the zero counts below cover both that step and this press
  // of the button.
  Page().OnShowOnMap();
  EXPECT_EQ(0, host_.mapUpdates);
  EXPECT_EQ(0, history_.GetCount(6));
}

TEST_F(TPTelPageTest, StopEndsTheSearchAndItsLateAnswerIsIgnored) {
  HoldRoute("t_telpoi");
  Search("0312345678");
  // Waits until the service has the request, so that the stop meets a search whose answer is still
  // to come.
  ASSERT_TRUE(Pump([&] { return RequestsTo("t_telpoi").size() == 1; }));
  Page().OnSearch();  // the button reads "中止"
  EXPECT_EQ(0, Page().IsBusy());
  EXPECT_EQ("検索"_sjv, Page().GetView().searchText);
  EXPECT_TRUE(Page().GetView().numberEnabled);
  release_ = true;
  // Nothing is meant to happen after the release, so there is no condition to wait for. The fixed
  // time gives the late answer a chance to arrive and to be dropped.
  PumpFor(300);
  EXPECT_TRUE(Page().GetView().lines.empty());
  EXPECT_EQ(0, host_.words.GetCount(8));
}

}  // namespace
}  // namespace servicetest
