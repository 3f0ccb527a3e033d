// The favourites organiser against the favourites CGIs of the local test
// service: folders made, renamed and deleted, moves by drag and drop, a
// refused move put back, a too-deep drop refused, and the store's sync when
// the organiser opens and closes.
#include <QTest>

#include <algorithm>
#include <cstring>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/favorites/dialogs/folder_name_dlg.h"
#include "app/favorites/dialogs/mybox_organize_dlg.h"
#include "app/service/mybox_facility.h"
#include "app/ui/skin/skin_access.h"
#include "app/ui/skin/skin_data.h"
#include "platform/controls/control_messages.h"
#include "platform/fs/fs.h"
#include "platform/window/qt_window.h"
#include "platform/window/virtual_keys.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/favorites/favorites_fixture.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/mybox_service.h"

using namespace plat::literals;
using testservice::MyBoxService;

namespace favtest {
namespace {

class OrganiserTest;

// Stands in for the main frame: evaluates each answer's code and hands it
// to the organiser while it is open.
class AnswerRouter : public plat::Window {
 public:
  explicit AnswerRouter(OrganiserTest& test) : test_(test) {}
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  OrganiserTest& test_;
};

class OrganiserTest : public servicetest::ServiceClientTest, public CMyBoxOrganizeHost {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    SetAppSkin(&skin_);
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
    mybox_ = std::make_unique<MyBoxService>(service_, MyBoxService::EachAidItsOwnUser());
    ASSERT_TRUE(router_.Create(0, RECT{0, 0, 40, 40}, WS_OVERLAPPED));
    client_ = std::make_unique<CMyBoxFacility>(*settings_, *table_);
    client_->SetAccessInfo(router_.Handle(), "MB1", "S1", "taro");
    owner_.cacheFolder = sandbox_->Path("cache");
    ASSERT_TRUE(plat::fs::MakeDirectories(owner_.cacheFolder, 0700));
    owner_.myBox = client_.get();
    store_.SetOwner(&owner_);
    store_.SetNotifyWindow(router_.Handle());  // the client's notify window after a sync
    ASSERT_EQ(store_.ReadFile("taro", owner_.cacheFolder), 2);
    plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      messages.emplace_back(r.text);
      return IDOK;
    });
    dlg = std::make_unique<CMyBoxOrganizeDlg>(0, *this);
  }
  void TearDown() override {
    plat::dlg::SetModalDialogResponder({});
    plat::SetMessageBoxResponder({});
    dlg.reset();
    client_.reset();
    router_.Destroy();
    mybox_.reset();
    SetAppSkin(nullptr);
    ServiceClientTest::TearDown();
  }

  // CMyBoxOrganizeHost.
  CMyBoxFacility& MyBox() override { return *client_; }
  bool CheckSession() override { return true; }
  void UpdateServerResult(int code) override { lastOk = code == 3000000; }
  bool LastAnswerOk() override { return lastOk; }
  int ShowMessage(std::string_view text, unsigned) override {
    messages.emplace_back(text);
    return IDOK;
  }
  int ShowMessageOver(std::string_view text, unsigned, HWND) override {
    messages.emplace_back(text);
    return IDOK;
  }
  bool CheckFolderLimit() override {
    client_->CheckMyFolderNum();
    client_->WaitForWorker(60000);
    return client_->GetResultCode() == "03000000";
  }
  int FavouritesLimit() override { return 100; }
  void SyncStore() override {
    ++syncs;
    store_.SyncMyBox(0, 0, 1, 1);
  }
  bool GenreNames(const std::string&, std::string*, std::string*) override { return false; }
  void SetOrganiserOpen(bool open) override { organiserOpen = open; }
  void OrganiserShown() override {}
  void OrganiserClosed() override { ++closes; }
  HWND FrameWindow() override { return 0; }

  // Service data made directly (as from another computer).
  std::string Folder(std::string_view title, const std::string& parent = kTopFolderId) {
    tagSMYFOLDERADD add{};
    Set(add.title, title);
    Set(add.pfid, parent);
    EXPECT_EQ(client_->AddMyFolder(add), 1);
    EXPECT_TRUE(client_->WaitForWorker(60000));
    return client_->GetMemberString();
  }
  int Favourite(std::string_view title, const std::string& folder = {}, const char* genre = "A0100") {
    tagSMYBOXADD add{};
    Set(add.gnrcd, genre);
    Set(add.subgnr, "01");
    add.lon = 502920000;
    add.lat = 128448000;
    Set(add.mkid, "0101");
    Set(add.title, title);
    Set(add.fid, folder);
    EXPECT_EQ(client_->AddMyBox(add), 1);
    EXPECT_TRUE(client_->WaitForWorker(60000));
    return client_->GetMemberNumber();
  }
  void Pump() {
    for (int i = 0; i < 6; ++i) plat::Application::ProcessPendingEvents();
  }
  void OpenOrganiser() {
    Pump();  // the answers of the seeding, which the organiser is not open for
    dlg->Open();
    Pump();
  }

  CIconTree& Tree() { return dlg->Tree(); }
  // The child of parent (0: top level) with the text; 0 for none.
  HTREEITEM Node(HTREEITEM parent, std::string_view text) {
    for (HTREEITEM i = Tree().GetChildItem(parent == 0 ? TVI_ROOT : parent); i != 0; i = Tree().GetNextSiblingItem(i))
      if (Tree().GetItemText(i) == text) return i;
    return 0;
  }
  std::vector<std::string> Children(HTREEITEM parent) {
    std::vector<std::string> out;
    for (HTREEITEM i = Tree().GetChildItem(parent); i != 0; i = Tree().GetNextSiblingItem(i))
      out.push_back(Tree().GetItemText(i));
    return out;
  }
  // The user opens a folder node (selects it and presses Right).
  void Expand(HTREEITEM node) {
    Tree().SelectItem(node);
    Tree().SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    Pump();
  }
  void Click(int id) {
    dlg->SendMessage(WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(id), BN_CLICKED), 0);
    Pump();
  }
  // Answers the folder name dialog with a name.
  void NameAnswer(std::string name) {
    plat::dlg::SetModalDialogResponder([name](plat::dlg::Dialog& d) {
      auto& ask = dynamic_cast<CFolderNameDlg&>(d);
      ask.NameEdit().SetWindowText(name);
      ask.SendMessage(WM_COMMAND, IDOK, 0);
      return IDOK;
    });
  }
  POINT Centre(HTREEITEM item) {
    RECT r{};
    EXPECT_TRUE(Tree().GetItemRect(item, &r, true));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void MouseAt(UINT msg, UINT flags, POINT p) { Tree().SendMessage(msg, flags, MakeLParam(p.x, p.y)); }
  // Drags the node onto the target node and lets the organiser answer.
  void Drag(HTREEITEM node, HTREEITEM target) {
    const POINT from = Centre(node), to = Centre(target);
    MouseAt(WM_LBUTTONDOWN, MK_LBUTTON, from);
    MouseAt(WM_MOUSEMOVE, MK_LBUTTON, POINT{from.x + 6, from.y});
    MouseAt(WM_MOUSEMOVE, MK_LBUTTON, to);
    MouseAt(WM_LBUTTONUP, 0, to);
    Pump();
  }
  std::size_t Requests(const std::string& cgi) const {
    const auto all = service_.Requests();
    return std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.path == "/cgi-bin/" + cgi + ".cgi"; });
  }
  std::string ParentOf(const std::string& fid) { return mybox_->FindFolder("taro", fid)->pfid; }

 public:
  std::unique_ptr<CMyBoxOrganizeDlg> dlg;
  bool lastOk = false;
  bool organiserOpen = false;
  int syncs = 0, closes = 0;
  std::vector<std::string> messages;

 protected:
  CSkinData skin_;
  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<MyBoxService> mybox_;
  std::unique_ptr<CMyBoxFacility> client_;
  AnswerRouter router_{*this};
  FakeOwner owner_;
  CLocalContents store_;
};

LRESULT AnswerRouter::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (test_.organiserOpen && test_.dlg) {
    CMyBoxOrganizeDlg& d = *test_.dlg;
    const bool known = msg == VornNetForPC_SearchMyFolder || msg == VornNetForPC_SearchMyBox ||
                       msg == VornNetForPC_AddMyFolder || msg == VornNetForPC_UpdateMyFolder ||
                       msg == VornNetForPC_DeleteMyFolder || msg == VornNetForPC_UpdateMyBox ||
                       msg == VornNetForPC_DeleteMyBox;
    if (known) test_.lastOk = wParam == 3000000;
    if (msg == VornNetForPC_SearchMyFolder) d.OnSearchMyFolder();
    if (msg == VornNetForPC_SearchMyBox && (lParam & 0xFF) == 1) d.OnSearchMyBox();
    if (msg == VornNetForPC_AddMyFolder) d.OnAddMyFolder();
    if (msg == VornNetForPC_UpdateMyFolder) d.OnUpdateMyFolder();
    if (msg == VornNetForPC_DeleteMyFolder) d.OnDeleteMyFolder();
    if (msg == VornNetForPC_UpdateMyBox) d.OnUpdateMyBox();
    if (msg == VornNetForPC_DeleteMyBox) d.OnDeleteMyBox();
  }
  return Window::WindowProc(msg, wParam, lParam);
}

TEST_F(OrganiserTest, CreateRenameDeleteOnTheServiceAndTheStoreSyncedOnOpenAndClose) {
  const std::string trips = Folder("trips");
  Favourite("alpha", trips);
  const int beta = Favourite("beta");
  Favourite("me", {}, "A1000");  // own position: never shown
  OpenOrganiser();
  EXPECT_EQ(syncs, 1);
  EXPECT_TRUE(organiserOpen);
  EXPECT_EQ(store_.Objects().size(), 3u);  // the store took the service's data first
  const HTREEITEM root = dlg->RootNode();
  ASSERT_EQ(Tree().GetItemText(root), "Myﾌｫﾙﾀﾞ"_sj);
  EXPECT_EQ(Children(root), (std::vector<std::string>{"trips", "beta"}));
  HTREEITEM tripsNode = Node(root, "trips");
  Expand(tripsNode);
  EXPECT_EQ(Children(tripsNode), (std::vector<std::string>{"alpha"}));

  // A new folder in "trips".
  Tree().SelectItem(tripsNode);
  NameAnswer("sub");
  Click(organize_ids::kNewFolder);
  tripsNode = Node(root, "trips");
  ASSERT_NE(tripsNode, 0u);
  EXPECT_EQ(Children(tripsNode), (std::vector<std::string>{"sub", "alpha"}));
  ASSERT_EQ(mybox_->FolderCount("taro"), 2u);
  const HTREEITEM subNode = Node(tripsNode, "sub");
  const std::string sub = dlg->FolderIdOf(subNode);
  EXPECT_EQ(ParentOf(sub), trips);
  EXPECT_EQ(dlg->Button(IDOK).GetWindowText(), "OK");

  // Renamed; the same name again sends nothing.
  Tree().SelectItem(subNode);
  NameAnswer("sub2");
  Click(organize_ids::kRename);
  EXPECT_EQ(mybox_->FindFolder("taro", sub)->title, "sub2");
  EXPECT_NE(Node(Node(root, "trips"), "sub2"), 0u);
  const std::size_t updates = Requests("UpdateMF");
  Tree().SelectItem(Node(Node(root, "trips"), "sub2"));
  NameAnswer("sub2");
  Click(organize_ids::kRename);
  EXPECT_EQ(Requests("UpdateMF"), updates);

  // A favourite deleted after the question.
  messages.clear();
  Tree().SelectItem(Node(root, "beta"));
  Click(organize_ids::kDelete);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "お気に入りデータを削除してもよろしいですか？"_sj);
  EXPECT_FALSE(mybox_->FindFavourite("taro", beta));
  EXPECT_EQ(Node(root, "beta"), 0u);

  // The close syncs the store with what the organiser did.
  dlg->Close(true);
  EXPECT_EQ(syncs, 2);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(organiserOpen);
  EXPECT_FALSE(dlg->IsVisible());
  ASSERT_EQ(store_.Folders().size(), 1u);
  ASSERT_EQ(store_.Folders()[0].children.size(), 1u);
  EXPECT_EQ(std::string(store_.Folders()[0].children[0].folder.title), "sub2");
  std::size_t live = 0;
  for (const tagSLOCALOBJDATA& o : store_.Objects()) live += o.deleted == 0 ? 1 : 0;
  EXPECT_EQ(live, 2u);  // alpha and the own position
}

// Each click on a node reaches the organiser's selection step, the root
// node's too: its buttons follow the node clicked.
TEST_F(OrganiserTest, EveryClickOnANodeSetsTheButtonsForIt) {
  Folder("trips");
  Favourite("beta");
  OpenOrganiser();
  const HTREEITEM root = dlg->RootNode();
  QWidget* tree = plat::WidgetOf(Tree().Handle());
  const auto click = [&](HTREEITEM node) {
    const POINT p = Centre(node);
    QTest::mouseClick(tree, Qt::LeftButton, {}, QPoint(p.x, p.y));
    Pump();
    EXPECT_EQ(Tree().GetSelectedItem(), node);
  };
  const struct {
    const char* node;
    bool rename, remove, newFolder;
  } steps[] = {{"beta", false, true, false}, {"root", false, false, true}, {"trips", true, true, true},
               {"beta", false, true, false}, {"root", false, false, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.node);
    click(std::string(step.node) == "root" ? root : Node(root, step.node));
    EXPECT_EQ(dlg->Button(organize_ids::kRename).IsEnabled(), step.rename);
    EXPECT_EQ(dlg->Button(organize_ids::kDelete).IsEnabled(), step.remove);
    EXPECT_EQ(dlg->Button(organize_ids::kNewFolder).IsEnabled(), step.newFolder);
  }
}

TEST_F(OrganiserTest, DropsMoveOnTheServiceAndDropsThatChangeNothingSendNothing) {
  const std::string a = Folder("a");
  const std::string b = Folder("b");
  const int x = Favourite("x");
  OpenOrganiser();
  const HTREEITEM root = dlg->RootNode();

  Drag(Node(root, "x"), Node(root, "a"));
  EXPECT_EQ(mybox_->FindFavourite("taro", x)->fields.at("fid"), a);
  EXPECT_EQ(Children(Node(root, "a")), (std::vector<std::string>{"x"}));

  Drag(Node(root, "b"), Node(root, "a"));
  EXPECT_EQ(ParentOf(b), a);
  EXPECT_EQ(Children(Node(root, "a")), (std::vector<std::string>{"b", "x"}));
  EXPECT_EQ(Children(root), (std::vector<std::string>{"a"}));

  // Onto its own parent, onto its own sub-folder, a favourite onto its
  // sibling: nothing is asked of the service.
  const std::size_t folderMoves = Requests("UpdateMF"), favouriteMoves = Requests("UpdateIcon");
  Drag(Node(Node(root, "a"), "b"), Node(root, "a"));
  Drag(Node(root, "a"), Node(Node(root, "a"), "b"));
  Drag(Node(Node(root, "a"), "x"), Node(Node(root, "a"), "b"));  // b is a folder: a real move
  EXPECT_EQ(Requests("UpdateMF"), folderMoves);
  EXPECT_EQ(Requests("UpdateIcon"), favouriteMoves + 1);
  EXPECT_EQ(mybox_->FindFavourite("taro", x)->fields.at("fid"), b);
  EXPECT_TRUE(messages.empty());
}

// A move ends with the moved node selected in its new place (the reload
// after the answer made it anew), its details shown and the buttons set
// for it; so does a rename, and a refresh on a favourite.
TEST_F(OrganiserTest, TheNodeAMoveOrRenameMadeAnewIsSelectedWithItsButtons) {
  Folder("a");
  Folder("b");
  Favourite("x");
  OpenOrganiser();
  const HTREEITEM root = dlg->RootNode();
  const auto expect = [&](HTREEITEM parent, const char* text, bool rename, bool remove, bool newFolder) {
    SCOPED_TRACE(text);
    const HTREEITEM node = Node(parent, text);
    ASSERT_NE(node, 0u);
    EXPECT_EQ(Tree().GetSelectedItem(), node);
    EXPECT_EQ(dlg->Button(organize_ids::kRename).IsEnabled(), rename);
    EXPECT_EQ(dlg->Button(organize_ids::kDelete).IsEnabled(), remove);
    EXPECT_EQ(dlg->Button(organize_ids::kNewFolder).IsEnabled(), newFolder);
    ASSERT_GE(dlg->Details().GetItemCount(), 1);
    bool titled = false;
    for (int row = 0; row < dlg->Details().GetItemCount(); ++row)
      titled = titled || dlg->Details().GetItemText(row, 1) == text;
    EXPECT_TRUE(titled);
  };

  Drag(Node(root, "x"), Node(root, "a"));
  expect(Node(root, "a"), "x", false, true, false);
  Drag(Node(root, "b"), Node(root, "a"));
  expect(Node(root, "a"), "b", true, true, true);

  Tree().SelectItem(Node(Node(root, "a"), "b"));
  NameAnswer("b2");
  Click(organize_ids::kRename);
  expect(Node(root, "a"), "b2", true, true, true);

  Tree().SelectItem(Node(Node(root, "a"), "x"));
  Click(organize_ids::kRefresh);
  expect(Node(root, "a"), "x", false, true, false);
}

TEST_F(OrganiserTest, MovesTheServiceRefusesArePutBack) {
  Folder("a");
  const std::string b = Folder("b");
  Folder("inner", b);
  const int x = Favourite("x");
  OpenOrganiser();
  const HTREEITEM root = dlg->RootNode();
  Expand(Node(root, "b"));
  mybox_->RefuseMoves(true);

  Drag(Node(root, "b"), Node(root, "a"));
  EXPECT_EQ(ParentOf(b), kTopFolderId);
  EXPECT_EQ(Children(root), (std::vector<std::string>{"a", "x", "b"}));
  EXPECT_TRUE(Children(Node(root, "a")).empty());
  EXPECT_EQ(Children(Node(root, "b")), (std::vector<std::string>{"inner"}));  // with its sub-tree
  EXPECT_EQ(dlg->FolderIdOf(Node(root, "b")), b);                             // and its record

  Drag(Node(root, "x"), Node(root, "a"));
  EXPECT_EQ(mybox_->FindFavourite("taro", x)->fields.count("fid"), 0u);  // still in no folder
  EXPECT_NE(Node(root, "x"), 0u);
  EXPECT_TRUE(Children(Node(root, "a")).empty());
  EXPECT_TRUE(dlg->Button(organize_ids::kRefresh).IsEnabled());
  EXPECT_EQ(dlg->Button(IDOK).GetWindowText(), "OK");

  // Accepted again, the same drop goes through.
  mybox_->RefuseMoves(false);
  Drag(Node(root, "b"), Node(root, "a"));
  EXPECT_NE(ParentOf(b), kTopFolderId);
}

TEST_F(OrganiserTest, DropsThatWouldNestFoldersDeeperThanThreeLevelsAreRefused) {
  // p > q > r (three levels, not opened in the tree), s, t > u.
  const std::string p = Folder("p");
  const std::string q = Folder("q", p);
  Folder("r", q);
  const std::string s = Folder("s");
  const std::string t = Folder("t");
  Folder("u", t);
  OpenOrganiser();
  const HTREEITEM root = dlg->RootNode();
  const std::size_t before = Requests("UpdateMF");

  // p's levels are known only to the service: p into s would make four.
  messages.clear();
  Drag(Node(root, "p"), Node(root, "s"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "フォルダは３階層までしか作成できないため、移動できません。"_sj);
  EXPECT_EQ(Requests("UpdateMF"), before);
  EXPECT_EQ(ParentOf(p), kTopFolderId);
  EXPECT_NE(Node(root, "p"), 0u);
  EXPECT_TRUE(Children(Node(root, "s")).empty() || Children(Node(root, "s")) == std::vector<std::string>{"Dummy"});

  // Opened in the tree: t (two levels) into q (level two) would make four.
  Expand(Node(root, "p"));
  Expand(Node(Node(root, "p"), "q"));
  Expand(Node(root, "t"));
  messages.clear();
  Drag(Node(root, "t"), Node(Node(root, "p"), "q"));
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(ParentOf(t), kTopFolderId);
  EXPECT_EQ(Children(Node(root, "t")), (std::vector<std::string>{"u"}));

  // Within three levels the moves go through: s into q, t into p.
  messages.clear();
  Drag(Node(root, "s"), Node(Node(root, "p"), "q"));
  EXPECT_EQ(ParentOf(s), q);
  Drag(Node(root, "t"), Node(root, "p"));
  EXPECT_EQ(ParentOf(t), p);
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace favtest
