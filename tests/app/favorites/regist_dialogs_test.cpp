// The favourite register panel over the local contents store, with its
// folder services against the favourites CGIs of the local test service,
// and the icon selection window over the program's genre icon set.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/common/map_service_table.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/dialogs/folder_name_dlg.h"
#include "app/favorites/dialogs/icon_select_dlg.h"
#include "app/favorites/dialogs/mybox_regist_dlg.h"
#include "app/service/mybox_facility.h"
#include "app/ui/skin/skin_access.h"
#include "mapctrl/overlays/icons/genre_icon_set.h"
#include "mapctrl/tools/icon_set_pictures.h"
#include "platform/controls/control.h"
#include "platform/controls/system_metrics.h"
#include "platform/dialog/dialog.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/virtual_keys.h"
#include "tests/app/favorites/favorites_fixture.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/app/ui/ui_test_util.h"
#include "tests/service/mybox_service.h"

using namespace plat::literals;
using favtest::Set;
using testservice::Fault;
using testservice::MyBoxService;

namespace {

// What the panel did to the program around it.
class RecordingRegistHost : public CMyBoxRegistHost {
 public:
  // Borrowed from the fixture, like client below; the host deletes neither. Both are filled in
  // SetUp before the panel is constructed.
  CLocalContents* store = nullptr;
  CMyBoxFacility* client = nullptr;
  CGenreList genres;
  std::vector<std::string> messages;
  // What every message box answers. IDOK lets a question go through; a test that wants a refusal
  // sets IDCANCEL before the call that asks.
  int answer = IDOK;
  int editState = 0, toolMode = 31, maxMyBox = 100, lastIcon = -1;
  bool fromPalette = false, folderOpen = false, mainEnabled = true, importRegistration = false;
  int closes = 0, cursorClears = 0, regists = 0, restarts = 0, editedImports = 0, searches = 0;
  std::vector<std::pair<int, int>> buttons;
  std::vector<std::string> deletedImports;
  std::vector<tagSREGPOINTDATA> updatedPoints;
  // Handed back by UpdateImportPoint. With 0 the panel goes on to refresh and close; with a
  // nonzero code it stops and passes the code to its caller.
  long updateCode = 0;

  CLocalContents* Store() override { return store; }
  // Opens no window, so a check that complains cannot hold up the run. The type is ignored, and
  // the text is kept for the test to compare.
  int ShowMessage(std::string_view text, unsigned) override {
    messages.emplace_back(text);
    return answer;
  }
  // Goes into the same list as ShowMessage, so a test need not know which window the panel put its
  // message over.
  int ShowMessageOver(std::string_view text, unsigned type, HWND) override { return ShowMessage(text, type); }
  int EditState() override { return editState; }
  void SetEditState(int state) override { editState = state; }
  bool StartedFromPalette() override { return fromPalette; }
  void ClearPaletteFlag() override { fromPalette = false; }
  void RunToolButton(int action, int show) override { buttons.emplace_back(action, show); }
  void EndRegistMode() override { ++regists; }
  void PostCloseRegist() override { ++closes; }
  void RedrawMap() override {}
  void RefreshCurrentSearch() override { ++searches; }
  void RefreshEditedImport(std::string_view) override { ++editedImports; }
  CGenreList& Genres() override { return genres; }
  bool LoadFavoriteGenres() override { return true; }
  CMyBoxFacility* MyBox() override { return client; }
  bool IsOnline() override { return true; }
  int MaxMyBox() override { return maxMyBox; }
  int ToolMode() override { return toolMode; }
  void SetFolderChoiceOpen(bool open) override { folderOpen = open; }
  void SetLastIcon(int icon) override { lastIcon = icon; }
  void SetImportRegistration(bool on) override { importRegistration = on; }
  void EnableMainWindow(bool enable) override { mainEnabled = enable; }
  void ClearMapCursor() override { ++cursorClears; }
  void DeleteImportPoint(std::string_view id) override { deletedImports.emplace_back(id); }
  // The point is recorded before the code is returned, so a refused update is counted too. A test
  // that makes one refused and one accepted update finds two entries.
  long UpdateImportPoint(const tagSREGPOINTDATA& point) override {
    updatedPoints.push_back(point);
    return updateCode;
  }
  void RestartRegistMode() override { ++restarts; }
  void ShowDetailPage(const std::string& path) override { pages.push_back(path); }
  // Keeps a copy of the point, which the test can read after the panel has moved on to other data.
  void ShowImportDetail(const tagSREGPOINTDATA& point) override { importPages.push_back(point); }
  std::vector<std::string> pages;
  std::vector<tagSREGPOINTDATA> importPages;
};

constexpr std::int32_t kLon = 502920000, kLat = 128448000;

// Runs the panel over a real local store and a real folder client that talk to the test service;
// only the host around the panel is a recorder. Each test therefore starts with a synced genre
// list, an empty store as far as favourites go, and a visible panel that has been given no data
// yet.
class RegistDialogTest : public servicetest::ServiceClientTest {
 protected:
  // The order matters: the service table is loaded before the client that refers to it, the store
  // gets its owner and reads its folder before the first sync, and the host has its store, client
  // and genres before the panel is created with it.
  void SetUp() override {
    ServiceClientTest::SetUp();
    SetAppSkin(&skin_);
    // An ASSERT inside a helper only leaves the helper. The wrapper stops SetUp as well, so that
    // no client is built on a table that failed to load.
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
    mybox_ = std::make_unique<MyBoxService>(service_, MyBoxService::EachAidItsOwnUser());
    client_ = std::make_unique<CMyBoxFacility>(*settings_, *table_);
    client_->SetAccessInfo(0, "MB1", "S1", "taro");
    owner_.cacheFolder = sandbox_->Path("cache");
    ASSERT_TRUE(plat::fs::MakeDirectories(owner_.cacheFolder, 0700));
    owner_.myBox = client_.get();
    store_.SetOwner(&owner_);
    ASSERT_EQ(store_.ReadFile("taro", owner_.cacheFolder), 2);
    // The genres come from the service, as the sync brings them.
    ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
    ASSERT_FALSE(store_.Genres().empty());
    // The panel asks the host for genres, and the host's LoadFavoriteGenres loads nothing and just
    // answers true. Without this copy the combo boxes would have no entries. Each genre is added
    // before its own sub-genres.
    for (const LocalGenre& g : store_.Genres()) {
      host_.genres.AddGenre(g.Record(), false);
      for (const tagSMYBOXSUBGENRE& s : g.subs) host_.genres.AddSubGenre(s);
    }
    host_.genres.SetLoaded(true);
    host_.store = &store_;
    host_.client = client_.get();
    // The parent window is shown before the panel is made in it, because a child window counts as
    // visible only while its parents are visible, and many tests check IsWindowVisible.
    ASSERT_TRUE(column_.Create(0, RECT{0, 0, 260, 700}, WS_OVERLAPPED));
    column_.Show(true);
    dlg_ = std::make_unique<CMyBoxRegistDlg>(column_.Handle(), host_);
    ASSERT_TRUE(dlg_->Create());
    dlg_->ShowWindow(true);
  }
  void TearDown() override {
    // The responder is set through a free function and outlives the test body. Some tests give it
    // a lambda that refers to their local variables, so it has to go before another dialog could
    // call it.
    plat::dlg::SetModalDialogResponder({});
    // Taken down from the user to the used: the panel before its parent window and its client, the
    // client before the service table it was built on.
    dlg_.reset();
    column_.Destroy();
    client_.reset();
    mybox_.reset();
    table_.reset();
    // The program keeps a bare pointer to skin_, which dies with this fixture, so the pointer is
    // withdrawn here.
    SetAppSkin(nullptr);
    ServiceClientTest::TearDown();
  }
  // Everything not set here is zero, including the icon. A test that wants the registration to
  // pass the icon check calls SetIconId after SetNewData.
  static tagSMYBOXADD Proposal(std::string_view title) {
    tagSMYBOXADD add{};
    add.lon = kLon;
    add.lat = kLat;
    Set(add.title, title);
    Set(add.adr, "Tokyo");
    Set(add.tel, "03-1234");
    return add;
  }
  // Gives the n-th record not marked deleted, or null when there are fewer. With the records
  // deleted, live, live, Live(1) is the third. The pointer goes into the store's own list, so it
  // is fetched anew after each change instead of being kept.
  const tagSLOCALOBJDATA* Live(std::size_t n = 0) {
    std::size_t seen = 0;
    for (const tagSLOCALOBJDATA& o : store_.Objects()) {
      if (o.deleted != 0) continue;
      if (seen++ == n) return &o;
    }
    return nullptr;
  }
  // Reads the edit box itself, that is what the user would see, not the data the panel was given.
  std::string Box(int field) { return dlg_->FieldEdit(field).GetWindowText(); }
  // The folder choice answers like a user with a name for a new folder.
  void AnswerFolderName(const std::string& name) {
    // The name is captured by value because the responder runs long after this function has
    // returned. The cast to a reference throws if any other dialog is opened, so an unexpected
    // dialog cannot pass for the folder name.
    plat::dlg::SetModalDialogResponder([name](plat::dlg::Dialog& d) {
      auto& ask = dynamic_cast<CFolderNameDlg&>(d);
      ask.NameEdit().SetWindowText(name);
      // The name goes through the dialog's own OK handling, as a key press would send it. The
      // returned IDOK is then the result the caller of the modal dialog sees.
      ask.SendMessage(WM_COMMAND, IDOK, 0);
      return IDOK;
    });
  }

  CSkinData skin_;
  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<MyBoxService> mybox_;
  std::unique_ptr<CMyBoxFacility> client_;
  // Declared before store_, which keeps a pointer to it, so that it is still there when the store
  // is destroyed.
  favtest::FakeOwner owner_;
  CLocalContents store_;
  RecordingRegistHost host_;
  plat::Window column_;  // the palette column the panel lives in
  std::unique_ptr<CMyBoxRegistDlg> dlg_;
};

TEST_F(RegistDialogTest, NewFavouriteIsFiledThroughTheFolderChoiceAndReachesTheService) {
  // The angle brackets are there on purpose: the box shows them as given, but the stored title
  // further down has lost them.
  dlg_->SetNewData(Proposal("Shop<1>"));
  EXPECT_EQ(dlg_->EditMode(), 0);
  EXPECT_EQ(dlg_->GenreCombo().GetCurSel(), 0);
  EXPECT_EQ(dlg_->GenreCombo().GetLBText(0), "飲食店"_sj);
  EXPECT_EQ(dlg_->SubGenreCombo().GetCurSel(), 0);
  EXPECT_FALSE(dlg_->DeleteButton().IsEnabled());
  EXPECT_EQ(Box(fav::kTitle), "Shop<1>");
  EXPECT_EQ(Box(fav::kAddress), "Tokyo");
  for (int i = 0; i < dlg_->GenreCombo().GetCount(); ++i)
    EXPECT_NE(dlg_->GenreCombo().GetLBText(i), "ルート"_sj);  // the route genre is not offered

  dlg_->SetIconId(1101);
  // The button only checks the boxes and opens the folder choice. The record is written by the
  // folder dialog's OnOK, and until then the main window and the register button stay disabled so
  // that no second registration can start.
  dlg_->OnRegistButton();
  ASSERT_NE(dlg_->FolderDialog(), nullptr);
  EXPECT_TRUE(dlg_->FolderDialog()->IsWindowVisible());
  EXPECT_TRUE(host_.folderOpen);
  EXPECT_FALSE(host_.mainEnabled);
  EXPECT_FALSE(dlg_->RegistButton().IsEnabled());
  EXPECT_EQ(Live(), nullptr);  // nothing stored before a folder is chosen

  dlg_->FolderDialog()->OnOK();
  EXPECT_TRUE(host_.mainEnabled);
  EXPECT_TRUE(dlg_->RegistButton().IsEnabled());
  EXPECT_EQ(host_.cursorClears, 1);
  // Only this one bit is tested, as the edit state is a set of flags and others may be on at the
  // same time.
  EXPECT_NE(host_.editState & 0x08, 0);
  EXPECT_EQ(host_.lastIcon, 1101);
  const tagSLOCALOBJDATA* o = Live();
  ASSERT_NE(o, nullptr);
  // "Shop<1>" is stored as "Shop1": the angle brackets are dropped and the text between them
  // stays.
  EXPECT_STREQ(o->detail.title, "Shop1");
  EXPECT_STREQ(o->detail.gnrcd, "A0100");
  EXPECT_STREQ(o->detail.subgnr, "01");
  EXPECT_STREQ(o->detail.mkid, "1101");
  // The test picked nothing in the tree, so the favourite goes into the root folder, which is
  // selected when the choice opens.
  EXPECT_STREQ(o->detail.fid, kRootFolderId);
  EXPECT_STREQ(o->detail.adr, "Tokyo");
  EXPECT_EQ(o->detail.lon, kLon);
  EXPECT_EQ(o->detail.lat, kLat);

  // The sync carries the record to the service.
  ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
  ASSERT_EQ(mybox_->FavouriteCount("taro"), 1u);
  // Asks for the live record again, since the pointer above was taken before the sync ran over the
  // store.
  const int dtno = Live()->detail.dtno;
  const auto sent = mybox_->FindFavourite("taro", dtno);
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->fields.at("title"), "Shop1");
  EXPECT_EQ(sent->fields.at("mkid"), "1101");
  EXPECT_EQ(sent->fields.at("tel"), "03-1234");
}

TEST_F(RegistDialogTest, NewFolderIsMadeOnTheServiceCutOnACharacterAndTheFavouriteFiledInIt) {
  dlg_->SetNewData(Proposal("Shop"));
  dlg_->SetIconId(1101);
  dlg_->OnRegistButton();
  // 120 double-byte characters: 240 bytes, cut to the service's 200.
  std::string name;
  for (int i = 0; i < 120; ++i) name += "あ"_sj;
  AnswerFolderName(name);
  // Runs the whole chain in one call: the folder count is checked with the service, the name is
  // asked for through the responder, the folder is made on the service and then entered in the
  // local store and the tree.
  dlg_->FolderDialog()->OnNewFolder();
  ASSERT_EQ(mybox_->FolderCount("taro"), 1u);
  // After a creation the client holds the new folder's id here. The same id has to turn up on the
  // service, in the local store, in the tree and at last in the favourite.
  const std::string id = client_->GetMemberString();
  const auto folder = mybox_->FindFolder("taro", id);
  ASSERT_TRUE(folder.has_value());
  // 200 bytes are exactly 100 of the double-byte characters, so the cut falls between two of them
  // and substr gives the same text.
  EXPECT_EQ(folder->title, name.substr(0, 200));
  EXPECT_EQ(folder->pfid, kRootFolderId);
  // The search fills the result list that ResultCount and GetFolderResult read, so it has to come
  // first.
  store_.SearchFolder(kRootFolderId);
  ASSERT_EQ(store_.ResultCount(), 1);
  tagSMYFOLDER local{};
  ASSERT_EQ(store_.GetFolderResult(0, &local), 1);
  EXPECT_EQ(fav::FieldView(local.fid), id);

  // The tree shows the store's new folder, selected.
  auto& tree = dlg_->FolderDialog()->Tree();
  EXPECT_EQ(dlg_->FolderDialog()->FolderIdOf(tree.GetSelectedItem()), id);
  dlg_->FolderDialog()->OnOK();
  ASSERT_NE(Live(), nullptr);
  EXPECT_EQ(fav::FieldView(Live()->detail.fid), id);

  // With the service's folder limit reached no name is asked for.
  mybox_->SetFolderLimit(1);
  dlg_->SetNewData(Proposal("Next"));
  dlg_->OnRegistButton();
  bool asked = false;
  // This replaces the responder that typed a name. It only notes that a dialog was opened, which
  // lets the test tell a refusal before the question from one after it.
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog&) {
    asked = true;
    return IDCANCEL;
  });
  dlg_->FolderDialog()->OnNewFolder();
  EXPECT_FALSE(asked);
  EXPECT_EQ(mybox_->FolderCount("taro"), 1u);
}

// The folder tree draws its state images: a folder, and the selected
// folder where the selection is; a selection moved with the keys moves the
// selected folder's picture with it.
TEST_F(RegistDialogTest, TheFolderTreeShowsItsFoldersAndTheSelectedOne) {
  // Entered in the local store only, with an id of its own, because the tree is built from the
  // store and this test needs no folder on the service.
  ASSERT_EQ(store_.AddFolder("trips", kRootFolderId, "100000000000000001"), 1);
  dlg_->SetNewData(Proposal("Shop"));
  dlg_->SetIconId(1101);
  dlg_->OnRegistButton();
  ASSERT_NE(dlg_->FolderDialog(), nullptr);
  plat::ctl::TreeView& tree = dlg_->FolderDialog()->Tree();
  const HTREEITEM root = tree.GetRootItem();
  const HTREEITEM trips = tree.GetChildItem(root);
  ASSERT_NE(trips, 0u);
  // The pictures taken below rely on this: the root shows the selected state and the other folder
  // the plain one.
  ASSERT_EQ(tree.GetSelectedItem(), root);
  // The 16 x 16 picture before a row's label.
  const auto picture = [&](HTREEITEM item) {
    RECT label{};
    // With true the rectangle covers the label alone, not the whole row, so the state image is
    // found in the 16 pixels to the left of it.
    EXPECT_TRUE(tree.GetItemRect(item, &label, true));
    const plat::WindowImage img = uitest::Render(tree.Handle());
    std::vector<COLORREF> out;
    // Both loops stop at the edge of the window, so a row that is partly out of view gives fewer
    // pixels instead of a read outside the image.
    for (int y = label.top; y < label.top + 16 && y < img.height; ++y)
      for (int x = std::max(0, static_cast<int>(label.left) - 16); x < label.left; ++x) out.push_back(img.Pixel(x, y));
    return out;
  };
  const COLORREF window = plat::ctl::GetSysColor(COLOR_WINDOW);
  // Counts the pixels that differ from the window colour. More than 60 of 256 shows that a picture
  // is there, without tying the test to its exact shape.
  const auto drawn = [window](const std::vector<COLORREF>& cell) {
    return std::count_if(cell.begin(), cell.end(), [window](COLORREF c) { return c != window; });
  };
  const std::vector<COLORREF> selected = picture(root), folder = picture(trips);
  // 16 times 16. A smaller count would mean a clipped cell, and comparing clipped cells would
  // prove little.
  ASSERT_EQ(selected.size(), 256u);
  EXPECT_GT(drawn(selected), 60);
  EXPECT_GT(drawn(folder), 60);
  // The two pictures must differ, or the exchange checked after the key press would hold even if
  // nothing had been redrawn.
  EXPECT_NE(selected, folder);

  tree.SetFocus();
  plat::ctl::DispatchKeyMessage(plat::ctl::MSG{tree.Handle(), WM_KEYDOWN, VK_DOWN, 0});
  ASSERT_EQ(tree.GetSelectedItem(), trips);
  // The pictures have changed places: each row now matches what the other one showed before the
  // key.
  EXPECT_EQ(picture(trips), selected);
  EXPECT_EQ(picture(root), folder);
}

TEST_F(RegistDialogTest, AStalledFolderServiceIsWaitedForOnlyWithinTheLimit) {
  dlg_->SetNewData(Proposal("Shop"));
  dlg_->SetIconId(1101);
  dlg_->OnRegistButton();
  // Far below the 4000 ms the service stalls, so the wait can end only by this limit and not by a
  // late reply.
  dlg_->folderWaitMs = 300;
  service_.SetFault("/cgi-bin/CheckMF.cgi", Fault{0, std::chrono::milliseconds(4000)});
  bool asked = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog&) {
    asked = true;
    return IDCANCEL;
  });
  dlg_->FolderDialog()->OnNewFolder();
  EXPECT_FALSE(asked);  // the count check was given up, so no folder is made
  service_.ClearFault("/cgi-bin/CheckMF.cgi");
  EXPECT_EQ(mybox_->FolderCount("taro"), 0u);

  // A stalled folder creation is given up too, and the button is back.
  service_.SetFault("/cgi-bin/AddMF.cgi", Fault{0, std::chrono::milliseconds(4000)});
  // The count check is answered this time, so the name is asked for and given, and the stall is
  // met one step later, in the creation.
  AnswerFolderName("New");
  dlg_->FolderDialog()->OnNewFolder();
  service_.ClearFault("/cgi-bin/AddMF.cgi");
  EXPECT_EQ(dlg_->FolderDialog()->NewFolderButton().GetWindowText(), "新規ﾌｫﾙﾀﾞ"_sj);
  // A folder enters the local store only once the service has confirmed it. After a creation that
  // was given up there must be none, or the store would hold a folder with no id from the service.
  store_.SearchFolder(kRootFolderId);
  EXPECT_EQ(store_.ResultCount(), 0);
}

TEST_F(RegistDialogTest, AnEditIsStoredAtOnceAndADeleteFollowsTheAnswer) {
  ASSERT_EQ(store_.AddObject(favtest::StoreFixture::Place("there")), 1);
  // A copy, not a reference, since the registrations below change the store's record.
  const tagSMYBOXDETAIL stored = Live()->detail;
  dlg_->SetEditData(stored, false);
  EXPECT_EQ(dlg_->EditMode(), 1);
  EXPECT_EQ(dlg_->RegistButton().GetWindowText(), "更新"_sj);
  EXPECT_TRUE(dlg_->DeleteButton().IsEnabled());
  EXPECT_EQ(Box(fav::kTitle), "there");
  EXPECT_EQ(Box(fav::kComment), "comment");
  EXPECT_EQ(dlg_->GenreCombo().GetLBText(dlg_->GenreCombo().GetCurSel()), "飲食店"_sj);

  dlg_->FieldEdit(fav::kTitle).SetWindowText("here");
  dlg_->OnRegistButton();
  EXPECT_FALSE(dlg_->FolderDialog()->IsWindowVisible());  // an edit never asks for a folder
  EXPECT_STREQ(Live()->detail.title, "here");
  // The icon was not touched, so the number the record came with is written back unchanged.
  EXPECT_STREQ(Live()->detail.mkid, "0101");
  EXPECT_EQ(host_.closes, 1);

  // A new position only: stored at once with the title as shown.
  dlg_->SetEditData(Live()->detail, false);
  dlg_->SetPosition(kLon + 100, kLat);
  // Stores without the folder question, taking the new position and the other boxes as they stand.
  dlg_->CheckAndRegist(true);
  EXPECT_EQ(Live()->detail.lon, kLon + 100);
  EXPECT_STREQ(Live()->detail.title, "here");

  // The next question is answered with a refusal: the record and the boxes must both survive it.
  host_.answer = IDCANCEL;
  dlg_->OnDelete();
  ASSERT_NE(Live(), nullptr);
  EXPECT_EQ(Box(fav::kTitle), "here");
  // One more than before, counted over the position update and the refused deletion together.
  EXPECT_EQ(host_.closes, 2);

  host_.answer = IDOK;
  dlg_->OnDelete();
  // Live skips records marked as deleted, so this holds whether the store drops the record or
  // keeps it with its mark.
  EXPECT_EQ(Live(), nullptr);
  EXPECT_EQ(host_.closes, 3);
  EXPECT_EQ(Box(fav::kTitle), "");
  EXPECT_TRUE(dlg_->IconId().empty());
  ASSERT_FALSE(host_.messages.empty());
  EXPECT_EQ(host_.messages.back(), "お気に入りデータを削除してもよろしいですか？"_sj);
}

TEST_F(RegistDialogTest, AnImportedPointBecomesAFavouriteAndIsDeletedOnlyWhenAsked) {
  tagSREGPOINTDATA point{};
  point.lon = kLon;
  point.lat = kLat;
  // An imported point carries its genre as text, not as a code. The panel finds the entry with the
  // same name in its combo boxes, and the record stored below gets the code that belongs to it,
  // "02" for the sub-genre.
  Set(point.genre, "飲食店"_sj);
  Set(point.subGenre, "洋食"_sj);
  Set(point.name, "Point");
  Set(point.comment, "from a file");
  Set(point.pointId, "0123456789ABCDEF0123456789ABCDEF");
  point.iconId = 1100;
  // The second argument decides what the point becomes: 0 makes a new favourite of it, mode 0,
  // while 1 edits the imported point itself, mode 2.
  dlg_->SetImportData(point, 0);
  EXPECT_TRUE(host_.importRegistration);
  EXPECT_EQ(dlg_->EditMode(), 0);
  EXPECT_EQ(dlg_->SubGenreCombo().GetLBText(dlg_->SubGenreCombo().GetCurSel()), "洋食"_sj);
  EXPECT_EQ(dlg_->IconId(), "1100");
  EXPECT_EQ(Box(fav::kTitle), "Point");

  dlg_->OnRegistButton();
  dlg_->FolderDialog()->OnOK();
  ASSERT_NE(Live(), nullptr);
  EXPECT_STREQ(Live()->detail.subgnr, "02");
  EXPECT_STREQ(Live()->detail.cmt, "from a file");
  EXPECT_TRUE(host_.deletedImports.empty());  // not before the store's answer

  // Deletes the imported point the panel still remembers and then forgets its id. That is why the
  // second call below finds nothing to do and the list stays at one entry.
  dlg_->FinishImportDelete();
  EXPECT_EQ(host_.deletedImports, std::vector<std::string>{"0123456789ABCDEF0123456789ABCDEF"});
  EXPECT_TRUE(dlg_->PointId().empty());
  dlg_->FinishImportDelete();
  EXPECT_EQ(host_.deletedImports.size(), 1u);

  // An icon number of 2000 or more is no icon.
  point.iconId = 2001;
  dlg_->SetImportData(point, 0);
  EXPECT_EQ(dlg_->IconId(), "-1");
}

TEST_F(RegistDialogTest, AnEditedImportedPointGoesToTheImportManager) {
  tagSREGPOINTDATA point{};
  point.lon = kLon;
  point.lat = kLat;
  Set(point.genre, "Food");
  Set(point.subGenre, "Noodles");
  Set(point.name, "Point");
  Set(point.pointId, "0123456789ABCDEF0123456789ABCDEF");
  dlg_->SetImportData(point, 1);
  EXPECT_EQ(dlg_->EditMode(), 2);
  // The genre of an imported point is free text that need not be in the favourites' list, so an
  // edit box takes the place of the combo box.
  EXPECT_TRUE(dlg_->GenreNameEdit().IsWindowVisible());
  EXPECT_FALSE(dlg_->GenreCombo().IsWindowVisible());
  EXPECT_EQ(dlg_->GenreNameEdit().GetWindowText(), "Food");
  EXPECT_EQ(dlg_->RegistButton().GetWindowText(), "更新"_sj);

  dlg_->FieldEdit(fav::kComment).SetWindowText("edited");
  dlg_->GenreNameEdit().SetWindowText("Drinks");
  host_.updateCode = 0x2000003;
  // The host's code comes back as it is, and the panel stays open with its texts so that the user
  // can try again.
  EXPECT_EQ(dlg_->UpdateImportData(false), 0x2000003);
  EXPECT_EQ(host_.closes, 0);  // a refusal changes nothing else
  EXPECT_EQ(host_.editedImports, 0);

  host_.updateCode = 0;
  dlg_->OnRegistButton();
  // The refused attempt above was recorded as well, so the accepted one is at index 1.
  ASSERT_EQ(host_.updatedPoints.size(), 2u);
  EXPECT_STREQ(host_.updatedPoints[1].comment, "edited");
  EXPECT_STREQ(host_.updatedPoints[1].genre, "Drinks");
  EXPECT_STREQ(host_.updatedPoints[1].pointId, "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(host_.editedImports, 1);
  EXPECT_EQ(host_.closes, 1);
  EXPECT_EQ(host_.editState, 0);
}

TEST_F(RegistDialogTest, ThePreviewButtonShowsTheFavouritesPageFromItsGenreTemplate) {
  ASSERT_EQ(store_.AddObject(favtest::StoreFixture::Place("there")), 1);
  const tagSMYBOXDETAIL stored = Live()->detail;
  const std::string templates = plat::fs::RootFolder(plat::fs::Root::Program) + "Templates/";
  ASSERT_TRUE(plat::fs::MakeDirectories(templates));
  // The template is looked up by genre code: code "A0100" gives "A0100_00.html". The parking row
  // is there to show what happens to a table row whose field is empty.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(templates + stored.gnrcd + "_00.html",
                                        "<h1>$$TITLE$$</h1>\n<tr>\n<td>$$PARKING$$</td>\n</tr>\n<p>$$COMMENT$$</p>\n"));
  // Opened with the preview: the page is shown at once.
  dlg_->SetEditData(stored, true);
  ASSERT_EQ(host_.pages.size(), 1u);
  std::string page;
  ASSERT_TRUE(plat::fs::ReadFile(host_.pages[0], page));
  // The parking box is empty, so its row is left out from <tr> to </tr> and not shown with an
  // empty cell. The template's line ends come out as CR LF.
  EXPECT_EQ(page, "<h1>there</h1>\r\n<p>comment</p>\r\n");

  // The button shows what the boxes hold, escaped, with the genre chosen now.
  dlg_->FieldEdit(fav::kTitle).SetWindowText("A&B");
  dlg_->FieldEdit(fav::kComment).SetWindowText("<script>\r\nline");
  dlg_->FieldEdit(fav::kParking).SetWindowText("5");
  dlg_->SendMessage(WM_COMMAND, MakeWParam(kRegistPreview, BN_CLICKED), 0);
  ASSERT_EQ(host_.pages.size(), 2u);
  ASSERT_TRUE(plat::fs::ReadFile(host_.pages[1], page));
  // Two different treatments: "&" is escaped as an entity, while "<" and ">" are removed, as they
  // are from a stored title. The line break becomes <BR>, and the parking row appears now that it
  // has a value.
  EXPECT_EQ(page, "<h1>A&amp;B</h1>\r\n<tr>\r\n<td>5</td>\r\n</tr>\r\n<p>script<BR>line</p>\r\n");
  EXPECT_STREQ(dlg_->Detail().gnrcd, stored.gnrcd);

  // A field over its limit shows the limit and no page.
  dlg_->FieldEdit(fav::kParking).SetWindowText(std::string(31, 'p'));
  dlg_->OnDetailPreview();
  EXPECT_EQ(host_.pages.size(), 2u);
  ASSERT_FALSE(host_.messages.empty());
  EXPECT_EQ(host_.messages.back(), fav::LimitMessage(fav::kParking));
}

TEST_F(RegistDialogTest, AnEditedImportedPointsPreviewIsAShortenedCopyForThePalette) {
  tagSREGPOINTDATA point{};
  point.lon = kLon;
  point.lat = kLat;
  point.attachFlag = 1;
  Set(point.attachFolder, "/photos");
  Set(point.origFileName, "a.jpg");
  Set(point.name, "Point");
  Set(point.pointId, "0123456789ABCDEF0123456789ABCDEF");
  dlg_->SetImportData(point, 1);
  // 301 characters pass the comment's limit of 500 characters; the
  // preview copy keeps 500 bytes without splitting a character.
  std::string comment = "x";
  for (int i = 0; i < 300; ++i) comment += "あ"_sj;
  dlg_->FieldEdit(fav::kComment).SetWindowText(comment);
  dlg_->GenreNameEdit().SetWindowText("Drinks");
  dlg_->SendMessage(WM_COMMAND, MakeWParam(kRegistPreview, BN_CLICKED), 0);
  ASSERT_EQ(host_.importPages.size(), 1u);
  const tagSREGPOINTDATA& shown = host_.importPages[0];
  // The text is 1 + 300 * 2 = 601 bytes. A cut at 500 would take the first half of the 250th
  // double-byte character, so the copy ends one byte earlier: 1 + 249 * 2 = 499.
  EXPECT_EQ(std::string(shown.comment), comment.substr(0, 499));
  EXPECT_STREQ(shown.genre, "Drinks");
  EXPECT_STREQ(shown.attachFolder, "/photos");  // the photograph stays with the copy
  EXPECT_TRUE(host_.pages.empty());
  EXPECT_TRUE(host_.updatedPoints.empty());  // a preview stores nothing
}

// An imported point's texts are no favourite's: its preview takes
// comments and fields past the favourites' limits without a message, and
// keeps "<" and ">" as 更新 stores them, each cut to the bytes the page
// shows.
TEST_F(RegistDialogTest, AnImportedPointsPreviewKeepsLongTextsAndAngles) {
  tagSREGPOINTDATA point{};
  point.lon = kLon;
  point.lat = kLat;
  Set(point.name, "Point");
  Set(point.pointId, "0123456789ABCDEF0123456789ABCDEF");
  dlg_->SetImportData(point, 1);
  const std::string comment = "<b>" + std::string(700, 'c');
  // One row for each field tried: the text typed, how to read the field from the previewed point,
  // and the text expected there. The title's 152 bytes are cut to 100, the parking text's 44 to 30
  // and the comment's 703 to 500.
  const struct {
    int field;
    std::string text;
    std::function<std::string(const tagSREGPOINTDATA&)> shown;
    std::string want;
  } cases[] = {
      {fav::kComment, comment, [](const tagSREGPOINTDATA& p) { return std::string(p.comment); }, comment.substr(0, 500)},
      {fav::kTitle, "<" + std::string(150, 't') + ">", [](const tagSREGPOINTDATA& p) { return std::string(p.name); },
       "<" + std::string(99, 't')},
      {fav::kParking, "a<p>" + std::string(40, 'p'), [](const tagSREGPOINTDATA& p) { return std::string(p.parking); },
       ("a<p>" + std::string(40, 'p')).substr(0, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // Every box is reset first, so the long text of the case before cannot influence this one.
    for (int f = 0; f < fav::kFieldCount; ++f) dlg_->FieldEdit(f).SetWindowText(f == fav::kTitle ? "Point" : "");
    dlg_->FieldEdit(c.field).SetWindowText(c.text);
    host_.messages.clear();
    host_.importPages.clear();
    dlg_->SendMessage(WM_COMMAND, MakeWParam(kRegistPreview, BN_CLICKED), 0);
    // The streamed part is evaluated only when the check fails, and then the list is not empty, so
    // front() has an element to give.
    EXPECT_TRUE(host_.messages.empty()) << host_.messages.front();
    ASSERT_EQ(host_.importPages.size(), 1u);
    EXPECT_EQ(c.shown(host_.importPages[0]), c.want);
  }
  EXPECT_TRUE(host_.updatedPoints.empty());
}

// Rows stacked from the bottom: the button row 5 pixels above it, the
// preview button, then the field rows; the comment box takes the height
// between. An imported point shows customer name, seats and budget in rows
// of their own; a favourite's genre shares one row for budget or customer.
TEST_F(RegistDialogTest, FieldRowsStackFromTheBottomAndAnImportedPointGetsARowForEach) {
  // Window rectangles are in screen coordinates. They are turned into the panel's own so that they
  // can be compared with its client height.
  const auto topOf = [this](plat::ctl::Control& c) { return dlg_->ScreenToClient(POINT{c.WindowRect().left, c.WindowRect().top}).y; };
  const auto bottomOf = [this](plat::ctl::Control& c) {
    return dlg_->ScreenToClient(POINT{c.WindowRect().left, c.WindowRect().bottom}).y;
  };
  const RECT w = dlg_->WindowRect();
  for (const int height : {520, 300}) {
    SCOPED_TRACE(height);
    dlg_->MoveWindow(RECT{w.left, w.top, w.right, w.top + height}, false);
    // A panel lower than the minimum is laid out as if it had the minimum height, so the button
    // row then ends below the visible part instead of the rows being pressed together.
    const int laid = std::max(dlg_->GetClientRect().bottom, CMyBoxRegistDlg::kMinLayoutHeight);
    EXPECT_EQ(bottomOf(dlg_->RegistButton()), laid - 5);
    // The row height is measured from two neighbouring rows, so the checks below hold for whatever
    // font and control height the panel uses.
    const int pitch = topOf(dlg_->FieldEdit(fav::kTel)) - topOf(dlg_->FieldEdit(fav::kPostNo));
    ASSERT_GT(pitch, 0);

    tagSREGPOINTDATA point{};
    Set(point.pointId, "0123456789ABCDEF0123456789ABCDEF");
    dlg_->SetImportData(point, 1);
    const int customer = topOf(dlg_->FieldEdit(fav::kCustomer));
    EXPECT_LT(bottomOf(dlg_->FieldEdit(fav::kCustomer)), topOf(dlg_->RegistButton()));
    // Counted upwards from the customer name as the lowest row: seats are 1 row above it, budget
    // 2, access 3 and the post code, the top row, 10.
    EXPECT_EQ(topOf(dlg_->FieldEdit(fav::kSeats)), customer - pitch);
    EXPECT_EQ(topOf(dlg_->FieldEdit(fav::kBudget)), customer - 2 * pitch);
    EXPECT_EQ(topOf(dlg_->FieldEdit(fav::kAccess)), customer - 3 * pitch);
    EXPECT_EQ(topOf(dlg_->FieldEdit(fav::kPostNo)), customer - 10 * pitch);
    for (int f : {fav::kCustomer, fav::kSeats, fav::kBudget}) EXPECT_TRUE(dlg_->FieldEdit(f).IsWindowVisible()) << f;
    if (height > CMyBoxRegistDlg::kMinLayoutHeight) {  // below it the rows may reach over the comment
      EXPECT_LT(bottomOf(dlg_->FieldEdit(fav::kComment)), topOf(dlg_->FieldEdit(fav::kPostNo)));
      // With the check before it this pins the comment box: it ends above the first field row, but
      // with less than one row of space between.
      EXPECT_GT(bottomOf(dlg_->FieldEdit(fav::kComment)), topOf(dlg_->FieldEdit(fav::kPostNo)) - pitch);
    }

    // A favourite: seats at the bottom, budget and customer name share the row above.
    dlg_->SetNewData(Proposal("Shop"));
    // customer still holds the height of the lowest row as measured for the imported point. A
    // favourite needs one row less, so everything above moves down by one: access goes from 3 rows
    // above the bottom to 2.
    EXPECT_EQ(topOf(dlg_->FieldEdit(fav::kSeats)), customer);
    EXPECT_EQ(topOf(dlg_->FieldEdit(fav::kBudget)), customer - pitch);
    EXPECT_EQ(topOf(dlg_->FieldEdit(fav::kCustomer)), customer - pitch);
    EXPECT_EQ(topOf(dlg_->FieldEdit(fav::kAccess)), customer - 2 * pitch);
  }
}

TEST_F(RegistDialogTest, ChecksStopARegistrationBeforeAnythingIsStored) {
  // The four cases are an empty title, a title of spaces only, a missing icon, and a title that
  // runs past 100 characters. Each must give its own message and no other.
  struct Case {
    const char* title;
    int icon;
    std::string message;
  } cases[] = {
      {"", 1101, "タイトルは１文字以上で設定して下さい。"_sj},
      {"  ", 1101, "半角スペースのみのタイトルは扱えません。"_sj},
      {"Shop", -1, "アイコンが設定されていません。"_sj},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901",
       1101, "【タイトル】 は 【100文字】 までしか指定できません。"_sj},
  };
  for (const Case& c : cases) {
    dlg_->SetNewData(Proposal(""));
    // The title is typed into the box after an empty proposal, so what is checked is the box's
    // text and not the data handed in.
    dlg_->FieldEdit(fav::kTitle).SetWindowText(c.title);
    dlg_->SetIconId(c.icon);
    host_.messages.clear();
    dlg_->OnRegistButton();
    ASSERT_EQ(host_.messages.size(), 1u) << c.title;
    EXPECT_EQ(host_.messages[0], c.message);
    EXPECT_FALSE(dlg_->FolderDialog()->IsWindowVisible());
  }
  EXPECT_EQ(Live(), nullptr);

  // A memo's title comes from its comment, so an empty comment is named.
  dlg_->SetNewData(Proposal("Memo"));
  dlg_->SetIconId(1101);
  // The genres come from the service, so the memo genre is found by its label and not by a fixed
  // place in the list.
  int memo = -1;
  for (int i = 0; i < dlg_->GenreCombo().GetCount(); ++i)
    if (dlg_->GenreCombo().GetLBText(i) == "メモ"_sj) memo = i;
  ASSERT_GE(memo, 0);
  dlg_->SelectGenre(memo, 0);
  dlg_->FieldEdit(fav::kComment).SetWindowText("");
  host_.messages.clear();
  dlg_->OnRegistButton();
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0], "コメントは１文字以上で設定して下さい。"_sj);
  EXPECT_EQ(Live(), nullptr);
}

TEST_F(RegistDialogTest, GenreChangeMovesHiddenTextsAndTheMemoTitleFollowsTheComment) {
  dlg_->SetNewData(Proposal("Shop"));
  int memo = -1;
  for (int i = 0; i < dlg_->GenreCombo().GetCount(); ++i)
    if (dlg_->GenreCombo().GetLBText(i) == "メモ"_sj) memo = i;
  dlg_->SelectGenre(memo, 0);
  // The memo genre has no box for the telephone number. Its text is carried over into the comment,
  // where the user still sees it, instead of being lost with the hidden box.
  EXPECT_NE(Box(fav::kComment).find("03-1234"), std::string::npos);
  EXPECT_FALSE(dlg_->FieldEdit(fav::kTel).IsWindowVisible());
  // The title is derived from the comment here, so typing into it is blocked.
  EXPECT_FALSE(dlg_->FieldEdit(fav::kTitle).IsEnabled());
  dlg_->FieldEdit(fav::kComment).SetWindowText("first line\r\nsecond");
  // Called directly, so the test does not depend on whether a text set by the program raises the
  // edit box's change notice.
  dlg_->OnChangeComment();
  EXPECT_EQ(Box(fav::kTitle), fav::MemoTitle("first line\r\nsecond"));
}

TEST_F(RegistDialogTest, AFullStoreRefusesAProposalAndTheNextOfAMultipleRegistration) {
  // The limit is held in two places, here for the store and in host_ for the panel. Both are set
  // to the one favourite that is already there.
  owner_.maxMyBox = 1;
  ASSERT_EQ(store_.AddObject(favtest::StoreFixture::Place("there")), 1);
  host_.maxMyBox = 1;
  dlg_->SetNewData(Proposal("Shop"));
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0], std::string("お気に入りのデータが 1件登録されました。\r\n"_sj) +
                                   "新規登録モードを終了します。\r\n"_sj +
                                   "新規お気に入りを登録したい場合には、既存のデータを整理して下さい。"_sj);
  // Mode -1 means that the panel holds nothing: the proposal was turned down and the boxes were
  // emptied.
  EXPECT_EQ(dlg_->EditMode(), -1);
  EXPECT_EQ(Box(fav::kTitle), "");

  dlg_->CheckMultiRegist();
  EXPECT_EQ(host_.closes, 1);
  EXPECT_EQ(host_.restarts, 0);
  // Only the store's limit is raised while the host's stays at 1, so the restart below shows that
  // the check for a next registration goes by the store.
  owner_.maxMyBox = 5;
  dlg_->CheckMultiRegist();
  EXPECT_EQ(host_.restarts, 1);
}

TEST_F(RegistDialogTest, ADeletionClearsThePanelOnlyForTheFavouriteItShows) {
  ASSERT_EQ(store_.AddObject(favtest::StoreFixture::Place("there")), 1);
  const tagSMYBOXDETAIL stored = Live()->detail;
  dlg_->SetEditData(stored, false);
  // A number next to the shown one. For a favourite numbered 5 the first call gets "6" and the
  // second "6,5": the list is separated by commas, and the shown number need not come first.
  const std::string other = std::to_string(stored.dtno + 1);
  dlg_->OnDataDeleted(other.c_str());
  EXPECT_EQ(dlg_->EditMode(), 1);
  const std::string list = other + "," + std::to_string(stored.dtno);
  // The panel goes by the list alone. The store still has the record here, so clearing the panel
  // does not depend on the record being gone.
  dlg_->OnDataDeleted(list.c_str());
  EXPECT_EQ(dlg_->EditMode(), -1);
  EXPECT_EQ(Box(fav::kTitle), "");
  EXPECT_FALSE(dlg_->DeleteButton().IsEnabled());
}

// The icon window.

class RecordingIconHost : public CIconSelectHost {
 public:
  CLocalContents* store = nullptr;
  const CGenreIconSet* icons = nullptr;
  std::vector<std::string> messages;
  // registIcon starts at -100 because the window itself sends -1 for no icon, and cursor at -1
  // because it sends 0. A call that was never made can thus be told from one that cleared the
  // value.
  int editState = 0, registIcon = -100, cursor = -1, regists = 0, closes = 0, focus = 0, redraws = 0;
  bool showRegist = false, fromPalette = false;
  // One call of SetTempIcon: the icon to draw on the map and its position. Icon 0 takes the drawn
  // one away.
  struct Temp {
    int icon, lon, lat;
  };
  std::vector<Temp> temps;
  std::vector<std::pair<int, int>> buttons;
  std::vector<std::pair<std::string, int>> importChanges;
  long importCode = 0;
  POINT saved{0, 0};
  std::vector<POINT> savedPositions;

  CLocalContents* Store() override { return store; }
  int ShowMessage(std::string_view text, unsigned) override {
    messages.emplace_back(text);
    return IDOK;
  }
  int EditState() override { return editState; }
  void SetEditState(int state) override { editState = state; }
  bool StartedFromPalette() override { return fromPalette; }
  void ClearPaletteFlag() override { fromPalette = false; }
  void RunToolButton(int action, int show) override { buttons.emplace_back(action, show); }
  void EndRegistMode() override { ++regists; }
  void PostCloseRegist() override { ++closes; }
  void RedrawMap() override { ++redraws; }
  void RefreshCurrentSearch() override {}
  void RefreshEditedImport(std::string_view) override {}
  const CGenreIconSet* Icons() override { return icons; }
  void SetRegistIcon(int icon) override { registIcon = icon; }
  void SetCursorMode(int mode) override { cursor = mode; }
  void SetTempIcon(int icon, std::int32_t lon, std::int32_t lat) override { temps.push_back(Temp{icon, lon, lat}); }
  void SetShowRegist(bool on) override { showRegist = on; }
  void FocusMap() override { ++focus; }
  // As with the panel's host, the request is recorded first and importCode is returned after it,
  // so a failed change leaves its entry too.
  long ChangeImportIcon(std::string_view id, int icon) override {
    importChanges.emplace_back(std::string(id), icon);
    return importCode;
  }
  // What the window reads when it opens is kept apart from what it saves, so a test can compare
  // both and a save does not alter the next opening.
  POINT SavedPosition() override { return saved; }
  void SavePosition(POINT p) override { savedPositions.push_back(p); }
};

// Runs the icon window over an icon set written into the sandbox and a local store that needs no
// service. SetUp does not open the window; each test calls Open itself, so it can first set what
// the window reads while opening, such as the saved position.
class IconDialogTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    uitest::UiTest::SetUp();
    // Answers any message box at once, so that none waits for a user.
    plat::SetMessageBoxResponder([](const plat::MessageBoxRequest&) { return IDOK; });
    // The picture files have to be in the program folder before LoadImages reads them. The set
    // holds two kinds, which the tests below count on.
    ASSERT_TRUE(vistrel::tools::WriteIconSets(sandbox_->Path("Bin"), nullptr));
    icons_.LoadImages();
    ASSERT_EQ(icons_.GetGenreCount(), 2);
    host_.icons = &icons_;
    owner_.cacheFolder = Folder("cache");
    store_.SetOwner(&owner_);
    store_.ReadFile("taro", owner_.cacheFolder);
    host_.store = &store_;
  }
  void TearDown() override {
    // The window goes first, while the host it reports to and the window system under it are still
    // there.
    dlg_.reset();
    plat::SetMessageBoxResponder(nullptr);
    uitest::UiTest::TearDown();
  }
  void Open() {
    dlg_ = std::make_unique<CIconSelectDlg>(0, host_);
    ASSERT_TRUE(dlg_->Create());
    dlg_->ShowWindow(true);
    // Only the size is changed, to 240 by 220. The corner stays where the window placed itself,
    // which the test of saved positions reads after Open.
    dlg_->MoveWindow(RECT{dlg_->WindowRect().left, dlg_->WindowRect().top, dlg_->WindowRect().left + 240,
                          dlg_->WindowRect().top + 220});
  }
  // A point well inside the cell, clear of the gaps between cells, where a click chooses nothing.
  POINT CentreOf(int cell) {
    const RECT r = dlg_->Grid().CellRect(cell);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  CGenreIconSet icons_;
  favtest::FakeOwner owner_;
  CLocalContents store_;
  RecordingIconHost host_;
  std::unique_ptr<CIconSelectDlg> dlg_;
};

TEST_F(IconDialogTest, SelectionOfAKnownIconOfNoneAndOfACodeFrom2000On) {
  Open();
  EXPECT_EQ(dlg_->KindCombo().GetCount(), 2);
  // Moved to the second kind first, so the return to 0 below shows that SelectIcon itself looks up
  // the kind of icon 1101.
  dlg_->KindCombo().SetCurSel(1);
  dlg_->SetPosition(5, 6);
  dlg_->SelectIcon(false, 0, 1101);
  EXPECT_EQ(dlg_->KindCombo().GetCurSel(), 0);
  EXPECT_EQ(dlg_->SelectedCell(), 1);
  EXPECT_EQ(dlg_->CurrentIcon(), 1101);
  EXPECT_EQ(dlg_->StartIcon(), 1101);
  EXPECT_EQ(dlg_->Position().x, -1);  // the callers give it afterwards
  EXPECT_TRUE(dlg_->CancelButton().IsWindowVisible());
  EXPECT_FALSE(dlg_->ChangeButton().IsWindowVisible());

  // The arguments are the change mode, the favourite's number and its present icon. Number 0
  // stands for a new point, which can be cancelled; with 7 an existing one is edited.
  dlg_->SelectIcon(false, 7, 1100);
  EXPECT_EQ(dlg_->Target(), 7);
  EXPECT_FALSE(dlg_->CancelButton().IsWindowVisible());  // a point being edited

  dlg_->SelectIcon(true, 7, 2001);
  EXPECT_EQ(dlg_->CurrentIcon(), 0);
  EXPECT_EQ(dlg_->SelectedCell(), -1);
  // The 7 passed in is not kept: a code from 2000 on leaves no icon, no cell and no target,
  // although the change mode itself is taken over.
  EXPECT_EQ(dlg_->Target(), 0);
  EXPECT_TRUE(dlg_->ChangeButton().IsWindowVisible());
  EXPECT_TRUE(dlg_->IsFree());
}

TEST_F(IconDialogTest, AClickChoosesTheIconForANewOrAnEditedPointAndAGapChoosesNone) {
  Open();
  dlg_->SelectIcon(false, 0, 2000);
  dlg_->ClickAt(CentreOf(1));
  EXPECT_EQ(host_.editState, 0x21);
  EXPECT_EQ(host_.registIcon, 1101);
  // The cursor value packs two things: the mode in the low 16 bits and the icon number above them.
  // For icon 1101 that is 1101 * 65536 + 4 = 72155140.
  EXPECT_EQ(host_.cursor, 4 | (1101 << 16));
  EXPECT_TRUE(host_.showRegist);
  EXPECT_TRUE(host_.temps.empty());  // no position known yet
  EXPECT_EQ(host_.focus, 1);

  dlg_->SelectIcon(false, 9, 1100);
  dlg_->SetPosition(100, 200);
  // Cleared so that the true below can come only from the second click.
  host_.showRegist = false;
  dlg_->ClickAt(CentreOf(2));
  EXPECT_EQ(host_.editState, 0x24);  // moving: the next click on the map moves the point
  EXPECT_EQ(host_.registIcon, 1102);
  EXPECT_TRUE(host_.showRegist);
  ASSERT_EQ(host_.temps.size(), 1u);
  EXPECT_EQ(host_.temps[0].icon, 1102);
  EXPECT_EQ(host_.temps[0].lon, 100);
  EXPECT_EQ(host_.cursor, 4 | (1102 << 16));

  // Two pixels to the right of the first cell is still short of the second one, so the click hits
  // the grid but no icon.
  const RECT c0 = dlg_->Grid().CellRect(0);
  dlg_->ClickAt(POINT{c0.right + 2, c0.top + 2});  // between two cells
  EXPECT_EQ(dlg_->SelectedCell(), -1);
  // No icon is written differently for each receiver: -1 for the register panel, 0 for the cursor
  // and 0 for the icon drawn on the map.
  EXPECT_EQ(host_.registIcon, -1);
  EXPECT_EQ(host_.cursor, 0);
  EXPECT_EQ(host_.temps.back().icon, 0);

  // Placing a new favourite starts from the first icon of the first kind.
  dlg_->BeginPlace(true, 10, 20);
  EXPECT_EQ(host_.registIcon, 1100);
  EXPECT_EQ(dlg_->SelectedCell(), 0);
  EXPECT_EQ(host_.temps.back().icon, 1100);
  EXPECT_EQ(host_.temps.back().lat, 20);
  EXPECT_FALSE(dlg_->CancelButton().IsWindowVisible());
  EXPECT_FALSE(dlg_->IsFree());
}

TEST_F(IconDialogTest, TheChangeButtonWritesTheStoreOrTheImportedPoint) {
  ASSERT_EQ(store_.AddObject(favtest::StoreFixture::Place("there")), 1);
  const int dtno = store_.Objects()[0].detail.dtno;
  Open();
  // Code 2000 leaves nothing selected, so the button answers with a message and the store is not
  // written.
  dlg_->SelectIcon(true, dtno, 2000);
  dlg_->OnChangeIcon();
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0], "アイコンが選択されていません。"_sj);

  // Selects the favourite again, as the call with code 2000 gave the window no target to write to.
  dlg_->SelectIcon(true, dtno, 1100);
  dlg_->ClickAt(CentreOf(1));
  dlg_->OnChangeIcon();
  // The change goes straight into the store, and the window then ends the register mode and leaves
  // the change mode.
  EXPECT_STREQ(store_.Objects()[0].detail.mkid, "1101");
  EXPECT_EQ(host_.regists, 1);
  EXPECT_EQ(host_.buttons.back(), std::make_pair(31, 0));
  EXPECT_FALSE(dlg_->ChangeMode());

  host_.importCode = 0x2000001;
  // An imported point is named by its text id instead of a number, so the change goes to the
  // host's import function and not to the store.
  dlg_->SetTarget(true, "0123456789ABCDEF0123456789ABCDEF", 1100);
  dlg_->ClickAt(CentreOf(2));
  host_.fromPalette = true;
  dlg_->OnChangeIcon();
  ASSERT_EQ(host_.importChanges.size(), 1u);
  EXPECT_EQ(host_.importChanges[0].second, 1102);
  // The message carries the host's code in hexadecimal digits: 0x2000001 appears as 2000001.
  EXPECT_EQ(host_.messages.back(), "インポートデータのアイコン変更に失敗しました。\r\n{2000001]"_sj);
  // The failure still ends the change: the target is forgotten and the edit state reset, and only
  // the redraw of the map is left out, since no icon has changed.
  EXPECT_TRUE(dlg_->TargetId().empty());
  EXPECT_EQ(host_.editState, 0);
  EXPECT_EQ(host_.buttons.back(), std::make_pair(9, 5));  // back to the favourites palette
  // The flag serves for one return to the palette and is cleared with it, so the next change does
  // not go there by itself.
  EXPECT_FALSE(host_.fromPalette);
  EXPECT_EQ(host_.redraws, 0);
}

TEST_F(IconDialogTest, ASavedPositionOffTheScreenOpensAtTheOriginAndTheCloseSavesIt) {
  // Such a position can remain from a screen that is no longer there. The window would open where
  // nobody can reach it, so it falls back to the origin.
  host_.saved = POINT{-5000, -5000};
  Open();
  EXPECT_EQ(dlg_->WindowRect().left, 0);
  EXPECT_EQ(dlg_->WindowRect().top, 0);
  dlg_.reset();
  ASSERT_FALSE(host_.savedPositions.empty());

  host_.saved = POINT{30, 40};
  // Drops what the first window saved, so the single entry counted below belongs to the close
  // button.
  host_.savedPositions.clear();
  Open();
  EXPECT_EQ(dlg_->WindowRect().left, 30);
  EXPECT_EQ(dlg_->WindowRect().top, 40);
  dlg_->OnCloseButton();
  ASSERT_EQ(host_.savedPositions.size(), 1u);
  EXPECT_EQ(host_.savedPositions[0].x, 30);
  EXPECT_EQ(host_.closes, 1);
  EXPECT_EQ(host_.regists, 1);
}

TEST_F(IconDialogTest, TheGridFramesTheSelectedCellInRed) {
  Open();
  dlg_->SelectIcon(false, 0, 1101);
  const RECT cell = dlg_->Grid().CellRect(1);
  const plat::WindowImage image = uitest::Render(dlg_->Handle());
  // The frame lies outside the cell, so it is looked for two pixels to the left and to the right,
  // 4 pixels below the upper edge.
  EXPECT_EQ(image.Pixel(cell.left - 2, cell.top + 4), RGB(255, 0, 0));
  EXPECT_EQ(image.Pixel(cell.right + 2, cell.top + 4), RGB(255, 0, 0));
  const RECT other = dlg_->Grid().CellRect(0);
  EXPECT_NE(image.Pixel(other.left - 2, other.top + 4), RGB(255, 0, 0));
  // Between the cells the grid is white.
  EXPECT_EQ(image.Pixel(cell.left + 1, cell.bottom + 4), RGB(255, 255, 255));

  // The next point's icon, which the set does not know, frames no cell:
  // not the one of the point before.
  dlg_->SelectIcon(false, 7, 1999);
  // Code 1999 is below 2000 and so counts as an icon number, but the set has no picture for it.
  // The old selection must be dropped and not left standing.
  EXPECT_EQ(dlg_->SelectedCell(), -1);
  // An image is a snapshot, so the window is rendered again after the new selection.
  const plat::WindowImage next = uitest::Render(dlg_->Handle());
  EXPECT_NE(next.Pixel(cell.left - 2, cell.top + 4), RGB(255, 0, 0));
  EXPECT_NE(next.Pixel(other.left - 2, other.top + 4), RGB(255, 0, 0));
}

}  // namespace
