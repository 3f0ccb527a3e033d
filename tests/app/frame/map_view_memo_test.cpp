// Memos and favourites on the map: the memo pop-up window, writing, changing
// and saving memos through the view, and the item menu at a right click,
// with the recording stand-in of the control.
#include <dlfcn.h>

#include <cstring>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "app/frame/map_view.h"
#include "app/frame/memo_text.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"
#include "tests/app/frame/fake_vistrel_fixture.h"
#include "tests/support/links/map_view_frame_double.h"

using namespace plat::literals;
using plat::component::Value;

namespace {

constexpr int kMemoNumber = 102;  // the favourite the stand-in finds

// The local contents store: keeps what the view stores and answers lookups
// with one record.
class Store : public CMapContents {
 public:
  // The numbers asked for, in order. Tests use it to see both which favourite was looked up and
  // that no new lookup took place.
  std::vector<int> searched;
  std::vector<tagSMYBOXADD> added;
  std::vector<tagSMYBOXUPD> updated;
  // Set to false, it makes both record lookups fail while the search itself still reports that it
  // was started.
  bool found = true;
  tagSMYBOXDETAIL record{};
  // Only starts a search. No answer follows by itself; a test delivers it by calling the view's
  // OnFavoriteSearched, which lets it choose the result code.
  bool SearchObjectByDtno(int n, int) override {
    searched.push_back(n);
    return true;
  }
  // The record is copied out even when the answer is false, so a caller has to go by the return
  // value.
  bool FindQuietly(int, tagSMYBOXDETAIL* out) override {
    *out = record;
    return found;
  }
  bool GetDetailResult(int index, tagSMYBOXDETAIL* out) override {
    // There is a single record, so index 0 is the only one that can succeed.
    if (!found || index != 0) return false;
    *out = record;
    return true;
  }
  void AddObject(const tagSMYBOXADD& r) override { added.push_back(r); }
  void UpdateObject(const tagSMYBOXUPD& r, int) override { updated.push_back(r); }
};

// A memo window's owner that records what the window asks.
class Owner : public CMemoOwner {
 public:
  std::vector<std::string> calls;
  // A wish to reopen the favourites that can be taken once: asking for it returns the value and
  // sets it back to false.
  bool reopen = false;
  // The argument goes into the entry, so "save-1" and "save-0" are told apart. The other methods
  // do the same with theirs, which lets one list show both the order and the details of the calls.
  void SaveMemo(int keep) override { calls.push_back("save-" + std::to_string(keep)); }
  void EndFavoriteModes(bool keep) override { calls.push_back(keep ? "end-keep" : "end"); }
  bool TakeFavouritesReopen() override { return std::exchange(reopen, false); }
  int RunToolButton(int id, int show) override {
    calls.push_back("run-" + std::to_string(id) + "-" + std::to_string(show));
    return 1;
  }
  void EnableToolButton(int id, int enable) override {
    calls.push_back("enable-" + std::to_string(id) + "-" + std::to_string(enable));
  }
  void MemoClosed(CMemoDlg*) override { calls.push_back("closed"); }
};

// Fixture for the memo tests. A memo lookup takes two steps: the view asks the store, then the
// test hands over the answer through OnFavoriteSearched.
class MemoTest : public pntest::FakeVistrelTest {
 protected:
  void SetUp() override {
    FakeVistrelTest::SetUp();
    // The item menu is switched on ([EDIT] context).
    std::string ini = sandbox_->ReadFile("Bin/PelmaroNavi.ini");
    const std::size_t at = ini.find("context=0");
    // A missing entry has to stop the test here, because replacing text at npos would throw.
    ASSERT_NE(at, std::string::npos);
    // Nine is the length of "context=0". The file is rewritten before the settings are loaded, so
    // that they are read with the menu switched on.
    ini.replace(at, 9, "context=1");
    ASSERT_TRUE(sandbox_->WriteFile("Bin/PelmaroNavi.ini", ini));
    settings_ = std::make_unique<CSettingInfo>();
    ASSERT_EQ(settings_->Load(), 1);
    frame_ = std::make_unique<linkstest::RecordingMapViewFrame>(settings_->Registry());
    // The store is a member of the fixture, so the plain pointer stays valid for as long as the
    // view uses it.
    frame_->links.contents = &store_;
    frame_->links.itemMenu = true;
    frame_->runAnswer = 1;
    view_ = std::make_unique<CMapView>(*settings_, *frame_);
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 1000, 700}, WS_VISIBLE));
    ASSERT_TRUE(view_->Create(parent_.Handle(), RECT{0, 0, 1000, 700}, WS_CHILD | WS_VISIBLE));
    Calls().clear();
  }
  void TearDown() override {
    // The answers live in the loaded library and not in the fixture, so a changed one would carry
    // over into the next test.
    SetStringAnswer(68, "r68");
    view_->Destroy();
    parent_.Destroy();
    view_.reset();
    FakeVistrelTest::TearDown();
  }
  // The stand-in answers SearchFigureID3 (68) with text: "" finds no
  // imported point, so SearchFigureID2 finds the memo favourite 102.
  void SetStringAnswer(int id, const char* text) {
    // RTLD_NOLOAD yields a handle only if the library is already loaded, which makes sure the
    // answer is set in the very copy the control runs from.
    void* library = dlopen(PN_FAKE_VISTREL_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto set = reinterpret_cast<pntest::fake_vistrel::AnswerFunction>(
        dlsym(library, pntest::fake_vistrel::kAnswerSymbol));
    ASSERT_NE(set, nullptr);
    set(id, text);
    // Gives back only the reference taken above; the library stays loaded for its other user.
    dlclose(library);
  }
  void Mouse(int event, int x, int y, int lon, int lat) {
    ASSERT_EQ(Fire(event, {Value::Long(x), Value::Long(y), Value::Long(lon), Value::Long(lat)}), 0);
  }
  // Clicks a client point of a memo window.
  static void ClickAt(CMemoDlg& memo, const RECT& r) {
    // Sends just the button's release, at the middle of the rectangle. The rectangle must be
    // current, since it is read before the click and moves with the window's width.
    memo.SendMessage(WM_LBUTTONUP, 0, MakeLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  // Fills the one record the store answers with. It is blanked first, so fields not set here, such
  // as the address, are empty and do not carry over from an earlier case.
  void Memo(const char* comment, int lon, int lat) {
    tagSMYBOXDETAIL& r = store_.record;
    r = tagSMYBOXDETAIL{};
    r.dtno = kMemoNumber;
    r.lon = lon, r.lat = lat;
    plat::text::CopyToField(r.gnrcd, sizeof r.gnrcd, kMemoGenre);
    plat::text::CopyToField(r.cmt, sizeof r.cmt, comment);
    plat::text::CopyToField(r.title, sizeof r.title, "old title");
    plat::text::CopyToField(r.lstupdt, sizeof r.lstupdt, "2024-01-02-03-04-05");
  }

  std::unique_ptr<CSettingInfo> settings_;
  std::unique_ptr<linkstest::RecordingMapViewFrame> frame_;
  // Declared before the view, so that it is destroyed after it.
  Store store_;
  std::unique_ptr<CMapView> view_;
  plat::Window parent_;
};

// Covers the buttons of the title bar, which parts of it drag the window, and the change of size.
// A window with an edit mode has confirm and cancel but no close button; one without has the
// reverse.
TEST_F(MemoTest, MemoWindowButtonsDragAndSize) {
  Owner owner;
  struct Case {
    int editMode;
    int marker;
    int editable;
    bool barDrags;
  };
  // The bar drags only in an edit mode with the marker at 0. The last case has edit mode 1 but the
  // marker set, and does not drag.
  const Case cases[] = {{0, 1, 0, false}, {1, 0, 1, true}, {2, 0, 1, true}, {1, 1, 1, false}};
  for (const Case& c : cases) {
    // The trace joins both numbers into one: edit mode 2 with marker 0 reads as 20.
    SCOPED_TRACE(c.editMode * 10 + c.marker);
    CMemoDlg memo(parent_.Handle());
    memo.ownerView = &owner;
    memo.editMode = c.editMode;
    memo.readOnlyMarker = c.marker;
    memo.SetEditable(c.editable);
    memo.MoveWindow(RECT{100, 100, 300, 220});
    int size[2] = {0, 0};
    memo.GetPopupSize(size);
    ASSERT_EQ(size[0], 200);
    ASSERT_EQ(size[1], 120);
    if (c.editMode != 0) {
      // The buttons stand at the right end of the 200 pixel wide bar: confirm starts at 123,
      // cancel ends at 182 and the size button starts at 183. A button that is not offered has an
      // empty rectangle, seen by its right edge of 0.
      EXPECT_EQ(memo.ConfirmRect().left, 123);
      EXPECT_EQ(memo.CancelRect().right, 182);
      EXPECT_EQ(memo.SizeRect().left, 183);
      EXPECT_EQ(memo.CloseRect().right, 0);
    } else {
      EXPECT_EQ(memo.CloseRect().left, 181);
      EXPECT_EQ(memo.SizeRect().left, 165);
      EXPECT_EQ(memo.ConfirmRect().right, 0);
    }
    EXPECT_EQ(memo.HitTest(POINT{20, 10}), c.barDrags ? HTCAPTION : HTCLIENT);
    // Same height as the dragging point, but on a button. It must count as client area, or the
    // press would start a move of the window and the button would get no click.
    EXPECT_EQ(memo.HitTest(POINT{memo.SizeRect().left + 2, 10}), HTCLIENT);
    EXPECT_EQ(memo.HitTest(POINT{20, 60}), HTCLIENT);
    // Two clicks on the size button give the first size back.
    ClickAt(memo, memo.SizeRect());
    // The first click enlarges 200 by 120 to 250 by 150. The button's rectangle is asked for again
    // before the second click because it has moved with the right edge.
    EXPECT_EQ(memo.WindowRect().right - memo.WindowRect().left, 250);
    EXPECT_EQ(memo.WindowRect().bottom - memo.WindowRect().top, 150);
    ClickAt(memo, memo.SizeRect());
    EXPECT_EQ(memo.WindowRect().right - memo.WindowRect().left, 200);
    EXPECT_EQ(memo.WindowRect().bottom - memo.WindowRect().top, 120);
  }
}

TEST_F(MemoTest, ConfirmCancelEscapeAndClose) {
  Owner owner;
  struct Case {
    const char* name;
    int editMode;
    // Each case does exactly one of these.
    int action;  // 0 confirm, 1 cancel, 2 Escape, 3 close
    bool reopen;
    std::vector<std::string> calls;
    bool destroyed;
  };
  // Ending an edit destroys the window and reports it, with button 11 enabled again before
  // "closed". Outside an edit mode the window is only hidden and the owner hears nothing. Only the
  // cancel case has a reopen waiting, which adds "run-9-5".
  const Case cases[] = {
      {"confirm", 1, 0, false, {"save-1", "enable-11-1", "closed"}, true},
      {"cancel", 2, 1, true, {"end-keep", "run-9-5", "enable-11-1", "closed"}, true},
      {"Escape in edit mode", 1, 2, false, {"end-keep", "enable-11-1", "closed"}, true},
      {"Escape read-only hides", 0, 2, false, {}, false},
      {"close hides", 0, 3, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner.calls.clear();
    owner.reopen = c.reopen;
    CMemoDlg memo(parent_.Handle());
    memo.ownerView = &owner;
    memo.editMode = c.editMode;
    memo.SetEditable(c.editMode != 0 ? 1 : 0);
    memo.MoveWindow(RECT{100, 100, 300, 220});
    memo.ShowWindow(true);
    // The rectangles are laid out for the window's width of 200 before any is used as a click
    // target.
    memo.LayOutButtons(200);
    if (c.action == 0) ClickAt(memo, memo.ConfirmRect());
    if (c.action == 1) ClickAt(memo, memo.CancelRect());
    if (c.action == 2) {
      // The key is addressed to the edit field, which has the focus while typing. The memo window
      // has to catch it beforehand, so the test goes through PreTranslateMessage and expects it to
      // be taken.
      plat::ctl::MSG key{memo.Edit().Handle(), WM_KEYDOWN, VK_ESCAPE, 0};
      EXPECT_TRUE(memo.PreTranslateMessage(key));
    }
    if (c.action == 3) ClickAt(memo, memo.CloseRect());
    EXPECT_EQ(owner.calls, c.calls);
    // A zero handle means that the window is gone. The two hiding cases must keep theirs, so that
    // the same window can be shown again.
    EXPECT_EQ(memo.Handle() == 0, c.destroyed);
    if (!c.destroyed) {
      EXPECT_FALSE(memo.IsWindowVisible());
    }
  }
}

TEST_F(MemoTest, MemoLinksOpenOnlyAsWebOrMail) {
  plat::shell::RecordingOpener opener;
  CMemoDlg memo(parent_.Handle());
  memo.MoveWindow(RECT{100, 100, 500, 300});
  memo.ShowWindow(true);
  memo.SetMemoText("見て http://a.jp/x です file:///etc/passwd です x@y.jp です"_sj);
  CLinkRichEdit& edit = memo.Edit();
  // One web and one mail range are found in a text with three address-like parts, so the file
  // address is not marked as a link at all.
  ASSERT_EQ(edit.WebRanges().size(), 1u);
  ASSERT_EQ(edit.MailRanges().size(), 1u);
  const std::string text = edit.GetWindowText();
  // Three characters past each start, to press inside the word and not on its edge. The file
  // address is pressed as well, between the other two.
  for (const int pos : {edit.WebRanges()[0].start + 3, static_cast<int>(text.find("file:")) + 3,
                        edit.MailRanges()[0].start + 3}) {
    const POINT p = edit.PosFromChar(pos);
    edit.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x + 2, p.y + 3));
  }
  // The press on the file address leaves no entry, and the mail address is opened with "mailto:"
  // put in front.
  EXPECT_EQ(opener.Urls(), (std::vector<std::string>{"http://a.jp/x", "mailto:x@y.jp"}));
}

// Follows a new memo from the click on the map to the stored record: placement, moving along with
// the main window, cleaning of the text, and deletion of the pop-up.
TEST_F(MemoTest, NewMemoIsWrittenPlacedAndSaved) {
  // The view opens a memo at a press only while it is registering one, so both flags are set
  // together.
  view_->SetFavoriteMode(favourite_mode::kMemo | favourite_mode::kRegistering);
  Mouse(vistrel_event::kLButtonDown, 200, 150, 5000, 6000);
  CMemoDlg* memo = view_->NewMemo();
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->caption, "新規メモ"_sj);
  EXPECT_EQ(memo->editMode, 1);
  EXPECT_TRUE(memo->IsWindowVisible());
  const RECT placed = memo->WindowRect();
  const POINT click = view_->ClientToScreen(POINT{0, 0});
  EXPECT_GT(placed.left, click.x);  // right of the point
  EXPECT_NE(std::find(Calls().begin(), Calls().end(), "34 M S:1 L:5000 L:6000"), Calls().end());
  // It follows the main window when that moves.
  const RECT main = parent_.GetWindowRect();
  // Receives the main window's new corner. The memo shifts by the difference from the old corner,
  // here 30 and 20, and keeps its size.
  view_->MoveNewMemo(POINT{main.left + 30, main.top + 20});
  EXPECT_EQ(memo->WindowRect().left, placed.left + 30);
  EXPECT_EQ(memo->WindowRect().top, placed.top + 20);
  EXPECT_EQ(memo->WindowRect().right - memo->WindowRect().left, placed.right - placed.left);
  // A second click while the pop-up is open makes no second one.
  Mouse(vistrel_event::kLButtonDown, 300, 150, 5100, 6000);
  // The same pointer as before: the press at longitude 5100 is ignored, and the record below still
  // has 5000.
  EXPECT_EQ(view_->NewMemo(), memo);

  memo->Edit().SetWindowText("\t<b>長いメモの本文です。十二文字</b>  \r\n"_sj);
  memo->LayOutButtons(memo->GetClientRect().right);
  // Confirming saves and closes in one step, so afterwards there is no new memo and the favourite
  // mode is back to 0.
  ClickAt(*memo, memo->ConfirmRect());
  EXPECT_EQ(view_->NewMemo(), nullptr);
  EXPECT_EQ(view_->GetFavoriteMode(), 0);
  ASSERT_EQ(store_.added.size(), 1u);
  const tagSMYBOXADD& add = store_.added[0];
  EXPECT_STREQ(add.gnrcd, "A0400");
  EXPECT_STREQ(add.subgnr, "99");
  EXPECT_STREQ(add.mkid, "1100");
  EXPECT_EQ(add.lon, 5000);
  EXPECT_EQ(add.lat, 6000);
  // The angle brackets and the trailing blanks and line break are gone, while the leading tab is
  // kept in the text.
  EXPECT_EQ(std::string(add.cmt), "\tb長いメモの本文です。十二文字/b"_sj);
  // The title drops the tab too and is cut to ten characters, counting the "b" and each Japanese
  // character as one, followed by three dots.
  EXPECT_EQ(std::string(add.title), "b長いメモの本文です..."_sj);
  plat::Application::ProcessPendingEvents();  // the ended pop-up is deleted
}

TEST_F(MemoTest, ChangedMemoSavesOnlyARealChange) {
  struct Case {
    const char* name;
    std::string stored, typed;
    bool saved;
  };
  // The edit field works with "\r\n" while the record may hold "\n". Opening and saving a memo
  // without typing must not count as a change, so line breaks are levelled out before comparing.
  const Case cases[] = {
      {"only line breaks differ", "one\ntwo", "one\r\ntwo", false},
      {"text differs", "one\ntwo", "one\r\nthree", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_.updated.clear();
    Memo(c.stored.c_str(), 5000, 6000);
    // "メモの編集" from the item menu over the memo, then the store's answer.
    SetStringAnswer(68, "");
    frame_->links.menuModes.clear();
    Mouse(vistrel_event::kRButtonDown, 10, 10, 500, 300);
    Mouse(vistrel_event::kRButtonUp, 10, 10, 500, 300);
    // Mode 2 is the menu offered for a memo favourite. It is checked first because the item chosen
    // next is understood in terms of what lies under the cursor.
    EXPECT_EQ(frame_->links.menuModes, std::vector<int>{2});
    ASSERT_EQ(view_->SendMessage(VornNetForPC_SelectMenu, 6, 0), 0);
    ASSERT_FALSE(store_.searched.empty());
    // Choosing the item only starts a lookup; no memo is opened until the answer is delivered.
    EXPECT_EQ(store_.searched.back(), kMemoNumber);
    view_->OnFavoriteSearched(3000000, 0x102, false);
    CMemoDlg* memo = view_->NewMemo();
    ASSERT_NE(memo, nullptr);
    // 2 stands for changing an existing memo, where a newly written one has 1.
    EXPECT_EQ(memo->editMode, 2);
    memo->Edit().SetWindowText(c.typed);
    // Called directly in place of a click on the confirm button, so that the decision to store is
    // tested by itself.
    view_->SaveMemo(0);
    EXPECT_EQ(store_.updated.size(), c.saved ? 1u : 0u);
    if (c.saved) {
      const tagSMYBOXUPD& u = store_.updated[0];
      EXPECT_EQ(u.dtno, kMemoNumber);
      // The position is sent as -1 although the record lies at 5000, 6000: a change of the text
      // does not carry a position.
      EXPECT_EQ(u.lon, -1);
      EXPECT_EQ(u.lat, -1);
      // The record's own time goes back unchanged, not the time of the edit.
      EXPECT_STREQ(u.lstupdt, "2024-01-02-03-04-05");
      // What is stored is the text as typed, "\r\n" included; the levelling serves the comparison
      // only.
      EXPECT_EQ(std::string(u.cmt), c.typed);
      // The title is made anew from the first line and replaces "old title".
      EXPECT_STREQ(u.title, "one");
    }
  }
}

TEST_F(MemoTest, ReadOnlyMemoTogglesAndFailuresEndTheModes) {
  Memo("first line\r\nsecond", 5000, 6000);
  SetStringAnswer(68, "");
  Mouse(vistrel_event::kLButtonDown, 10, 10, 500, 300);  // a memo favourite: the memo flag
  Mouse(vistrel_event::kLButtonUp, 10, 10, 500, 300);
  EXPECT_EQ(store_.searched, std::vector<int>{kMemoNumber});
  // The click leaves the view waiting for the store, and an answer is accepted only in such a
  // state.
  EXPECT_EQ(view_->GetFavoriteMode(), favourite_mode::kStoring);
  view_->OnFavoriteSearched(3000000, 2, false);
  ASSERT_EQ(view_->MemoList().size(), 1u);
  CMemoDlg& memo = *view_->MemoList()[0];
  // The pop-up's text ends at the record's first line break.
  EXPECT_EQ(memo.GetMemoText(), "first line");
  EXPECT_EQ(memo.caption, "old title");
  EXPECT_EQ(memo.dataNumber, kMemoNumber);
  EXPECT_TRUE(memo.IsWindowVisible());
  // Clicking the favourite again hides its pop-up without a new lookup.
  const std::size_t lookups = store_.searched.size();
  view_->RequestFavoriteDetail(kMemoNumber, POINT{50, 50});
  // Hidden, not deleted: the pop-up is still in the list, which is why no second lookup is needed.
  EXPECT_FALSE(memo.IsWindowVisible());
  EXPECT_EQ(store_.searched.size(), lookups);
  view_->CloseMemoPopups();
  // Closing, in contrast to hiding, takes the pop-ups out of the list.
  EXPECT_TRUE(view_->MemoList().empty());

  // A failed answer and a missing record end every mode with their messages.
  struct Case {
    int code;
    bool found;
    std::string message;
  };
  // The code is judged before the record. The first case fails although a record is there; the
  // second has the good code 3000000 but finds no record, and gets a different message.
  const Case cases[] = {{3030001, true, "お気に入りの情報を取得できませんでした。"_sj},
                        {3000000, false, "詳細情報を取得できませんでした。"_sj}};
  for (const Case& c : cases) {
    frame_->messages.clear();
    store_.found = c.found;
    // A number without an open pop-up, so the request starts a lookup and does not toggle a
    // window.
    view_->RequestFavoriteDetail(78, POINT{50, 50});
    view_->OnFavoriteSearched(c.code, 2, false);
    ASSERT_EQ(frame_->messages.size(), 1u);
    EXPECT_EQ(frame_->messages[0], c.message);
    EXPECT_EQ(view_->GetFavoriteMode(), 0);
    EXPECT_TRUE(view_->MemoList().empty());
  }
  // An answer the view did not ask for changes nothing.
  frame_->messages.clear();
  // The previous case ended all modes, so nothing is awaited. Even a failing code must then pass
  // without a message.
  view_->OnFavoriteSearched(1, 2, false);
  EXPECT_TRUE(frame_->messages.empty());
}

TEST_F(MemoTest, AFavouritesPageOpensOnlyAsAWebPage) {
  // "ＵＲＬを表示する" over a favourite that is no memo: its address opens
  // in the desktop's browser only as a web page, else its record opens.
  struct Case {
    const char* url;
    std::vector<std::string> urls;
    std::size_t records;
  };
  const Case cases[] = {
      {"https://x.jp/p", {"https://x.jp/p"}, 0},
      {"file:///etc/passwd", {}, 1},
      {"mailto:a@b.jp", {}, 1},
      {"", {}, 1},
  };
  SetStringAnswer(68, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // A new opener for each case, so its list starts empty and can be compared whole.
    plat::shell::RecordingOpener opener;
    frame_->links.opened.clear();
    Memo("", 5000, 6000);
    // Another genre than the one Memo() sets turns the record into an ordinary favourite, for
    // which the menu item leads to a page.
    plat::text::CopyToField(store_.record.gnrcd, 6, "A0100");
    plat::text::CopyToField(store_.record.url, sizeof store_.record.url, c.url);
    Mouse(vistrel_event::kRButtonDown, 10, 10, 500, 300);
    Mouse(vistrel_event::kRButtonUp, 10, 10, 500, 300);
    ASSERT_EQ(view_->SendMessage(VornNetForPC_SelectMenu, 6, 3), 0);
    view_->OnFavoriteSearched(3000000, 0x1002, false);
    // Exactly one of the two happens in each case: a web address goes to the opener, and for
    // anything else, an empty address included, the record is opened.
    EXPECT_EQ(opener.Urls(), c.urls);
    EXPECT_EQ(frame_->links.opened.size(), c.records);
    // Ends the modes so that the next case's answer is not taken for part of this one.
    view_->EndFavoriteModes(false);
  }
}

// The menu's mode depends on what was found under the cursor. An import with an address gives 3,
// one without gives 7, and past the scale limit the icon text alone is left, giving 1.
TEST_F(MemoTest, RightClickOpensTheItemMenuWithItsMode) {
  // The stand-in finds an imported point (editable, own icon) at every
  // position, a memo favourite, and a search-result icon text.
  struct Case {
    const char* name;
    double scale;
    // Only the window position differs for a drag here: the release at 11 is one pixel off while
    // the map position stays the same, and that already suppresses the menu.
    int upX;
    int palette;
    bool importUrl;
    std::vector<int> modes;
  };
  const Case cases[] = {
      {"editable import with a URL", 10000.0, 10, -1, true, {3}},
      {"editable import without one", 10000.0, 10, -1, false, {7}},
      {"beyond 1:600,000 only the icon", 600001.0, 10, -1, false, {1}},
      {"a drag opens nothing", 10000.0, 11, -1, true, {}},
      {"not while printing", 10000.0, 10, palette_code::kPrint, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_->links.menuModes.clear();
    frame_->links.importUrl = c.importUrl;
    // Set for each case, because the printing case would otherwise leave its palette behind.
    view_->SetCurrentPalette(c.palette);
    ASSERT_EQ(SetProperty(3, Value::Double(c.scale)), 0);
    Mouse(vistrel_event::kRButtonDown, 10, 10, 500, 300);
    Mouse(vistrel_event::kRButtonUp, c.upX, 10, 500, 300);
    EXPECT_EQ(frame_->links.menuModes, c.modes);
  }
}

TEST_F(MemoTest, ItemMenuChangesAnIconAndRegistersASearchResult) {
  struct Case {
    // Each case chooses what the right click finds through two texts and the scale. Beyond
    // 1:600,000 neither imports nor favourites count, so the icon text decides alone.
    const char* name;
    const char* importAnswer;  // "" no imported point: the favourite 102 (mark 103 at 105,106)
    const char* iconText;
    double scale;
    int item;
    // For the search result the tab-separated fields one, two, three and six are used: longitude,
    // latitude, name and telephone number. A text without tabs has no position and leads to no
    // call.
    std::vector<std::string> calls;
    bool registerRuns;
  };
  const Case cases[] = {
      {"favourite's icon", "", "", 10000.0, 4, {"reset", "target 103  105,106"}, true},
      {"imported point's icon", "imp1", "", 10000.0, 4, {"reset", "target 0 imp1 0,0"}, true},
      {"search result registered", "", "1390000\t356000\tStation\tAddr\t100-0001\t03-1111\trest", 600001.0, 7,
       {"new 1390000,356000 Station|03-1111"}, true},
      {"search result without a position", "", "Station only", 600001.0, 7, {}, false},
      {"icon change with nothing selected", "", "1390000\t356000\tStation", 600001.0, 4, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetStringAnswer(68, c.importAnswer);
    SetStringAnswer(37, c.iconText);
    ASSERT_EQ(SetProperty(3, Value::Double(c.scale)), 0);
    // The register button of the previous case may have changed the palette, so each case starts
    // with none open.
    view_->SetCurrentPalette(-1);
    frame_->links.iconCalls.clear();
    frame_->ran.clear();
    Calls().clear();
    Mouse(vistrel_event::kRButtonDown, 10, 10, 500, 300);
    Mouse(vistrel_event::kRButtonUp, 10, 10, 500, 300);
    // The answer is not checked, as some cases choose an item that cannot be carried out; the
    // calls that follow are what counts.
    view_->SendMessage(VornNetForPC_SelectMenu, 6, c.item);
    EXPECT_EQ(frame_->links.iconCalls, c.calls);
    // Both changes of an icon and the registering of a result go through button 31 run with 5. A
    // refused item must not run it.
    const bool ran = std::find(frame_->ran.begin(), frame_->ran.end(), std::make_pair(31, 5)) != frame_->ran.end();
    EXPECT_EQ(ran, c.registerRuns);
    // The view has to remember that the menu started the icon change, since later steps depend on
    // it. Registering a result is not such a change.
    if (c.item == 4 && c.registerRuns) EXPECT_TRUE(view_->IsIconChangeFromMenu());
    if (c.item == 7 && c.registerRuns) {
      // The map is centred on the result, keeping its scale and angle.
      EXPECT_NE(std::find_if(Calls().begin(), Calls().end(),
                             [](const std::string& l) { return l.find("L:1390000 L:356000 D:-1") != std::string::npos; }),
                Calls().end());
    }
    // Mode and icon flag both outlive a case and are put back by hand.
    view_->EndFavoriteModes(false);
    view_->SetIconChangeFromMenu(false);
  }
  // Restored here because TearDown puts back only the answer of 68.
  SetStringAnswer(37, "r37");
}


// The register mode that the item menu's change of details starts keeps
// the icon window out of sight; the register button shows it.
TEST_F(MemoTest, TheItemMenusChangeOfDetailsKeepsTheIconWindowHidden) {
  // Both ways lead to the register palette; the difference is whether an import was chosen for a
  // change of details beforehand.
  for (const bool fromMenu : {true, false}) {
    SCOPED_TRACE(fromMenu ? "change of details" : "register button");
    view_->SetCurrentPalette(-1);
    if (fromMenu) {
      SetStringAnswer(68, "imp1");
      ASSERT_EQ(SetProperty(3, Value::Double(10000.0)), 0);
      Mouse(vistrel_event::kRButtonDown, 10, 10, 500, 300);
      Mouse(vistrel_event::kRButtonUp, 10, 10, 500, 300);
      view_->SendMessage(VornNetForPC_SelectMenu, 6, 1);
      // Shows that the menu item really started the change, without which the next toggle would be
      // an ordinary one.
      ASSERT_TRUE(std::count(frame_->links.calls.begin(), frame_->links.calls.end(), "edit-import-imp1") == 1);
    }
    // Drops what the menu caused, so that the count below covers the toggle alone.
    frame_->links.calls.clear();
    view_->ToggleRegistMode();
    EXPECT_EQ(view_->GetCurrentPalette(), palette_code::kRegist);
    EXPECT_EQ(std::count(frame_->links.calls.begin(), frame_->links.calls.end(), "icon-dialog-on"), fromMenu ? 0 : 1);
    // The second toggle leaves the register mode again, so the next round starts from the same
    // state.
    view_->ToggleRegistMode();
    view_->EndFavoriteModes(false);
  }
}

}  // namespace
