// The favourites palette over a local contents store filled in the test:
// the date page's searches and rows, the progress text, the buttons by
// selection and the centring of the map.
#include "app/favorites/palette/mybox_palette.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/common/registered_messages.h"
#include "app/favorites/palette/import_pages.h"
#include "app/favorites/store/local_contents.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/system_metrics.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/virtual_keys.h"
#include "tests/app/favorites/favorites_fixture.h"
#include "tests/support/links/mybox_palette_host_double.h"

using namespace plat::literals;
using namespace mybox_ids;

namespace favtest {
namespace {

// The main frame's part: hands the store's answers to the palette.
class AnswerWindow : public plat::Window {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (palette != nullptr && msg == VornNetForPC_SearchMyBox && (lParam & 0xFF) == 1)
      palette->OnSearchMyBox(wParam, lParam);
    if (palette != nullptr && msg == VornNetForPC_SearchMyFolder) palette->OnSearchMyFolder(wParam, lParam);
    if (palette != nullptr && msg == VornNetForPC_SearchMyBoxGenre && lParam == 3) palette->OnSearchGenre(wParam, lParam);
    return Window::WindowProc(msg, wParam, lParam);
  }
  CMyBoxPalette* palette = nullptr;
};

class MyBoxPaletteTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    ASSERT_TRUE(frame_.Create(0, RECT{0, 0, 300, 600}, WS_OVERLAPPED));
    palette_ = std::make_unique<CMyBoxPalette>(frame_.Handle(), host_);
    ASSERT_TRUE(palette_->Create());
    palette_->MoveWindow(RECT{0, 0, 300, 600});
    plat::Application::ProcessPendingEvents();  // the radio buttons' first notification
    ASSERT_TRUE(answers_.Create(0, RECT{0, 0, 10, 10}, WS_OVERLAPPED));
    answers_.palette = palette_.get();
    store_.SetNotifyWindow(answers_.Handle());
    palette_->ShowTab(CMyBoxPalette::kDateTab);
  }
  void TearDown() override {
    answers_.palette = nullptr;
    answers_.Destroy();
    palette_.reset();
    frame_.Destroy();
    StoreFixture::TearDown();
  }
  // Adds a favourite changed at the given time.
  std::int32_t AddAt(std::string_view title, plat::LocalTime when, std::string_view genre = "A0100",
                     std::string_view sub = "01") {
    TestClock::now = when;
    EXPECT_EQ(store_.AddObject(Place(title, genre, sub)), 1);
    return store_.Objects().back().detail.dtno;
  }
  // Hands the store's posted answers to the palette as the main frame does.
  // The store's answers delivered, and those of the searches they start.
  void Answer() {
    for (int i = 0; i < 8; ++i) plat::Application::ProcessPendingEvents();
  }
  CMyBoxDatePage& Page() { return *palette_->DatePage(); }
  // The rows as their records give them; a message row (no record) as "-".
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < Page().List().GetCount(); ++i) {
      const auto* record = reinterpret_cast<const tagSMYBOXDATA*>(Page().List().GetItemData(i));
      rows.push_back(record == nullptr ? "-" : MyBoxResultRowText(*record));
    }
    return rows;
  }
  bool Enabled(int id) { return palette_->Button(id).IsEnabled(); }
  void Choose(int id, const std::string& text) {
    plat::ctl::ComboBox& c = Page().Combo(id);
    for (int i = 0; i < c.GetCount(); ++i)
      if (c.GetLBText(i) == text) c.SetCurSel(i);
    Page().SendMessage(WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(id), CBN_SELCHANGE), 0);
  }
  void SetRange(const char* by, const char* bm, const char* bd, const char* ey, const char* em, const char* ed) {
    Page().RangeRadio().SetCheckState(1);
    plat::Application::ProcessPendingEvents();
    Choose(kBeginYear, by);
    Choose(kBeginMonth, bm);
    Choose(kBeginDay, bd);
    Choose(kEndYear, ey);
    Choose(kEndMonth, em);
    Choose(kEndDay, ed);
  }

  plat::Window frame_;
  AnswerWindow answers_;
  linkstest::RecordingMyBoxPaletteHost host_{store_};
  std::unique_ptr<CMyBoxPalette> palette_;
};

TEST_F(MyBoxPaletteTest, RecentSearchListsNewestFirstAndCountsRoutesAndPositionsApart) {
  AddAt("old", {2024, 3, 1, 9, 0, 0});
  AddAt("new", {2024, 4, 23, 18, 30, 0});
  AddAt("route", {2024, 4, 24, 0, 0, 0}, "A1100");
  AddAt("self", {2024, 4, 25, 0, 0, 0}, "A1000");
  window_.Take();

  Page().OnSearch();
  EXPECT_EQ(palette_->Requester(), CMyBoxPalette::kByDate);
  EXPECT_TRUE(palette_->TimerRunning());
  Answer();

  EXPECT_EQ(Rows(), (std::vector<std::string>{"new  4/23\r\n  comment", "old  3/1\r\n  comment"}));
  EXPECT_EQ(Page().CountLabel().GetWindowText(), "2 件   ﾙｰﾄ 1 件 自己位置 1 件"_sj);
  EXPECT_EQ(Page().Caption().GetWindowText(), "検索結果："_sj);
  EXPECT_EQ(Page().resultCount, 2);
  EXPECT_EQ(Page().List().GetSelItems(), std::vector<int>{0});
  EXPECT_EQ(palette_->Requester(), CMyBoxPalette::kNone);
  EXPECT_FALSE(palette_->TimerRunning());
  for (int id : {kChange, kDelete, kDetails, kShowMap, kOrganize}) EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(MyBoxPaletteTest, RangeOfOneDayListsThatDayAndAnInvertedRangeIsRefused) {
  AddAt("before", {2024, 4, 22, 23, 59, 59});
  AddAt("morning", {2024, 4, 23, 0, 0, 0});
  AddAt("night", {2024, 4, 23, 23, 59, 59});
  AddAt("after", {2024, 4, 24, 0, 0, 0});
  window_.Take();

  SetRange("2024", "4", "23", "2024", "4", "23");
  Page().OnSearch();
  Answer();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"night  4/23\r\n  comment", "morning  4/23\r\n  comment"}));

  // An end before the begin: refused with the message, the rows stay.
  Choose(kEndDay, "22");
  Page().OnSearch();
  EXPECT_EQ(host_.messages, std::vector<std::string>{"検索終了時間が開始時間よりも以前に設定されています。"_sj});
  EXPECT_EQ(palette_->Requester(), CMyBoxPalette::kNone);
  EXPECT_EQ(Rows().size(), 2u);

  // The palette's re-run after a change shows no message.
  palette_->RefreshAll();
  EXPECT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(MyBoxPaletteTest, NothingFoundShowsTheMessageRowAndDisablesTheItemButtons) {
  Page().OnSearch();
  Answer();
  EXPECT_EQ(Rows(), std::vector<std::string>{"-"});
  EXPECT_EQ(Page().CountLabel().GetWindowText(), "0 件"_sj);
  for (int id : {kChange, kDelete, kDetails, kShowMap}) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(kOrganize));
}

// The genre page's tree over the store's genres and its favourites.
class MyBoxGenrePageTest : public MyBoxPaletteTest {
 protected:
  void SetUp() override {
    MyBoxPaletteTest::SetUp();
    ASSERT_TRUE(plat::fs::WriteFileAtomic(
        FilePath(), "[GNR]\r\nN\v2\r\nD\v2024-01-01-00-00-00\r\n"
                    "G\vA0100\vfood\v01\v2\r\nS\v01\vjapanese\v0101\r\nS\v02\vwestern\v0102\r\n"
                    "G\vA0200\vstay\v02\v1\r\nS\v01\vinn\v0201\r\n[OBJ]\r\nN\v0\r\n"));
    ASSERT_EQ(store_.ReadFile("taro", owner_.cacheFolder), 0);
    palette_->ShowTab(CMyBoxPalette::kGenreTab);
  }
  CMyBoxGenrePage& Genre() { return *palette_->GenrePage(); }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    CMyBoxGenreTree& tree = Genre().Tree();
    for (HTREEITEM g = tree.GetRootItem(); g != 0; g = tree.GetNextSiblingItem(g)) {
      texts.push_back(tree.GetItemText(g));
      for (HTREEITEM s = tree.GetChildItem(g); s != 0; s = tree.GetNextSiblingItem(s))
        texts.push_back(tree.GetItemText(s) + (Genre().IsOpen(s) ? " *" : ""));
    }
    return texts;
  }
  HTREEITEM Sub(int genre, int sub) {
    CMyBoxGenreTree& tree = Genre().Tree();
    HTREEITEM g = tree.GetRootItem();
    for (int i = 0; i < genre; ++i) g = tree.GetNextSiblingItem(g);
    HTREEITEM s = tree.GetChildItem(g);
    for (int i = 0; i < sub; ++i) s = tree.GetNextSiblingItem(s);
    return s;
  }
};

TEST_F(MyBoxGenrePageTest, NoFavouritesShowTheOneNodeThatCannotOpen) {
  Genre().Refresh();
  EXPECT_EQ(Texts(), std::vector<std::string>{"登録されているデータがありません。"_sj});
  Genre().Tree().SelectItem(Genre().Tree().GetRootItem());
  Genre().ToggleSelectedSubGenre();
  EXPECT_EQ(palette_->Requester(), CMyBoxPalette::kNone);
}

TEST_F(MyBoxGenrePageTest, OpeningASubGenreListsItsFavouritesAndRefreshReopensIt) {
  AddAt("sushi", {2024, 4, 1, 0, 0, 0}, "A0100");
  AddAt("tempura", {2024, 4, 2, 0, 0, 0}, "A0100");
  AddAt("pasta", {2024, 4, 3, 0, 0, 0}, "A0100", "02");
  AddAt("ryokan", {2024, 4, 4, 0, 0, 0}, "A0200");
  AddAt("home", {2024, 4, 5, 0, 0, 0}, "A1000");
  window_.Take();
  Genre().Refresh();
  // Sub-genres with an icon of their own leave room for it, as genres do.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"　　food(3件)"_sj, "　　japanese(2件)"_sj, "　　western(1件)"_sj,
                                              "　　stay(1件)"_sj, "　　inn(1件)"_sj}));

  // A genre node does not open; a sub-genre opens by Space and by its state image.
  Genre().Tree().SelectItem(Genre().Tree().GetRootItem());
  Genre().ToggleSelectedSubGenre();
  EXPECT_EQ(palette_->Requester(), CMyBoxPalette::kNone);
  Genre().OnTreeClick(Sub(0, 0));
  EXPECT_EQ(palette_->Requester(), CMyBoxPalette::kGenreItems);
  Answer();
  ASSERT_EQ(Genre().List().GetCount(), 2);
  EXPECT_EQ(CMyBoxGenrePage::RowText(*reinterpret_cast<const tagSMYBOXDATA*>(Genre().List().GetItemData(0))),
            "tempura 4/2\r\n comment");
  EXPECT_EQ(Genre().CountLabel().GetWindowText(), "2 件"_sj);
  EXPECT_TRUE(Enabled(kChange));

  // Refresh after another favourite: the same sub-genre is open with its new count.
  AddAt("soba", {2024, 4, 6, 0, 0, 0}, "A0100");
  Genre().Refresh();
  Answer();
  EXPECT_EQ(Texts()[1], "　　japanese(3件) *"_sj);
  EXPECT_EQ(Genre().List().GetCount(), 3);

  // Its state image again: closed, the list empty.
  Genre().OnTreeClick(Sub(0, 0));
  EXPECT_EQ(Genre().List().GetCount(), 0);
  EXPECT_FALSE(Genre().subGenreOpen);
  EXPECT_FALSE(Enabled(kChange));
}

// The genre list loaded again from outside the page (the register panel's
// genres read anew) keeps the open sub-genre open with its list; Right on a
// genre node expands it as a tree does.
TEST_F(MyBoxGenrePageTest, AReloadKeepsTheOpenSubGenreAndRightExpandsAGenre) {
  AddAt("sushi", {2024, 4, 1, 0, 0, 0}, "A0100");
  AddAt("pasta", {2024, 4, 3, 0, 0, 0}, "A0100", "02");
  window_.Take();
  Genre().Refresh();
  Genre().OnTreeClick(Sub(0, 1));
  Answer();
  ASSERT_EQ(Genre().List().GetCount(), 1);
  palette_->ReloadGenreList();
  Answer();
  EXPECT_EQ(Texts()[2], "　　western(1件) *"_sj);
  EXPECT_EQ(Genre().List().GetCount(), 1);

  CMyBoxGenreTree& tree = Genre().Tree();
  const HTREEITEM food = tree.GetRootItem();
  tree.Expand(food, TVE_COLLAPSE);
  tree.SelectItem(food);
  plat::ctl::MSG right{tree.Handle(), WM_KEYDOWN, VK_RIGHT, 0};
  plat::ctl::DispatchKeyMessage(right);
  EXPECT_NE(tree.GetItemState(food, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
}

class MyBoxKeywordPageTest : public MyBoxGenrePageTest {
 protected:
  void SetUp() override {
    MyBoxGenrePageTest::SetUp();
    palette_->ShowTab(CMyBoxPalette::kKeywordTab);
  }
  CMyBoxKeywordPage& Keyword() { return *palette_->KeywordPage(); }
  void Search(const std::string& text) {
    Keyword().Keyword().SetWindowText(text);
    Keyword().OnSearch();
    Answer();
  }
  std::vector<std::string> TreeTexts() {
    std::vector<std::string> texts;
    CMyBoxGenreTree& tree = Keyword().Tree();
    for (HTREEITEM g = tree.GetRootItem(); g != 0; g = tree.GetNextSiblingItem(g)) {
      texts.push_back(tree.GetItemText(g));
      for (HTREEITEM c = tree.GetChildItem(g); c != 0; c = tree.GetNextSiblingItem(c))
        texts.push_back(tree.GetItemText(c));
    }
    return texts;
  }
};

TEST_F(MyBoxKeywordPageTest, TwoWordsFindTheirGenresAndTheCheckedSubGenreListsItsFavourites) {
  AddAt("green tea", {2024, 4, 1, 0, 0, 0}, "A0100");
  AddAt("cake shop", {2024, 4, 2, 0, 0, 0}, "A0100");
  AddAt("tea house", {2024, 4, 3, 0, 0, 0}, "A0200");
  AddAt("coffee", {2024, 4, 4, 0, 0, 0}, "A0100", "02");
  window_.Take();

  Search("  tea   cake ");
  EXPECT_EQ(Keyword().Keyword().GetWindowText(), "tea cake");
  EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"　　food"_sj, "　　japanese"_sj, "　　stay"_sj, "　　inn"_sj}));
  EXPECT_EQ(host_.history, std::vector<std::string>{"tea cake"});
  EXPECT_EQ(Keyword().SearchButton().GetWindowText(), "検索"_sj);

  const HTREEITEM japanese = Keyword().Tree().GetChildItem(Keyword().Tree().GetRootItem());
  Keyword().ChooseSubGenre(japanese, true);
  EXPECT_EQ(palette_->Requester(), CMyBoxPalette::kKeywordItems);
  Answer();
  ASSERT_EQ(Keyword().List().GetCount(), 2);  // either word matches
  EXPECT_EQ(Keyword().CountLabel().GetWindowText(), "2 件"_sj);
  EXPECT_EQ(MyBoxResultRowText(*reinterpret_cast<const tagSMYBOXDATA*>(Keyword().List().GetItemData(0))),
            "cake shop  4/2\r\n  comment");
  EXPECT_EQ(Keyword().List().GetSelItems(), std::vector<int>{0});

  // The checked sub-genre clicked again: unchecked, list empty, buttons off.
  Keyword().ChooseSubGenre(japanese, true);
  EXPECT_FALSE(Keyword().IsChecked(japanese));
  EXPECT_EQ(Keyword().List().GetCount(), 0);
  EXPECT_FALSE(Keyword().waiting);
  EXPECT_FALSE(Enabled(kChange));
}

TEST_F(MyBoxKeywordPageTest, ThreeWordsAreRefusedAndAnIdeographicSpaceJoinsOneWord) {
  AddAt("tea　cake"_sj, {2024, 4, 1, 0, 0, 0}, "A0100");
  AddAt("cake", {2024, 4, 2, 0, 0, 0}, "A0200");
  window_.Take();
  Search("a b c");
  EXPECT_EQ(host_.messages, std::vector<std::string>{"検索キーワードは、2つまでしか指定できません。"_sj});
  EXPECT_EQ(palette_->Requester(), CMyBoxPalette::kNone);

  // Nothing found: the message node, and the keyword is not kept.
  Search("zzz");
  EXPECT_EQ(TreeTexts(), std::vector<std::string>{"キーワードを含むお気に入りはありません。"_sj});
  EXPECT_TRUE(host_.history.empty());
  EXPECT_FALSE(Enabled(kDelete));

  // One word with an ideographic space in it: "cake" alone is not searched.
  Search("tea　cake"_sj);
  EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"　　food"_sj, "　　japanese"_sj}));
}

TEST_F(MyBoxKeywordPageTest, AChangedFavouriteIsRefreshedInItsRowAndDeleteKeyAsksFirst) {
  AddAt("tea one", {2024, 4, 1, 0, 0, 0}, "A0100");
  const std::int32_t changed = AddAt("tea two", {2024, 4, 2, 0, 0, 0}, "A0100");
  window_.Take();
  Search("tea");
  Keyword().ChooseSubGenre(Keyword().Tree().GetChildItem(Keyword().Tree().GetRootItem()), true);
  Answer();
  ASSERT_EQ(Keyword().List().GetCount(), 2);
  Keyword().List().SetSel(-1, false);
  Keyword().List().SetSel(0, true);  // "tea two", the newest

  palette_->OnChange();
  Answer();
  tagSMYBOXUPD upd{};
  upd.dtno = changed;
  upd.lon = -1;
  upd.lat = -1;
  Set(upd.title, "renamed");
  Set(upd.cmt, "new note");
  ASSERT_EQ(store_.UpdateObject(upd, 0), 1);
  window_.Take();
  palette_->RefreshCurrentSearch();
  const auto* row = reinterpret_cast<const tagSMYBOXDATA*>(Keyword().List().GetItemData(0));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->dtno, changed);
  EXPECT_STREQ(row->title, "renamed");
  EXPECT_STREQ(row->cmt, "new note");

  // Delete typed in the keyword box edits the text and deletes nothing.
  host_.messages.clear();
  plat::ctl::MSG typing{Keyword().Keyword().Handle(), WM_KEYDOWN, VK_DELETE, 0};
  palette_->PreTranslateMessage(typing);
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(host_.messages.empty());

  // Delete in the list with the favourites set shown asks before deleting.
  plat::ctl::MSG key{Keyword().List().Handle(), WM_KEYDOWN, VK_DELETE, 0};
  palette_->PreTranslateMessage(key);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(host_.messages, std::vector<std::string>{"お気に入りデータを削除してもよろしいですか？"_sj});
}

TEST_F(MyBoxKeywordPageTest, DeletedRowsGoByTheirWholeNumber) {
  tagSMYBOXDATA twelve{}, hundredTwelve{};
  twelve.dtno = 12;
  hundredTwelve.dtno = 112;
  Keyword().AddResultItem(hundredTwelve);
  Keyword().AddResultItem(twelve);
  Keyword().RemoveDeletedItems("112");
  ASSERT_EQ(Keyword().List().GetCount(), 1);
  EXPECT_EQ(reinterpret_cast<const tagSMYBOXDATA*>(Keyword().List().GetItemData(0))->dtno, 12);
  EXPECT_EQ(Keyword().CountLabel().GetWindowText(), "1 件"_sj);
  Keyword().RemoveDeletedItems("1,12");
  ASSERT_EQ(Keyword().List().GetCount(), 1);
  EXPECT_EQ(Keyword().List().GetItemData(0), 0u);
  EXPECT_FALSE(Enabled(kChange));
}

TEST_F(MyBoxPaletteTest, ProgressTextCyclesDotsUntilTheAnswer) {
  AddAt("one", {2024, 4, 1, 0, 0, 0});
  window_.Take();
  Page().OnSearch();
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    palette_->SendMessage(WM_TIMER, CMyBoxPalette::kProgressTimer, 0);
    seen.push_back(Page().Caption().GetWindowText());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"検索中."_sj, "検索中.."_sj, "検索中..."_sj, "検索中"_sj}));
  Answer();
  EXPECT_EQ(Page().Caption().GetWindowText(), "検索結果："_sj);
  EXPECT_FALSE(palette_->TimerRunning());
}

TEST_F(MyBoxPaletteTest, AbandonedOrFailedSearchesLeaveTheListEmpty) {
  AddAt("one", {2024, 4, 1, 0, 0, 0});
  window_.Take();
  // The mode changed while the answer was on its way: it is dropped.
  Page().OnSearch();
  Page().RangeRadio().SetCheckState(1);
  Page().SendMessage(VornNetForPC_SelChangeCheckBtn, 0, 0);  // before the answer arrives
  EXPECT_FALSE(Page().Waiting());
  Answer();
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(palette_->Requester(), CMyBoxPalette::kNone);

  // A failed answer resets the caption.
  Page().RecentRadio().SetCheckState(1);
  plat::Application::ProcessPendingEvents();
  Page().OnSearch();
  palette_->SendMessage(WM_TIMER, CMyBoxPalette::kProgressTimer, 0);
  host_.answerOk = false;
  Answer();
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Page().Caption().GetWindowText(), "検索結果："_sj);
  EXPECT_FALSE(palette_->TimerRunning());
}

TEST_F(MyBoxPaletteTest, ButtonsFollowTheSelectionAndTheMemoChange) {
  AddAt("a", {2024, 4, 1, 0, 0, 0});
  AddAt("b", {2024, 4, 2, 0, 0, 0});
  window_.Take();
  Page().OnSearch();
  Answer();

  // Two rows selected: only delete stays usable.
  Page().List().SetSel(1, true);
  NMHDR change{palette_->Tabs().Handle(), static_cast<UINT_PTR>(kTabs), TCN_SELCHANGE};
  palette_->SendMessage(WM_NOTIFY, kTabs, reinterpret_cast<LPARAM>(&change));
  EXPECT_FALSE(Enabled(kChange));
  EXPECT_FALSE(Enabled(kDetails));
  EXPECT_FALSE(Enabled(kShowMap));
  EXPECT_TRUE(Enabled(kDelete));

  // One row selected again through the list.
  Page().List().SetSel(1, false);
  Page().SendMessage(WM_COMMAND, MakeWParam(kDateList, LBN_SELCHANGE), 0);
  EXPECT_TRUE(Enabled(kChange));
  EXPECT_TRUE(Enabled(kDetails));
  EXPECT_TRUE(Enabled(kShowMap));

  // A memo favourite being changed on the map keeps change, delete and organise off.
  host_.memo = true;
  palette_->EnableItemButtons(true);
  EXPECT_FALSE(Enabled(kChange));
  EXPECT_FALSE(Enabled(kDelete));
  EXPECT_FALSE(Enabled(kOrganize));
  EXPECT_TRUE(Enabled(kDetails));

  // Offline the organise button stays off.
  host_.memo = false;
  host_.online = false;
  palette_->EnableItemButtons(true);
  EXPECT_TRUE(Enabled(kChange));
  EXPECT_FALSE(Enabled(kOrganize));
}

TEST_F(MyBoxPaletteTest, ChosenFavouriteCentresTheMapAndOneWithoutPositionIsRefused) {
  AddAt("here", {2024, 4, 1, 0, 0, 0});
  window_.Take();
  Page().OnSearch();
  Answer();
  Page().List().SetCurSel(0);
  Page().SendMessage(WM_COMMAND, MakeWParam(kDateList, LBN_DBLCLK), 0);
  ASSERT_EQ(host_.mapCalls.size(), 1u);
  EXPECT_EQ(host_.mapCalls[0].lon, 502920000);
  EXPECT_EQ(host_.mapCalls[0].lat, 128448000);
  EXPECT_EQ(host_.mapCalls[0].scale, -1.0);
  EXPECT_EQ(host_.mapCalls[0].angle, -1.0);
  EXPECT_EQ(host_.focus, 1);

  tagSMYBOXDATA none{};
  none.lon = 502920000;
  palette_->CenterMapOnItem(&none);
  palette_->CenterMapOnItem(nullptr);
  EXPECT_EQ(host_.mapCalls.size(), 1u);
  EXPECT_EQ(host_.messages, std::vector<std::string>(2, "選択されたデータには、経緯度情報がありません。"_sj));
}

TEST_F(MyBoxPaletteTest, ChangedFavouriteIsSelectedAgainAfterTheRefresh) {
  AddAt("a", {2024, 4, 1, 0, 0, 0});
  const std::int32_t b = AddAt("b", {2024, 3, 1, 0, 0, 0});
  AddAt("c", {2024, 2, 1, 0, 0, 0});
  window_.Take();
  palette_->RecordChange(b, CMyBoxPalette::kDateTab);
  palette_->RefreshAll();
  Answer();
  EXPECT_EQ(Page().List().GetSelItems(), std::vector<int>{1});
  ASSERT_FALSE(host_.mapCalls.empty());
  EXPECT_EQ(host_.mapCalls[0].lon, 0);
  EXPECT_EQ(host_.mapCalls[0].scale, 0.0);
}

TEST_F(MyBoxPaletteTest, MonthChoiceRefillsTheDaysKeepingThePosition) {
  Page().RangeRadio().SetCheckState(1);
  plat::Application::ProcessPendingEvents();
  Choose(kBeginYear, "2008");
  Choose(kBeginMonth, "1");
  Choose(kBeginDay, "31");
  Choose(kBeginMonth, "2");
  EXPECT_EQ(Page().Combo(kBeginDay).GetCount(), 29);
  EXPECT_EQ(Page().Combo(kBeginDay).GetLBText(Page().Combo(kBeginDay).GetCurSel()), "29");
  // The year alone refills nothing; the month does.
  Choose(kBeginYear, "2009");
  EXPECT_EQ(Page().Combo(kBeginDay).GetCount(), 29);
  Choose(kBeginMonth, "2");
  EXPECT_EQ(Page().Combo(kBeginDay).GetCount(), 28);
  EXPECT_EQ(Page().Combo(kBeginDay).GetLBText(Page().Combo(kBeginDay).GetCurSel()), "28");
}

// Each page with a tree over its list: dragging the bar between them moves
// the bar, the tree's bottom and the list's top by the same distance, and
// never closer than 10 pixels to the tree's top or the list's bottom.
TEST_F(MyBoxPaletteTest, DraggingTheSplitterBarSharesTheHeightBetweenTreeAndList) {
  struct PageCase {
    const char* name;
    plat::Window* page;
    int treeId;
    HWND list;
  };
  const PageCase cases[] = {
      {"folder", palette_->FolderPage(), kFolderTree, palette_->FolderPage()->List().Handle()},
      {"genre", palette_->GenrePage(), kGenreTree, palette_->GenrePage()->List().Handle()},
      {"keyword", palette_->KeywordPage(), kKeywordTree, palette_->KeywordPage()->List().Handle()},
      {"imported file", palette_->FilePage(), 1421, palette_->FilePage()->List().Handle()},
      {"imported keyword", palette_->ImportKeywordPage(), 1400, palette_->ImportKeywordPage()->List().Handle()},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.page, nullptr);
    const HWND bar = plat::ctl::FindChildById(*c.page, kSplitter);
    const HWND tree = plat::ctl::FindChildById(*c.page, c.treeId);
    ASSERT_NE(bar, 0u);
    ASSERT_NE(tree, 0u);
    // Drawn as a separator, never with its template text.
    const auto* drawn = dynamic_cast<const CSkinStatic*>(plat::Window::FromHandle(bar));
    ASSERT_NE(drawn, nullptr);
    EXPECT_NE(drawn->separatorMode, 0);
    auto inPage = [&](HWND w) {
      const RECT r = plat::ctl::GetWindowRect(w);
      const POINT a = c.page->ScreenToClient(POINT{r.left, r.top});
      const POINT b = c.page->ScreenToClient(POINT{r.right, r.bottom});
      return RECT{a.x, a.y, b.x, b.y};
    };
    auto drag = [&](int from, int to) {
      plat::SendMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, from));
      plat::SendMessage(bar, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(5, (from + to) / 2));
      plat::SendMessage(bar, WM_LBUTTONUP, 0, MakeLParam(5, to));
    };
    const RECT bar0 = inPage(bar), tree0 = inPage(tree), list0 = inPage(c.list);
    ASSERT_GT(list0.bottom - tree0.top, 60);

    drag(1, 21);  // 20 pixels down
    EXPECT_EQ(inPage(bar).top, bar0.top + 20);
    EXPECT_EQ(inPage(tree).bottom, tree0.bottom + 20);
    EXPECT_EQ(inPage(c.list).top, list0.top + 20);
    EXPECT_EQ(inPage(c.list).bottom, list0.bottom);
    EXPECT_EQ(inPage(tree).top, tree0.top);

    drag(1, -5000);  // far above the tree: stops 10 pixels below its top
    EXPECT_EQ(inPage(bar).top, tree0.top + 10);
    drag(1, 5000);  // far below the list: stops 10 pixels above its bottom
    EXPECT_EQ(inPage(bar).top, list0.bottom - 10);
    EXPECT_EQ(inPage(c.list).bottom, list0.bottom);
  }
}

// Resizing the palette lays every page out again: the panes take the page's
// width less 10 pixels, the result texts stay 5 pixels above its bottom, and
// a height change goes to the list alone or is shared between tree and list
// (half to the tree, rounded toward zero), neither pane lower than 10 pixels.
TEST_F(MyBoxPaletteTest, ResizingThePaletteLaysEveryPageOutToItsSize) {
  enum Share { kListOnly, kHalves };
  struct PageCase {
    const char* name;
    plat::Window* page;
    int treeId, listId;
    Share share;
    bool barSpansPage;
  };
  const PageCase cases[] = {
      {"folder", palette_->FolderPage(), kFolderTree, kFolderList, kHalves, true},
      {"genre", palette_->GenrePage(), kGenreTree, kGenreList, kHalves, true},
      {"keyword", palette_->KeywordPage(), kKeywordTree, kKeywordList, kHalves, false},
      {"date", palette_->DatePage(), 0, kDateList, kListOnly, false},
      {"imported file", palette_->FilePage(), import_ids::kFileTree, import_ids::kList, kListOnly, true},
      {"imported date", palette_->ImportDatePage(), 0, import_ids::kList, kListOnly, false},
      {"imported keyword", palette_->ImportKeywordPage(), import_ids::kGenreTree, import_ids::kKeywordList, kHalves,
       true},
  };
  struct Layout {
    RECT client, tree, bar, list, caption, count;
  };
  auto measure = [](plat::Window& page, int treeId, int listId) {
    auto inPage = [&](int id) {
      const HWND w = plat::ctl::FindChildById(page, id);
      if (w == 0) return RECT{};
      const RECT r = plat::ctl::GetWindowRect(w);
      const POINT a = page.ScreenToClient(POINT{r.left, r.top});
      const POINT b = page.ScreenToClient(POINT{r.right, r.bottom});
      return RECT{a.x, a.y, b.x, b.y};
    };
    return Layout{page.GetClientRect(), treeId != 0 ? inPage(treeId) : RECT{}, treeId != 0 ? inPage(kSplitter) : RECT{},
                  inPage(listId), inPage(kResultCaption), inPage(kResultCount)};
  };
  // Grown wider and higher, then lower than at the start, then far too low.
  for (const RECT size : {RECT{0, 0, 410, 760}, RECT{0, 0, 330, 520}, RECT{0, 0, 300, 280}}) {
    std::vector<Layout> before;
    for (const PageCase& c : cases) before.push_back(measure(*c.page, c.treeId, c.listId));
    palette_->MoveWindow(size);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const PageCase& c = cases[i];
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.right) + "x" + std::to_string(size.bottom));
      const Layout was = before[i], now = measure(*c.page, c.treeId, c.listId);
      const int cx = now.client.right, cy = now.client.bottom;
      ASSERT_GT(cx, 200);
      EXPECT_EQ(now.list.left, 5);
      EXPECT_EQ(now.list.right, cx - 5);
      EXPECT_EQ(now.caption.bottom, cy - 5);
      EXPECT_EQ(now.count.bottom, cy - 5);
      EXPECT_LE(now.count.right, cx - 5);
      EXPECT_LT(now.list.bottom, now.caption.top);
      const int grown = cy - was.client.bottom;
      const int treeH = now.tree.bottom - now.tree.top, listH = now.list.bottom - now.list.top;
      const int treeWas = was.tree.bottom - was.tree.top, listWas = was.list.bottom - was.list.top;
      if (c.treeId == 0) {
        EXPECT_EQ(listH, listWas + grown);
        continue;
      }
      EXPECT_EQ(now.tree.left, 5);
      EXPECT_EQ(now.tree.right, cx - 5);
      EXPECT_EQ(now.bar.left, c.barSpansPage ? 0 : 5);
      EXPECT_EQ(now.bar.right, c.barSpansPage ? cx : cx - 5);
      EXPECT_EQ(now.tree.top, was.tree.top);
      EXPECT_EQ(now.bar.top - now.tree.bottom, was.bar.top - was.tree.bottom);
      EXPECT_EQ(now.list.top - now.bar.top, was.list.top - was.bar.top);
      const int toTree = c.share == kHalves ? grown / 2 : 0;
      if (treeWas + toTree >= 10 && listWas + grown - toTree >= 10) {
        EXPECT_EQ(treeH, treeWas + toTree);
        EXPECT_EQ(listH, listWas + grown - toTree);
      } else {
        EXPECT_GE(treeH, 10);
        EXPECT_GE(listH, 10);
      }
    }
  }
}

// A rectangle of a child in its parent's client coordinates.
RECT RectIn(const plat::Window& parent, HWND child) {
  const RECT r = plat::ctl::GetWindowRect(child);
  const POINT a = parent.ScreenToClient(POINT{r.left, r.top});
  const POINT b = parent.ScreenToClient(POINT{r.right, r.bottom});
  return RECT{a.x, a.y, b.x, b.y};
}

// Text width in a control's own font.
int TextWidth(const plat::ctl::Control& c, std::string_view text) {
  const auto dc = plat::draw::DC::CreateMemory();
  dc->SelectFont(c.GetFont());
  return dc->GetTextExtent(text).cx;
}

TEST_F(MyBoxPaletteTest, CountLabelsShowNoTemplateTextBeforeTheFirstSearch) {
  const struct {
    const char* name;
    CSkinStatic& count;
  } cases[] = {
      {"folder", palette_->FolderPage()->CountLabel()},
      {"date", palette_->DatePage()->CountLabel()},
      {"genre", palette_->GenrePage()->CountLabel()},
      {"keyword", palette_->KeywordPage()->CountLabel()},
      {"imported file", palette_->FilePage()->CountLabel()},
      {"imported date", palette_->ImportDatePage()->CountLabel()},
      {"imported keyword", palette_->ImportKeywordPage()->CountLabel()},
  };
  for (const auto& c : cases) EXPECT_EQ(c.count.GetWindowText(), "") << c.name;
}

// Each date list shows its widest number whole (a year's four digits, a
// month's or a day's two), and each row of lists and labels runs left to
// right without one covering the next.
TEST_F(MyBoxPaletteTest, DateListsShowTheirNumbersWhole) {
  // The list's text area: its width less the drop button and a 4-pixel frame and margin each side.
  const int dropButton = plat::ctl::GetSystemMetrics(SM_CXVSCROLL);
  const struct {
    const char* name;
    plat::Window& page;
  } pages[] = {{"favourites", Page()}, {"imported", *palette_->ImportDatePage()}};
  // One row of the page: year list, "年", month list, "月", day list, "日から" or "日まで".
  const int rows[2][6] = {{kBeginYear, 1410, kBeginMonth, 1413, kBeginDay, 1414},
                          {kEndYear, 1416, kEndMonth, 1418, kEndDay, 1420}};
  for (const auto& p : pages) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(p.name) + " row of " + std::to_string(row[0]));
      int left = 0;
      for (int i = 0; i < 6; ++i) {
        const HWND child = plat::ctl::FindChildById(p.page, row[i]);
        ASSERT_NE(child, HWND{0}) << row[i];
        const RECT r = RectIn(p.page, child);
        EXPECT_GE(r.left, left) << row[i] << " overlaps the control before it";
        left = r.right;
        if (i % 2 != 0) continue;
        auto* list = dynamic_cast<plat::ctl::ComboBox*>(plat::Window::FromHandle(child));
        ASSERT_NE(list, nullptr) << row[i];
        ASSERT_GT(list->GetCount(), 0) << row[i];
        int widest = 0;
        for (int k = 0; k < list->GetCount(); ++k) widest = std::max(widest, TextWidth(*list, list->GetLBText(k)));
        EXPECT_GE(r.right - r.left - dropButton - 8, widest) << row[i];
      }
    }
  }
}

TEST_F(MyBoxPaletteTest, CommandButtonsFitTheirTextsInsideThePaletteInBothSets) {
  // The palette at its template's size.
  palette_->MoveWindow(RECT{0, 0, 240, 480});
  for (bool imported : {false, true}) {
    SCOPED_TRACE(imported ? "imported set" : "favourites set");
    palette_->ImportRadio().SetCheckState(imported ? 1 : 0);
    palette_->FavouritesRadio().SetCheckState(imported ? 0 : 1);
    plat::Application::ProcessPendingEvents();
    EXPECT_EQ(palette_->Button(kOrganize).GetWindowText(),
              imported ? "お気に入りに追加"_sj : "お気に入りの整理"_sj);
    const RECT client = palette_->GetClientRect();
    for (const std::initializer_list<int> row :
         {std::initializer_list<int>{kOrganize, kChange, kDelete, kDetails}, {kImport, kExport, kShowMap}}) {
      int right = 0;
      for (int id : row) {
        plat::ctl::Button& b = palette_->Button(id);
        SCOPED_TRACE(b.GetWindowText());
        const RECT r = RectIn(*palette_, b.Handle());
        EXPECT_GE(r.left, std::max(3, right));
        EXPECT_LE(r.right, client.right - 3);
        // The text within the button's 2-pixel frame and a 2-pixel margin each side.
        EXPECT_LE(TextWidth(b, b.GetWindowText()) + 8, r.right - r.left);
        right = r.right;
      }
    }
  }
}

TEST_F(MyBoxPaletteTest, PageCountTextOfTheImportedPagesFitsBeforeTheJumpButton) {
  palette_->ImportRadio().SetCheckState(1);
  palette_->FavouritesRadio().SetCheckState(0);
  plat::Application::ProcessPendingEvents();
  const struct {
    const char* name;
    CImportListPage& page;
  } cases[] = {
      {"file", *palette_->FilePage()},
      {"date", *palette_->ImportDatePage()},
      {"keyword", *palette_->ImportKeywordPage()},
  };
  for (const auto& c : cases) {
    for (const std::string text : {"/1 ﾍﾟｰｼﾞ"_sj, "/200 ﾍﾟｰｼﾞ"_sj}) {
      SCOPED_TRACE(std::string(c.name) + " " + text);
      c.page.PageCountLabel().SetWindowText(text);
      const RECT label = RectIn(c.page, c.page.PageCountLabel().Handle());
      const RECT jump = RectIn(c.page, plat::ctl::FindChildById(c.page, import_ids::kJump));
      EXPECT_LE(c.page.PageCountLabel().GetTextWidth(), label.right - label.left);
      EXPECT_LE(label.right, jump.left);
      EXPECT_LE(jump.right, c.page.GetClientRect().right - 3);
    }
  }
}

TEST(MyBoxPaletteRules, SplitterBarStaysTenPixelsInsideThePanes) {
  const struct {
    int wanted, upperTop, lowerBottom, top;
  } cases[] = {
      {50, 0, 100, 50}, {5, 0, 100, 10}, {95, 0, 100, 90}, {-20, 0, 100, 10}, {30, 20, 35, 30},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CPaneSplitterBar::ClampTop(c.wanted, c.upperTop, c.lowerBottom), c.top) << c.wanted;
}

TEST(MyBoxPaletteRules, DaysInMonthAndPaneHeights) {
  EXPECT_EQ(DaysInMonth(2008, 2), 29);
  EXPECT_EQ(DaysInMonth(2009, 2), 28);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2024, 4), 30);
  EXPECT_EQ(DaysInMonth(2024, 12), 31);
  EXPECT_EQ(DaysInMonth(2024, 13), 0);

  struct Case {
    int upper, lower, wantUpper, wantLower;
  } cases[] = {{50, 50, 50, 50}, {4, 60, 10, 54}, {4, 12, 10, 10}, {60, 3, 53, 10}, {12, 3, 10, 10}};
  for (const Case& c : cases) {
    int u = c.upper, l = c.lower;
    CMyBoxPalette::BalancePaneHeights(&u, &l);
    EXPECT_EQ(u, c.wantUpper) << c.upper << "," << c.lower;
    EXPECT_EQ(l, c.wantLower) << c.upper << "," << c.lower;
  }
  CMyBoxPalette::BalancePaneHeights(nullptr, nullptr);
}

}  // namespace
}  // namespace favtest

namespace favtest {
namespace {

class MyBoxFolderPageTest : public MyBoxPaletteTest {
 protected:
  void SetUp() override {
    MyBoxPaletteTest::SetUp();
    host_.answerOk = true;
    // The service's folder records tell how many child folders each has.
    AddFolder("旅行"_sj, kRootFolderId, "000000000000000001", 1);
    AddFolder("Dummy", kRootFolderId, "000000000000000002", 0);
    AddFolder("温泉"_sj, "000000000000000001", "000000000000000011", 0);
    AddIn("top", kRootFolderId);
    AddIn("trip", "000000000000000001");
    AddIn("spa", "000000000000000011");
    AddIn("dummy's", "000000000000000002");
    palette_->ShowTab(CMyBoxPalette::kFolderTab);
    Folder().ClearAll(true);  // the root counts the favourites added above
  }
  void AddFolder(std::string_view name, std::string_view parent, std::string_view id, int children) {
    ASSERT_EQ(store_.AddFolder(name, parent, id), 1);
    for (const tagSLOCALFOLDER& top : store_.Folders()) {
      auto set = [&](const tagSLOCALFOLDER& f) {
        if (FieldText(f.folder.fid) == id) const_cast<tagSLOCALFOLDER&>(f).folder.childCount = children;
      };
      set(top);
      for (const tagSLOCALFOLDER& child : top.children) set(child);
    }
  }
  void AddIn(std::string_view title, std::string_view folder) {
    tagSMYBOXADD add = Place(title);
    Set(add.fid, folder);
    ASSERT_EQ(store_.AddObject(add), 1);
  }
  CMyBoxFolderPage& Folder() { return *palette_->FolderPage(); }
  // The node with this text, depth first; 0 when none.
  HTREEITEM Node(const std::string& text, HTREEITEM from = 0) {
    plat::ctl::TreeView& tree = Folder().Tree();
    for (HTREEITEM n = from == 0 ? tree.GetChildItem(TVI_ROOT) : tree.GetChildItem(from); n != 0;
         n = tree.GetNextSiblingItem(n)) {
      if (tree.GetItemText(n) == text) return n;
      if (HTREEITEM found = Node(text, n)) return found;
    }
    return 0;
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (int i = 0; i < Folder().List().GetCount(); ++i) {
      const auto* record = reinterpret_cast<const tagSMYBOXDATA*>(Folder().List().GetItemData(i));
      titles.emplace_back(record == nullptr ? "-" : std::string(FieldText(record->title)));
    }
    return titles;
  }
  bool IsOpen(HTREEITEM node) { return (Folder().Tree().GetItemState(node, TVIS_STATEIMAGEMASK) >> 12) == 1; }
};

TEST_F(MyBoxFolderPageTest, OpeningTheRootLoadsItsFoldersAndListsItsFavourites) {
  const HTREEITEM root = Folder().Root();
  EXPECT_EQ(Folder().Tree().GetItemText(root), "Ｍｙフォルダ (1件)"_sj);
  ASSERT_TRUE(Folder().IsPlaceholder(Folder().Tree().GetChildItem(root)));

  Folder().ClickFolderImage(root);
  EXPECT_EQ(palette_->Requester(), CMyBoxPalette::kFolderTree);
  palette_->SendMessage(WM_TIMER, CMyBoxPalette::kProgressTimer, 0);
  EXPECT_EQ(Folder().Caption().GetWindowText(), "検索中."_sj);
  Answer();

  EXPECT_TRUE(IsOpen(root));
  const HTREEITEM travel = Node("旅行 (1件)"_sj);
  ASSERT_NE(travel, 0u);
  EXPECT_TRUE(Folder().IsPlaceholder(Folder().Tree().GetChildItem(travel)));
  EXPECT_EQ(Titles(), std::vector<std::string>{"top"});
  EXPECT_EQ(Folder().CountLabel().GetWindowText(), "1 件"_sj);
  EXPECT_EQ(Folder().rowCount, 1);
  EXPECT_FALSE(palette_->TimerRunning());

  // Clicking the open folder's image closes it and empties the list.
  Folder().ClickFolderImage(root);
  EXPECT_FALSE(IsOpen(root));
  EXPECT_TRUE(Titles().empty());
  EXPECT_FALSE(Enabled(kShowMap));
}

TEST_F(MyBoxFolderPageTest, AFolderNamedDummyIsAFolder) {
  Folder().ClickFolderImage(Folder().Root());
  Answer();
  const HTREEITEM dummy = Node("Dummy (1件)"_sj);
  ASSERT_NE(dummy, 0u);
  EXPECT_FALSE(Folder().IsPlaceholder(dummy));
  Folder().ClickFolderImage(dummy);
  Answer();
  EXPECT_TRUE(IsOpen(dummy));
  EXPECT_EQ(Titles(), std::vector<std::string>{"dummy's"});

  // A node whose first child is a folder named so keeps that child when
  // more folders arrive.
  Folder().Tree().SelectItem(Folder().Root());
  Folder().ToggleSelectedFolder(true);
  Answer();
  EXPECT_NE(Node("Dummy (1件)"_sj), 0u);
  EXPECT_NE(Node("旅行 (1件)"_sj), 0u);
}

TEST_F(MyBoxFolderPageTest, OpeningAFolderWithUnloadedChildrenListsThatFolder) {
  Folder().ClickFolderImage(Folder().Root());
  Answer();
  ASSERT_EQ(Titles(), std::vector<std::string>{"top"});
  // Its children come first, then its own favourites, not the root's again.
  const HTREEITEM travel = Node("旅行 (1件)"_sj);
  Folder().ClickFolderImage(travel);
  Answer();
  EXPECT_NE(Node("温泉 (1件)"_sj), 0u);
  EXPECT_EQ(Titles(), std::vector<std::string>{"trip"});
}

TEST_F(MyBoxFolderPageTest, RefreshOpensTheOpenFolderAgainOrTheRoot) {
  Folder().ClickFolderImage(Folder().Root());
  Answer();
  Folder().ClickFolderImage(Node("旅行 (1件)"_sj));
  Answer();
  Folder().ClickFolderImage(Node("温泉 (1件)"_sj));
  Answer();
  ASSERT_EQ(Titles(), std::vector<std::string>{"spa"});

  AddIn("spa two", "000000000000000011");
  window_.Take();
  Folder().Refresh();
  Answer();
  const HTREEITEM spa = Node("温泉 (2件)"_sj);
  ASSERT_NE(spa, 0u);
  EXPECT_TRUE(IsOpen(spa));
  EXPECT_EQ(Titles().size(), 2u);

  // With nothing open the root is opened.
  Folder().ClickFolderImage(spa);
  Folder().Refresh();
  Answer();
  EXPECT_TRUE(IsOpen(Folder().Root()));
  EXPECT_EQ(Titles(), std::vector<std::string>{"top"});
}

}  // namespace
}  // namespace favtest
