// The search palette and its address page against the local test service:
// the tab set, the result-code texts and positions, free-word search with
// paging, the drill-down from prefecture to block, the chosen result in
// both histories and on the map, stops and clears mid-search, and answers
// that arrive for a request that is no longer the page's.
#include "app/search/search_palette.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "app/common/registered_messages.h"
#include "app/search/address_search_page.h"
#include "app/search/history_search_page.h"
#include "app/search/search_string_history.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/virtual_keys.h"
#include "tests/app/search/page_fixture.h"
#include "tests/app/service/search_fixture.h"

using namespace plat::literals;
using testservice::RecordedRequest;
using testservice::Reply;

namespace servicetest {
namespace {

// The tests call the address page's handlers directly or send it window messages, then compare the
// page with what host_ recorded (map position, messages, keywords) and with the requests the
// service got. Palette, host and history live on the test thread, while a held route waits on a
// service thread; release_ is the one value both touch.
class SearchPaletteTest : public SearchClientTest {
 protected:
  void SetUp() override {
    SearchClientTest::SetUp();
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 360, 560}, WS_VISIBLE));
    MakePalette();
  }
  // Order matters here. release_ goes first, because a held route would otherwise keep its request
  // waiting for up to 30 seconds. The palette goes before its parent window, and the base class
  // comes last because the palette was built on its settings_ and table_.
  void TearDown() override {
    release_ = true;
    palette_.reset();
    parent_.Destroy();
    SearchClientTest::TearDown();
  }
  // Replaces the palette, with the old one gone before the new one is built. Tests call it again
  // after changing a setting that is read at creation. Pointers into the old palette, page_
  // included, are dead afterwards, so page_ is fetched anew.
  void MakePalette() {
    palette_.reset();
    palette_ = std::make_unique<CSearchPalette>(*settings_, *table_, host_, history_, parent_.Handle());
    ASSERT_TRUE(palette_->Create(RECT{0, 0, 350, 540}));
    page_ = palette_->AddressPage();
    ASSERT_NE(nullptr, page_);
  }
  // Answers reach the palette as window messages, so a wait has to run the message loop; sleeping
  // would block the very thing waited for. Gives up after 60000 ms, which the callers' ASSERT_TRUE
  // then reports.
  bool Pump(const std::function<bool()>& done) { return plat::Application::ProcessEventsUntil(done, 60000); }
  // The condition is never true, so the loop runs for the full time. Used to show that something
  // does not happen.
  void PumpFor(unsigned ms) { plat::Application::ProcessEventsUntil([] { return false; }, ms); }
  // Depth-first search for an exact text, starting with the children of under and not under
  // itself. The first match in tree order wins, so a text that can occur in several branches needs
  // a narrower under. Gives 0 when nothing matches.
  HTREEITEM Find(plat::ctl::TreeView& tree, std::string_view text, HTREEITEM under = TVI_ROOT) {
    for (HTREEITEM it = tree.GetChildItem(under); it != 0; it = tree.GetNextSiblingItem(it)) {
      if (tree.GetItemText(it) == text) return it;
      if (HTREEITEM found = Find(tree, text, it)) return found;
    }
    return 0;
  }
  // Counts direct children, not deeper ones. A placeholder counts as a child too, so a count of 1
  // does not prove that an item has been filled.
  int Children(plat::ctl::TreeView& tree, HTREEITEM item) {
    int n = 0;
    for (HTREEITEM it = tree.GetChildItem(item); it != 0; it = tree.GetNextSiblingItem(it)) ++n;
    return n;
  }
  // Opens an item of the list tree and waits for its children.
  HTREEITEM Open(std::string_view text) {
    plat::ctl::TreeView& tree = page_->ListTree();
    const HTREEITEM item = Find(tree, text);
    EXPECT_NE(0u, item) << text;
    EXPECT_TRUE(page_->OnItemExpanding(&tree, item));
    // Both conditions are needed. While the request runs the item has no child at all, and before
    // it or after a stop its child is the placeholder. The count is tested first, so the
    // placeholder check always has a child to look at.
    EXPECT_TRUE(Pump([&] { return Children(tree, item) > 0 && !CAddressTree::IsPlaceholder(&tree, tree.GetChildItem(item)); }));
    return item;
  }
  // Mode 0 is the free-word mode. This returns with the search still under way, so callers pump
  // until IsBusy() is 0 before they read the results.
  void FreeWord(std::string_view word) {
    page_->SetMode(0);
    page_->SetKeyword(word);
    page_->OnSearchButton();
  }
  // A route that answers only once release_ is set.
  void HoldRoute(const std::string& tag) {
    // Reset before the route is installed, so no request can slip through on the true left by an
    // earlier release.
    release_ = false;
    service_.Route("POST", testservice::SearchService::PathOf(tag), [this](const RecordedRequest&) {
      // Runs beside the test thread, which keeps pumping meanwhile. The loop ends by itself after
      // 6000 waits of 5 ms, about 30 seconds, well inside Pump's 60, so a test that never releases
      // still gets an answer: a success code with 0 rows of 0.
      for (int i = 0; i < 6000 && !release_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return Reply(200, "2110000\t0\t0\n");
    });
  }

  plat::Window parent_;
  PageHost host_;
  CSearchHistory history_;
  std::unique_ptr<CSearchPalette> palette_;
  // Owned by palette_ and valid until the next MakePalette().
  CAddressSearchPage* page_ = nullptr;
  std::atomic<bool> release_{true};
};

TEST_F(SearchPaletteTest, TabsFollowTheProgramIniAndTheHistoryTab) {
  // The installed PelmaroNavi.ini has [SEARCHTAB] history=0.
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), palette_->TabKinds());
  EXPECT_FALSE(palette_->ShowPage(10));
  // The values are read when the palette is made.
  auto& values = const_cast<AppIniValues&>(settings_->AppIni().Values());
  // Turning this value off takes kinds 7, 8 and 9 away, and historyTab adds kind 10. The settings
  // hand out const values, hence the cast. The existing palette does not change; the one made next
  // does.
  values.dodezezeTab = 0;
  values.historyTab = 1;
  MakePalette();
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 10}), palette_->TabKinds());
  EXPECT_FALSE(palette_->ShowPage(9));
  // Pages are addressed by kind and not by tab position: 10 is found although it is now the eighth
  // tab, and 9 is refused although there are still tabs.
  EXPECT_TRUE(palette_->ShowPage(10));
  EXPECT_EQ(-1, palette_->SelectTab(11));
  EXPECT_EQ("", palette_->TabText(8));
  EXPECT_EQ("履歴"_sjv, palette_->TabText(10));
  EXPECT_EQ(1, palette_->History().Add(6, "x", 1, 1));  // no phone-directory results without their tabs
  // Command 10 opens no page without the phone-directory tabs but still runs its kind.
  EXPECT_EQ(0, palette_->ExecSearchCommand(10, 0, nullptr));
  EXPECT_EQ(10, palette_->CurrentKind());
  EXPECT_EQ(-1, palette_->ExecSearchCommand(11, 0, nullptr));
}

TEST_F(SearchPaletteTest, ResultCodeTextsAndPositionTexts) {
  struct Case {
    int code;
    std::string text;
  } cases[] = {
      {2117000, "二重ログインかサーバエラーにより、アプリケーションを終了します。"_sj},
      {2119001, "データベースへのアクセスができません。検索パレットを終了します。"_sj},
      {2000000, "サーバへのアクセスに失敗しました。検索パレットを終了します。"_sj},
      {2110000, ""},
      {0, ""},
  };
  // A success code and 0 have no text, so an empty string means there is nothing to tell the user.
  for (const Case& c : cases) EXPECT_EQ(c.text, CSearchPalette::GetResultCodeMessage(c.code)) << c.code;
  char out[100];
  // Positions are in milliseconds of arc. 503000000 ms is 503000 s; 139 degrees take 500400 s, and
  // the remaining 2600 s are 43 minutes and 20 seconds. The second argument chooses between the
  // symbols (0) and the comma form (1).
  ASSERT_EQ(0, CSearchPalette::FormatDms(503000000, 0, out));
  EXPECT_STREQ("139°43′20.00″"_sj, out);
  CSearchPalette::FormatDms(503000000, 1, out);
  EXPECT_STREQ("139,43,20.00", out);
  // 128448.123 s less 35 degrees (126000 s) leaves 2448.123 s, which is 40 minutes and 48.123
  // seconds, shown with two decimals.
  CSearchPalette::FormatDms(128448123, 1, out);
  EXPECT_STREQ("35,40,48.12", out);
  EXPECT_EQ(-1, CSearchPalette::FormatDms(1, 1, nullptr));
}

TEST_F(SearchPaletteTest, FreeWordSearchCentresTheMapAndFillsBothHistories) {
  FreeWord("千代田"_sj);
  // Read before any event is pumped, so the answer cannot have been handled yet: the search button
  // already offers the stop and the page counts as busy.
  EXPECT_EQ("中止"_sjv, page_->GetView().searchText);
  EXPECT_EQ(1, page_->IsBusy());
  ASSERT_TRUE(Pump([&] { return page_->IsBusy() == 0; }));
  EXPECT_EQ(4, Children(page_->ResultTree(), TVI_ROOT));  // 千代田区 and three sub-districts
  EXPECT_EQ("4 件 (1/1 ﾍﾟｰｼﾞ)"_sjv, page_->GetView().countText);
  EXPECT_EQ("検索"_sjv, page_->GetView().searchText);
  EXPECT_EQ(testservice::SearchService::kCentreLon, host_.lon);  // the first hit
  EXPECT_EQ(testservice::SearchService::kCentreLat, host_.lat);
  // The first hit is recorded as an address (kind 1) without the user choosing it, while the typed
  // word goes to the separate keyword history of the host.
  ASSERT_EQ(1, palette_->History().GetCount(1));
  EXPECT_STREQ("東京都千代田区"_sj, palette_->History().GetEntry(1, 0)->name);
  ASSERT_EQ(1, host_.words.GetCount(0));
  EXPECT_EQ("千代田"_sjv, host_.words.GetAt(0, 0)->text);

  // Choosing the third hit shows it and records it.
  plat::ctl::TreeView& tree = page_->ResultTree();
  const HTREEITEM sub = Find(tree, "東京都千代田区丸の内二丁目"_sj);
  ASSERT_NE(0u, sub);
  tree.SelectItem(sub);
  page_->OnShowOnMap();
  // The service places this sub-district 120 metres from the centre in longitude, so the map must
  // have left the first hit.
  EXPECT_EQ(testservice::SearchService::kCentreLon + 120 * testservice::SearchService::kMsPerMetre, host_.lon);
  // The newest entry of a kind is at index 0, so the chosen hit now stands before the one recorded
  // by the search itself.
  EXPECT_STREQ("東京都千代田区丸の内二丁目"_sj, palette_->History().GetEntry(1, 0)->name);
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(SearchPaletteTest, NoHitFallsBackToTheAddressStringSearch) {
  FreeWord("存在しない"_sj);
  ASSERT_TRUE(Pump([&] { return !host_.messages.empty(); }));
  EXPECT_EQ("該当する住所がありませんでした。"_sjv, host_.messages.back());
  EXPECT_EQ("0 件"_sjv, page_->GetView().countText);
  // The free-word search without a hit leads to exactly one request to the address-string route.
  EXPECT_EQ(1u, RequestsTo("FreeAddrStr").size());
  // A keyword over 128 bytes is refused; 128 bytes are searched.
  FreeWord(std::string(129, 'a'));
  EXPECT_EQ("検索文字列は、128字以下にして下さい。"_sjv, host_.messages.back());
  EXPECT_EQ(0, page_->IsBusy());
  // Two full-width spaces count as blank, so the search button stays off although the entry is not
  // empty.
  page_->SetKeyword("　　"_sj);
  EXPECT_FALSE(page_->GetView().searchEnabled);
}

TEST_F(SearchPaletteTest, PagingMovesThroughTheHits) {
  service_.Route("POST", testservice::SearchService::PathOf("SrchFreeAddr"), [](const RecordedRequest& r) {
    const int pos = std::stoi(testservice::FormValue(r.body, "pos").value_or("1"));
    // pos counts from 1 and a page holds at most 50 rows: 1 gives 50 rows, 51 gives 50, and 101
    // gives min(50, 20) = 20.
    const int n = std::min(50, 120 - pos + 1);
    // The result code tells whether rows remain. At pos 51 the last row is 100, below 120, so
    // 2110001; at pos 101 it is 101 + 20 - 1 = 120, so 2110000. The row count and the total follow
    // in the same line.
    std::string body = std::string(pos + n - 1 < 120 ? "2110001" : "2110000") + "\t" + std::to_string(n) + "\t120\n";
    for (int i = 0; i < n; ++i)
      body += "\t13\t101\t\t\t" + std::to_string(testservice::SearchService::kCentreLat) + "\t" +
              std::to_string(testservice::SearchService::kCentreLon + pos + i) + "\t00000\tA" +
              std::to_string(pos + i) + "\n";
    return Reply(200, body);
  });
  FreeWord("A");
  ASSERT_TRUE(Pump([&] { return page_->IsBusy() == 0; }));
  EXPECT_EQ("120 件 (1/3 ﾍﾟｰｼﾞ)"_sjv, page_->GetView().countText);
  EXPECT_TRUE(page_->GetView().nextEnabled);
  EXPECT_FALSE(page_->GetView().prevEnabled);
  page_->OnNextPage();
  ASSERT_TRUE(Pump([&] { return page_->IsBusy() == 0; }));
  EXPECT_EQ("120 件 (2/3 ﾍﾟｰｼﾞ)"_sjv, page_->GetView().countText);
  EXPECT_TRUE(page_->GetView().nextEnabled);
  EXPECT_TRUE(page_->GetView().prevEnabled);
  EXPECT_EQ(50, page_->ResultTree().GetCount());
  // The second page starts at row 51 and replaces the first: the tree still holds 50 items.
  EXPECT_NE(0u, Find(page_->ResultTree(), "A51"));
  page_->OnNextPage();
  ASSERT_TRUE(Pump([&] { return page_->IsBusy() == 0; }));
  EXPECT_EQ(20, page_->ResultTree().GetCount());
  EXPECT_FALSE(page_->GetView().nextEnabled);
  EXPECT_TRUE(page_->GetView().prevEnabled);
  EXPECT_EQ("101", testservice::FormValue(RequestsTo("SrchFreeAddr").back().body, "pos").value_or(""));
  page_->OnNextPage();  // beyond the total: nothing
  EXPECT_EQ(3u, RequestsTo("SrchFreeAddr").size());
  EXPECT_EQ(1, host_.words.GetAt(0, 0)->accessCount);  // paging leaves the keyword history alone
}

TEST_F(SearchPaletteTest, DrillDownFromPrefectureToBlock) {
  EXPECT_EQ(1, page_->Mode());  // the page opens in list mode
  Open("東京都"_sj);
  Open("千代田区"_sj);
  Open("丸の内"_sj);
  const HTREEITEM chome = Open("一丁目"_sj);
  plat::ctl::TreeView& tree = page_->ListTree();
  // 1234 arrives as 500 + 500 + 234. Open() waits just for a first real child, so this also
  // requires that the page has the whole list by the time it shows one.
  EXPECT_EQ(1234, Children(tree, chome));  // fetched in blocks of 500
  const HTREEITEM block = Find(tree, "2番"_sj, chome);
  ASSERT_NE(0u, block);
  tree.SelectItem(block);
  page_->OnSelChanged(&tree);
  EXPECT_TRUE(page_->GetView().showEnabled);
  // The text is put together from the item and its ancestors: 東京都, 千代田区, 丸の内, 一丁目 and 2番, with
  // nothing between them.
  EXPECT_EQ("東京都千代田区丸の内一丁目2番"_sjv, page_->BuildAddressText(block));
  page_->OnShowOnMap();
  EXPECT_EQ(testservice::SearchService::kCentreLon + 112 * testservice::SearchService::kMsPerMetre, host_.lon);
  EXPECT_STREQ("東京都千代田区丸の内一丁目2番"_sj, palette_->History().GetEntry(1, 0)->name);
  // A parcel joins with "-".
  Open("1番"_sj);
  const HTREEITEM parcel = Find(tree, "2番地"_sj);
  ASSERT_NE(0u, parcel);
  EXPECT_EQ("東京都千代田区丸の内一丁目1番-2番地"_sjv, page_->BuildAddressText(parcel));
}

// The list's 地図表示 follows every move of the selection, also one the
// tree makes itself: 東京都 collapsed over its chosen city takes the
// selection, and a prefecture is no place to show.
TEST_F(SearchPaletteTest, TheAddressListFollowsASelectionMovedByACollapse) {
  palette_->Show(true);
  palette_->ShowPage(kPageAddress);
  const HTREEITEM tokyo = Open("東京都"_sj);
  plat::ctl::TreeView& tree = page_->ListTree();
  const HTREEITEM chuo = Find(tree, "中央区"_sj, tokyo);
  ASSERT_NE(0u, chuo);
  RECT r{};
  ASSERT_TRUE(tree.GetItemRect(chuo, &r, true));
  // The rectangle covers the label alone, so a point 2 pixels inside its left edge selects the
  // city and does not hit an expand button.
  tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(r.left + 2, (r.top + r.bottom) / 2));
  tree.SendMessage(WM_LBUTTONUP, 0, MakeLParam(r.left + 2, (r.top + r.bottom) / 2));
  ASSERT_EQ(chuo, tree.GetSelectedItem());
  EXPECT_TRUE(page_->ShowButton().IsEnabled());
  tree.Expand(tokyo, TVE_COLLAPSE);
  // Lets a selection notice that is still queued reach the page before the button is read.
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(tokyo, tree.GetSelectedItem());
  EXPECT_FALSE(page_->ShowButton().IsEnabled());
  EXPECT_FALSE(page_->GetView().showEnabled);
}

TEST_F(SearchPaletteTest, StopAndClearMidSearchLeaveThePageIdle) {
  HoldRoute("SrchAddr2");
  plat::ctl::TreeView& tree = page_->ListTree();
  const HTREEITEM tokyo = Find(tree, "東京都"_sj);
  ASSERT_TRUE(page_->OnItemExpanding(&tree, tokyo));
  // Waits until the service has the request, so that the stop meets one in flight and not one that
  // was never sent.
  ASSERT_TRUE(Pump([&] { return !RequestsTo("SrchAddr2").empty(); }));
  palette_->StopAllSearches();  // waits for the worker
  release_ = true;
  // Leaving the item puts the placeholder back.
  page_->OnSelChanging(&tree, tokyo);
  EXPECT_TRUE(CAddressTree::IsPlaceholder(&tree, tree.GetChildItem(tokyo)));

  HoldRoute("SrchFreeAddr");
  FreeWord("千代田"_sj);
  ASSERT_TRUE(Pump([&] { return !RequestsTo("SrchFreeAddr").empty(); }));
  // Clearing has to give up the running search. The route is released right after it, so a late
  // answer gets its chance to fill the tree or move the map, and the checks below show that it
  // does neither.
  page_->OnClear();
  release_ = true;
  PumpFor(300);  // nothing more arrives
  EXPECT_EQ(0, page_->IsBusy());
  EXPECT_EQ(0, page_->ResultTree().GetCount());
  EXPECT_EQ(0, host_.mapUpdates);
}

TEST_F(SearchPaletteTest, ClickingAwayFromAnOpeningItemStopsItsRequest) {
  palette_->Show(true);
  palette_->ShowPage(kPageAddress);
  HoldRoute("SrchAddr2");
  plat::ctl::TreeView& tree = page_->ListTree();
  const HTREEITEM tokyo = Find(tree, "東京都"_sj);
  // Tokyo must be the selected item first; the click on the other prefecture is then a move of the
  // selection away from it, which is what stops the request.
  tree.SelectItem(tokyo);
  ASSERT_TRUE(page_->OnItemExpanding(&tree, tokyo));
  ASSERT_TRUE(Pump([&] { return !RequestsTo("SrchAddr2").empty(); }));
  EXPECT_EQ(0u, tree.GetChildItem(tokyo));  // the placeholder went with the request
  // The user clicks another prefecture.
  const HTREEITEM osaka = Find(tree, "大阪府"_sj);
  // May scroll the tree, so the label's rectangle is read after it.
  tree.EnsureVisible(osaka);
  RECT label{};
  ASSERT_TRUE(tree.GetItemRect(osaka, &label, true));
  tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam((label.left + label.right) / 2, (label.top + label.bottom) / 2));
  tree.SendMessage(WM_LBUTTONUP, 0, MakeLParam((label.left + label.right) / 2, (label.top + label.bottom) / 2));
  release_ = true;
  EXPECT_EQ(osaka, tree.GetSelectedItem());
  EXPECT_TRUE(CAddressTree::IsPlaceholder(&tree, tree.GetChildItem(tokyo)));
  PumpFor(300);  // the stopped request's answer changes nothing
  EXPECT_TRUE(CAddressTree::IsPlaceholder(&tree, tree.GetChildItem(tokyo)));
}

TEST_F(SearchPaletteTest, AnswersForAnotherRequestAreIgnored) {
  FreeWord("千代田"_sj);
  ASSERT_TRUE(Pump([&] { return page_->IsBusy() == 0; }));
  const int requests = static_cast<int>(service_.Requests().size());
  // A new search is under way when a late answer of the first arrives.
  HoldRoute("SrchFreeAddr");
  FreeWord("中央"_sj);
  // Posted by hand as stand-alone answers, one of a free-word search that succeeded and one of an
  // address-string search, while the page waits for its own held answer.
  plat::PostMessage(palette_->Handle(), VornNetForPC_GetFreeWordAddress, 2110000, 0);
  plat::PostMessage(palette_->Handle(), VornNetForPC_GetFreeAddressStringforGUI, 0, 0);
  PumpFor(300);
  EXPECT_EQ(1, page_->IsBusy());  // still waiting for its own answer
  // Taking a foreign answer for an empty result would have started the address-string fallback.
  EXPECT_TRUE(RequestsTo("FreeAddrStr").empty());
  release_ = true;
  ASSERT_TRUE(Pump([&] { return page_->IsBusy() == 0; }));
  EXPECT_GT(static_cast<int>(service_.Requests().size()), requests);

  // A drill-down answer for an item that no longer exists changes nothing.
  plat::ctl::TreeView& list = page_->ListTree();
  page_->SetMode(1);
  // The answer message carries the tree item itself. Once the item is deleted the page must find
  // out that the handle is stale before it uses it, whatever the second parameter says; -1 and 0
  // are both tried.
  const HTREEITEM gone = Find(list, "北海道"_sj);
  list.DeleteItem(gone);
  const int count = list.GetCount();
  plat::PostMessage(palette_->Handle(), VornNetForPC_GetUnderAddress, gone, -1);
  plat::PostMessage(palette_->Handle(), VornNetForPC_GetUnderAddress, gone, 0);
  PumpFor(300);
  EXPECT_EQ(count, list.GetCount());
}

TEST_F(SearchPaletteTest, LineFailureAndSearchErrorsGoOffline) {
  // Sent and not posted, so the palette has handled it when the call returns. State 2 is just kept
  // here, while state 1 below takes the palette offline and releases the tool button.
  plat::SendMessage(palette_->Handle(), VornNetForPC_LineConnect, 2, 0);
  EXPECT_EQ(2, palette_->GetLineState());
  plat::SendMessage(palette_->Handle(), VornNetForPC_LineConnect, 1, 0);
  EXPECT_EQ(0, palette_->IsServerConnected());
  EXPECT_EQ(1, host_.offline);
  EXPECT_EQ(1, host_.released);
  EXPECT_EQ(0, plat::SendMessage(palette_->Handle(), VornNetForPC_GetServerStatus, 0, 0));
  EXPECT_TRUE(palette_->ReconnectServer());
  EXPECT_EQ(0, palette_->GetLineState());
  EXPECT_EQ(1, palette_->IsServerConnected());

  plat::SendMessage(palette_->Handle(), VornNetForPC_SearchError, 0, 1);
  EXPECT_EQ("通信中にエラーが発生しました。検索パレットを終了します。"_sjv, host_.messages.back());
  // The host's count runs on through the test: one from the line failure above and one from this
  // error.
  EXPECT_EQ(2, host_.offline);
}

// A search that fails on the line empties the address page's list: 地図表示
// and クリア, enabled over the hits before, follow the empty list.
TEST_F(SearchPaletteTest, AFailedSearchLeavesNoButtonOverTheEmptyList) {
  palette_->Show(true);
  palette_->ShowPage(kPageAddress);
  CSkinRadioButton& name = page_->ModeRadio(0);
  name.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(2, 2));
  name.SendMessage(WM_LBUTTONUP, 0, MakeLParam(2, 2));
  ASSERT_TRUE(Pump([&] { return page_->Mode() == 0; }));
  plat::ctl::ComboBox& keyword = page_->KeywordCombo();
  keyword.UserType("千代田"_sj);
  plat::ctl::DispatchKeyMessage(plat::ctl::MSG{keyword.Handle(), WM_KEYDOWN, VK_RETURN, 1});
  ASSERT_TRUE(Pump([&] { return page_->IsBusy() == 0; }));
  const HTREEITEM sub = Find(page_->ResultTree(), "東京都千代田区丸の内二丁目"_sj);
  page_->ResultTree().SelectItem(sub);
  page_->OnSelChanged(&page_->ResultTree());
  plat::ctl::Control* show = page_->GetDlgItemControl(address_ids::kShowButton);
  plat::ctl::Control* clear = page_->GetDlgItemControl(address_ids::kClearButton);
  // Without this the two checks at the end would prove nothing, since the buttons might have been
  // off all along.
  ASSERT_TRUE(show->IsEnabled());
  ASSERT_TRUE(clear->IsEnabled());
  // No search is running at this point; the error still has to remove the hits of the finished
  // one.
  plat::SendMessage(palette_->Handle(), VornNetForPC_SearchError, 0, 1);
  EXPECT_EQ("通信中にエラーが発生しました。検索パレットを終了します。"_sjv, host_.messages.back());
  EXPECT_EQ(page_->ResultTree().GetCount(), 0);
  EXPECT_FALSE(show->IsEnabled());
  EXPECT_FALSE(clear->IsEnabled());
}

TEST_F(SearchPaletteTest, TheAddressPageControlsFollowWhatTheUserDoes) {
  palette_->Show(true);
  palette_->ShowPage(kPageAddress);
  // The page opens in list mode with its radio button checked.
  CSkinRadioButton& name = page_->ModeRadio(0);
  CSkinRadioButton& list = page_->ModeRadio(1);
  EXPECT_EQ(1, page_->Mode());
  EXPECT_EQ(0, name.GetCheckState());
  EXPECT_EQ(1, list.GetCheckState());
  // The name radio button switches to free-word mode.
  name.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(2, 2));
  name.SendMessage(WM_LBUTTONUP, 0, MakeLParam(2, 2));
  ASSERT_TRUE(Pump([&] { return page_->Mode() == 0; }));
  EXPECT_EQ(1, name.GetCheckState());
  EXPECT_EQ(0, list.GetCheckState());
  EXPECT_TRUE(page_->ResultTree().IsVisible());
  EXPECT_FALSE(page_->ListTree().IsVisible());
  EXPECT_TRUE(palette_->PrefectureCombo().IsEnabled());
  // Typing enables 検索; Enter in the keyword entry searches.
  plat::ctl::ComboBox& keyword = page_->KeywordCombo();
  EXPECT_FALSE(page_->SearchButton().IsEnabled());
  keyword.UserType("千代田"_sj);
  EXPECT_TRUE(page_->SearchButton().IsEnabled());
  plat::ctl::DispatchKeyMessage(plat::ctl::MSG{keyword.Handle(), WM_KEYDOWN, VK_RETURN, 1});
  // The answer is handled in the message loop, which has not run since Enter, so the page is seen
  // in mid-search: the button offers the stop, and the keyword and prefecture entries are locked
  // until the search ends.
  EXPECT_EQ("中止"_sjv, page_->SearchButton().GetWindowText());
  EXPECT_FALSE(keyword.IsEnabled());
  EXPECT_FALSE(palette_->PrefectureCombo().IsEnabled());
  ASSERT_TRUE(Pump([&] { return page_->IsBusy() == 0; }));
  EXPECT_EQ("検索"_sjv, page_->SearchButton().GetWindowText());
  EXPECT_TRUE(keyword.IsEnabled());
  EXPECT_TRUE(palette_->PrefectureCombo().IsEnabled());
  auto* count = page_->GetDlgItemControl(address_ids::kCountText);
  ASSERT_NE(nullptr, count);
  EXPECT_EQ("4 件 (1/1 ﾍﾟｰｼﾞ)"_sjv, count->GetWindowText());
  EXPECT_TRUE(count->IsVisible());
  // The searched word is in the keyword list, selected.
  ASSERT_EQ(1, keyword.GetCount());
  EXPECT_EQ("千代田"_sjv, keyword.GetLBText(0));
  EXPECT_EQ(0, keyword.GetCurSel());
  // 地図表示 by its button shows the selected hit.
  const HTREEITEM sub = Find(page_->ResultTree(), "東京都千代田区丸の内二丁目"_sj);
  page_->ResultTree().SelectItem(sub);
  page_->OnSelChanged(&page_->ResultTree());
  plat::SendMessage(page_->Handle(), WM_COMMAND, MakeWParam(address_ids::kShowButton, BN_CLICKED), 0);
  EXPECT_STREQ("東京都千代田区丸の内二丁目"_sj, palette_->History().GetEntry(1, 0)->name);
  // Up in the keyword entry opens its list and is swallowed.
  plat::ctl::MSG up{keyword.Handle(), WM_KEYDOWN, VK_UP, 1};
  EXPECT_TRUE(plat::ctl::PreTranslate(up));
  EXPECT_TRUE(keyword.GetDroppedState());
  keyword.ShowDropDown(false);
}

// Collapsing a prefecture over its selected ward selects the prefecture,
// and the page follows: 地図表示 goes off with the ward.
TEST_F(SearchPaletteTest, ACollapseThatTakesTheSelectionReachesThePage) {
  palette_->Show(true);
  palette_->ShowPage(kPageAddress);
  plat::ctl::TreeView& tree = page_->ListTree();
  const HTREEITEM tokyo = Open("東京都"_sj);
  const HTREEITEM ward = Find(tree, "千代田区"_sj, tokyo);
  ASSERT_NE(0u, ward);
  const auto press = [&](POINT p) {
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x, p.y));
    tree.SendMessage(WM_LBUTTONUP, 0, MakeLParam(p.x, p.y));
  };
  RECT label{};
  tree.EnsureVisible(ward);
  ASSERT_TRUE(tree.GetItemRect(ward, &label, true));
  press(POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2});
  ASSERT_EQ(ward, tree.GetSelectedItem());
  plat::ctl::Control* show = page_->GetDlgItemControl(address_ids::kShowButton);
  ASSERT_NE(nullptr, show);
  EXPECT_TRUE(show->IsEnabled());
  // Read after the earlier EnsureVisible(), which may have scrolled the prefecture to another
  // place.
  ASSERT_TRUE(tree.GetItemRect(tokyo, &label, true));
  // The expand button sits in the indent to the left of the label, so half an indent left of the
  // label's edge hits it.
  press(POINT{label.left - tree.GetIndent() / 2, (label.top + label.bottom) / 2});  // its button
  EXPECT_EQ(tokyo, tree.GetSelectedItem());
  EXPECT_FALSE(page_->GetView().showEnabled);
  EXPECT_FALSE(show->IsEnabled());
}

TEST_F(SearchPaletteTest, PrefectureRangeAndCloseButton) {
  plat::ctl::ComboBox& range = palette_->PrefectureCombo();
  // 全国 at index 0 and the 47 prefectures after it.
  ASSERT_EQ(48, range.GetCount());
  EXPECT_EQ("全国"_sjv, range.GetLBText(0));
  EXPECT_EQ("北海道"_sjv, range.GetLBText(1));
  EXPECT_EQ("沖縄県"_sjv, range.GetLBText(47));
  range.UserChoose(13);
  // The range is static, shared by whichever palette exists, which is why the new palette below
  // starts with it.
  EXPECT_EQ(13, CSearchPalette::PrefectureIndex());
  MakePalette();  // the range survives the palette
  EXPECT_EQ(13, palette_->PrefectureCombo().GetCurSel());
  // Puts the shared range back to 全国, or tests that run later in the same process would start with
  // this one.
  CSearchPalette::SetPrefectureIndex(0);
  plat::SendMessage(palette_->Handle(), WM_COMMAND, MakeWParam(palette_ids::kClose, BN_CLICKED), 0);
  EXPECT_EQ(1, host_.released);
}

// The history page over a store with entries of several kinds.
class HistoryPageTest : public SearchPaletteTest {
 protected:
  // The base class has already made a palette, without a history tab because the ini turns it off.
  // The tab is read at creation, so the value is set and the palette made a second time; page
  // belongs to that second one.
  void SetUp() override {
    SearchPaletteTest::SetUp();
    auto& values = const_cast<AppIniValues&>(settings_->AppIni().Values());
    values.historyTab = 1;
    MakePalette();
    page = palette_->HistoryPage();
    ASSERT_NE(nullptr, page);
  }
  // The history page, owned by the palette like the inherited page_, which is still the address
  // page.
  CHistorySearchPage* page = nullptr;
};

TEST_F(HistoryPageTest, LinesShowEachKindAsItsTextAndAnEmptyFilterSaysSo) {
  auto& h = palette_->History();
  ASSERT_EQ(0, h.AddFull(2, "駅前ホテル"_sj, "", "", "東京都千代田区"_sj, 10, 20));
  ASSERT_EQ(0, h.AddFull(2, "喫茶店"_sj, "03-1111", "1000001", "丸の内"_sj, 11, 21));
  ASSERT_EQ(0, h.AddFull(2, "本屋"_sj, "03-2222", "", "大手町"_sj, 12, 22));
  ASSERT_EQ(0, h.Add(5, "1000001\r\n東京都千代田区"_sj, 13, 23));
  ASSERT_EQ(0, h.Add(1, std::string(500, 'a').c_str(), 14, 24));
  ASSERT_TRUE(palette_->ShowPage(kPageHistory));
  // The newest entry comes first, so this is the reverse of the order of adding. The 500 letters
  // are cut to 397, the postal entry shows just the part before its line break, and a facility
  // gets a second line with the parts it has. A space follows the name in the entry that has a
  // postal code.
  const std::vector<std::string> expected = {
      std::string(397, 'a'),
      "1000001",
      "本屋\r\n  ℡03-2222  大手町"_sj,
      "喫茶店 \r\n  ℡03-1111 〒1000001 丸の内"_sj,
      "駅前ホテル\r\n  東京都千代田区"_sj,
  };
  ASSERT_EQ(expected.size(), page->Lines().size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], page->Lines()[i].text) << i;
  EXPECT_EQ(5, page->List().GetCount());
  EXPECT_TRUE(page->Button(history_ids::kShowButton).IsEnabled());  // the first line is selected
  EXPECT_TRUE(page->Button(history_ids::kDeleteAllButton).IsEnabled());

  page->FilterCombo().UserChoose(4);  // 経緯度: none stored
  // The notice is itself a line of the list, so one line does not mean one entry; the buttons have
  // to be off over it.
  ASSERT_EQ(1u, page->Lines().size());
  EXPECT_EQ("履歴が保存されていません。"_sjv, page->Lines()[0].text);
  EXPECT_FALSE(page->Button(history_ids::kShowButton).IsEnabled());
  EXPECT_FALSE(page->Button(history_ids::kDeleteButton).IsEnabled());
  EXPECT_FALSE(page->Button(history_ids::kDeleteAllButton).IsEnabled());
  // Called past the disabled button: the handler itself must cope with the notice line, which has
  // no entry behind it.
  page->OnShowOnMap();
  EXPECT_EQ(0, host_.mapUpdates);
}

TEST_F(HistoryPageTest, ShowRecordsAgainAndDeleteRemovesExactlyTheSelectedEntries) {
  auto& h = palette_->History();
  for (const char* name : {"A", "B", "C", "D"}) ASSERT_EQ(0, h.Add(1, name, 100, 200));  // one timestamp, most likely
  ASSERT_TRUE(palette_->ShowPage(kPageHistory));
  // Show the third line (B): the map moves and B goes to the top.
  page->List().SetCurSel(2);
  // The list runs D, C, B, A, so index 2 is B. Showing it moves the entry to the top instead of
  // adding a copy, which gives B, D, C, A.
  page->OnShowOnMap();
  EXPECT_EQ(1, host_.mapUpdates);
  EXPECT_STREQ("B", h.GetEntry(0, 0)->name);
  EXPECT_EQ("B", page->Lines()[0].text);

  // Lines 1 and 3 (D and A) selected: two lines disable 地図表示.
  plat::ctl::ListBox& list = page->List();
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, list.GetItemHeightAt(0) + 2));
  int y = 0;
  for (int i = 0; i < 3; ++i) y += list.GetItemHeightAt(i);
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MakeLParam(5, y + 2));
  EXPECT_EQ((std::vector<int>{1, 3}), list.GetSelItems());
  EXPECT_TRUE(page->Button(history_ids::kDeleteButton).IsEnabled());
  EXPECT_FALSE(page->Button(history_ids::kShowButton).IsEnabled());
  plat::ctl::MSG del{list.Handle(), WM_KEYDOWN, VK_DELETE, 1};
  // The Delete key asks through the host before it removes anything. The entries share one
  // position and probably one timestamp, so neither can tell them apart, yet D and A must go while
  // B and C stay.
  EXPECT_TRUE(plat::ctl::PreTranslate(del));
  EXPECT_EQ("選択されている履歴を削除してもよろしいですか？"_sjv, host_.messages.back());
  ASSERT_EQ(2, h.GetCount(0));
  EXPECT_STREQ("B", h.GetEntry(0, 0)->name);
  EXPECT_STREQ("C", h.GetEntry(0, 1)->name);

  page->OnDeleteAll();
  EXPECT_EQ(0, h.GetCount(0));
  EXPECT_EQ("履歴が保存されていません。"_sjv, page->Lines()[0].text);
}

// 地図表示 on an entry puts the line of its kind's page on the clipboard
// (when the setting asks for it), whichever page found it.
TEST_F(HistoryPageTest, ShowingAnEntryCopiesTheLineOfItsKindsPage) {
  // The palette already exists, so unlike the tab settings this flag takes effect without making a
  // new one.
  const_cast<RegistryValues&>(settings_->Registry().Values()).settingFlag = 0x40000;
  // 503000000 ms gives 139,43,20.00 as above; 128460000 ms is 126000 s for 35 degrees plus 2460 s,
  // exactly 41 minutes.
  const std::string at = ",\"139,43,20.00\",\"35,41,00.00\"";
  const struct {
    int kind;
    std::string name, tel, address, line;
  } cases[] = {
      {1, "東京都千代田区"_sj, "", "", "QUELMA,住所,東京都千代田区"_sj + at},
      {2, "喫茶店"_sj, "03-1111-2222", "丸の内"_sj, "QUELMA,施設,喫茶店,0311112222,丸の内"_sj + at},
      {3, "12000031*4", "", "", "QUELMA,ﾏｯﾌﾟｺｰﾄﾞ,12000031*4"_sj + at},
      {4, "経度 139°43′20.00″ \r\n 緯度  35°41′00.00″ "_sj, "", "", "QUELMA,経緯度"_sj + at},
      {5, "100-0001", "", "", "QUELMA,郵便番号,1000001"_sj + at},
      {6, "寿司太郎"_sj, "03-1234-5678", "東京都千代田区丸の内"_sj, "QUELMA,ﾀｳﾝﾍﾟｰｼﾞ業種,寿司太郎,0312345678,東京都千代田区丸の内"_sj + at},
  };
  // Phone numbers and postal codes lose their hyphens on the way to the clipboard, and kind 4
  // leaves its name out because the position already ends the line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Kind 0 stands for all kinds, so the entry added next is the sole one and index 0 must be it.
    palette_->History().RemoveKind(0);
    ASSERT_EQ(0, palette_->History().AddFull(c.kind, c.name.c_str(), c.tel.c_str(), "", c.address.c_str(), 503000000,
                                             128460000));
    // A line left from the case before must not be able to satisfy this one.
    host_.clipboard.clear();
    ASSERT_TRUE(palette_->ShowPage(kPageHistory));
    page->List().SetCurSel(0);
    page->OnShowOnMap();
    EXPECT_EQ(c.line, host_.clipboard);
  }
}

}  // namespace
}  // namespace servicetest
