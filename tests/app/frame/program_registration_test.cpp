// Registering, changing and showing favourites and imported points in the
// program as it runs: the favourites palette's commands, the register
// panel with its folder choice and the icon window, clicked as the user
// clicks them, over the local test service.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "app/favorites/dialogs/detail_preview_dlg.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/dialogs/folder_name_dlg.h"
#include "app/frame/links/group_links.h"
#include "app/favorites/groups/group_window.h"
#include "app/favorites/dialogs/icon_select_dlg.h"
#include "app/favorites/palette/import_pages.h"
#include "app/favorites/imports/export_select_dlg.h"
#include "app/favorites/imports/import_progress.h"
#include "app/favorites/store/local_contents.h"
#include "app/favorites/dialogs/mybox_folder_dlg.h"
#include "app/favorites/dialogs/mybox_organize_dlg.h"
#include "app/favorites/palette/mybox_palette.h"
#include "app/favorites/dialogs/mybox_regist_dlg.h"
#include "app/favorites/store/sync_worker.h"
#include "app/service/mybox_facility.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/file_dialog.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/input.h"
#include "platform/window/message_box.h"
#include "platform/window/qt_window.h"
#include "platform/window/virtual_keys.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kFavouritesTool = 9;
constexpr char kTopFolder[] = "000000000000000000";

// A press and a release of the left button at a point of a window.
void ClickAt(plat::Window& window, POINT at) {
  window.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(at.x, at.y));
  window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.x, at.y));
  window.SendMessage(WM_LBUTTONUP, 0, MakeLParam(at.x, at.y));
}

// A click on a control's middle, as the window system hands it over.
void Click(plat::ctl::Control* control) {
  ASSERT_NE(control, nullptr);
  const RECT r = control->GetClientRect();
  ClickAt(*control, POINT{r.right / 2, r.bottom / 2});
  plat::Application::ProcessPendingEvents();
}

class ProgramRegistrationTest : public ProgramTest {
 protected:
  // The favourites are the signed-in account's. Message boxes are kept
  // and answered OK or yes (no with answerNo_); the sync's progress stays
  // until the sync ended it; the import's progress until the import ended.
  void SetUp() override {
    ProgramTest::SetUp();
    ServeFavouritesOfTheSignedInUser();
    plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) {
      if (const std::optional<int> answer = RespondToStartDialogs(d)) return *answer;
      if (other_) {
        if (const std::optional<int> answer = other_(d)) return *answer;
      }
      if (CMessageDlg* box = KeepMessage(d)) {
        if ((box->Type() & MB_YESNO) == MB_YESNO) return answerNo_ ? IDNO : IDYES;
        return IDOK;
      }
      if (auto* progress = dynamic_cast<CImportProgressDlg*>(&d)) {
        EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return progress->Finished(); }, 60000));
        return IDOK;
      }
      if (dynamic_cast<CMyBoxSyncDlg*>(&d) == nullptr) return IDCANCEL;
      return AnswerWhenTheSyncEnded();
    });
  }
  void TearDown() override {
    plat::dlg::SetModalDialogResponder({});
    plat::dlg::SetFileDialogResponder({});
    ProgramTest::TearDown();
  }

  CMainFrame& StartOnline() {
    CMainFrame& frame = Start(true);
    EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
    return frame;
  }
  // The favourites palette shown.
  CMyBoxPalette& OpenPalette(CMainFrame& frame) {
    if (frame.MapView().GetCurrentPalette() != kFavouritesTool) frame.RunToolButton(kFavouritesTool, 5);
    plat::Application::ProcessPendingEvents();
    CMyBoxPalette* palette = links_.MyBoxPalette().Palette();
    EXPECT_NE(palette, nullptr);
    IdlePalette(*palette);
    return *palette;
  }
  // Every search the palette asked the store for has been answered.
  static void IdlePalette(CMyBoxPalette& palette) {
    EXPECT_TRUE(plat::Application::ProcessEventsUntil(
        [&] { return palette.Requester() == CMyBoxPalette::kNone && !palette.TimerRunning(); }, 60000));
    plat::Application::ProcessPendingEvents();
  }
  // Runs the frame's sync as the sync button does (its question answered).
  void Sync(CMainFrame& frame) {
    frame.SyncFavourites();
    plat::Application::ProcessPendingEvents();
  }
  // Another computer of the account: the favourites client of the same
  // session.
  std::unique_ptr<CMyBoxFacility> Elsewhere() {
    auto client = std::make_unique<CMyBoxFacility>(app_->Settings(), app_->ServiceTable());
    client->SetAccessInfo(0, app_->Settings().GetMyBoxCID(), app_->Settings().GetMyBoxSID(),
                          app_->Settings().GetAID());
    return client;
  }
  std::string FolderElsewhere(CMyBoxFacility& client, std::string_view title, std::string_view parent = kTopFolder) {
    tagSMYFOLDERADD folder{};
    plat::text::CopyToField(folder.title, title);
    plat::text::CopyToField(folder.pfid, parent);
    EXPECT_EQ(client.AddMyFolder(folder), 1);
    EXPECT_TRUE(client.WaitForWorker(60000));
    EXPECT_EQ(client.GetResultCode(), "03000000");
    return client.GetMemberString();
  }

  // Imported points from a file of their own: titles at the world's centre.
  void Import(CMainFrame& frame, const std::string& name, const std::vector<std::string>& titles) {
    std::string text = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n";
    for (std::size_t i = 0; i < titles.size(); ++i)
      text += std::to_string(502920 + static_cast<int>(i)) + ".000,128520.000,,," + titles[i] + ",green\r\n";
    ASSERT_TRUE(sandbox_->WriteFile("in/" + name, text));
    int points = 0;
    ASSERT_EQ(frame.ImportFiles({sandbox_->Path("in/" + name)}, false, &points, nullptr), 0);
    ASSERT_EQ(points, static_cast<int>(titles.size()));
  }
  // The imported-data set of the palette shown, with the row of that
  // title selected on the page of the tab as the user selects it.
  CImportListPage& SelectImported(CMyBoxPalette& palette, int tab, std::string_view title) {
    if (!palette.ImportSetShown()) ClickAt(palette.ImportRadio(), POINT{5, 5});
    plat::Application::ProcessPendingEvents();
    palette.ShowImportTab(tab);
    plat::Application::ProcessPendingEvents();
    CImportListPage& page = *palette.CurrentImportPage();
    CImportDataListBox& list = page.List();
    std::vector<bool> chosen;
    for (int i = 0; i < list.GetCount(); ++i) {
      const auto* row = reinterpret_cast<const tagSIMPORTLISTDATA*>(list.GetItemData(i));
      chosen.push_back(row != nullptr && fav::FieldView(row->item.title) == title);
    }
    SelectRows(list, chosen);
    page.SendMessage(WM_COMMAND, MakeWParam(tab == CMyBoxPalette::kImportKeywordTab ? import_ids::kKeywordList
                                                                                     : import_ids::kList,
                                            LBN_SELCHANGE),
                     static_cast<LPARAM>(list.Handle()));
    return page;
  }
  // The organiser opened from the palette over one stored favourite, its
  // tree filled.
  CMyBoxOrganizeDlg* OrganiseOne(const char* title) {
    StoreFavouriteBeforeStart(FavouriteAtCentre(title));
    if (HasFatalFailure()) return nullptr;
    CMyBoxPalette& palette = OpenPalette(StartOnline());
    Click(palette.GetDlgItemControl(mybox_ids::kOrganize));
    CMyBoxOrganizeDlg* organiser = links_.Organiser().Dialog();
    if (organiser == nullptr) return nullptr;
    CIconTree& tree = organiser->Tree();
    EXPECT_TRUE(
        plat::Application::ProcessEventsUntil([&] { return tree.GetChildItem(tree.GetRootItem()) != 0; }, 60000));
    plat::Application::ProcessPendingEvents();
    return organiser;
  }
  // The imported keyword page's search for the keyword, its first genre
  // checked with the space bar as the user checks it.
  CImportKeywordPage& SearchImportedKeyword(CMyBoxPalette& palette, const char* keyword) {
    ClickAt(palette.ImportRadio(), POINT{5, 5});
    plat::Application::ProcessPendingEvents();
    palette.ShowImportTab(CMyBoxPalette::kImportKeywordTab);
    CImportKeywordPage& page = *palette.ImportKeywordPage();
    page.Keyword().SetWindowText(keyword);
    Click(&page.SearchButton());
    const HTREEITEM genre = page.Tree().GetRootItem();
    EXPECT_NE(genre, 0u);
    page.Tree().SelectItem(page.Tree().GetChildItem(genre));
    PressKey(page.Tree().Handle(), VK_SPACE);
    return page;
  }
  // The rows chosen selected, the first of them the current one.
  static void SelectRows(plat::ctl::ListBox& list, const std::vector<bool>& chosen) {
    const auto first = std::find(chosen.begin(), chosen.end(), true);
    if (first != chosen.end()) list.SetCurSel(static_cast<int>(first - chosen.begin()));
    for (std::size_t i = 0; i < chosen.size(); ++i) list.SetSel(static_cast<int>(i), chosen[i]);
  }
  static std::vector<std::string> Rows(CMyBoxListBox& list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetCount(); ++i) {
      const auto* row = reinterpret_cast<const tagSMYBOXDATA*>(list.GetItemData(i));
      if (row != nullptr) rows.emplace_back(fav::FieldView(row->title));
    }
    return rows;
  }
  // The favourites palette's date page with the rows of those titles
  // selected (the user's selection).
  static void SelectDateRows(CMyBoxPalette& palette, const std::vector<std::string>& titles) {
    palette.ShowTab(CMyBoxPalette::kDateTab);
    CMyBoxListBox& list = palette.DatePage()->List();
    std::vector<bool> chosen;
    for (int i = 0; i < list.GetCount(); ++i) {
      const auto* row = reinterpret_cast<const tagSMYBOXDATA*>(list.GetItemData(i));
      chosen.push_back(row != nullptr && std::find(titles.begin(), titles.end(), std::string(row->title)) != titles.end());
    }
    SelectRows(list, chosen);
    palette.DatePage()->SendMessage(WM_COMMAND, MakeWParam(mybox_ids::kDateList, LBN_SELCHANGE),
                                    static_cast<LPARAM>(list.Handle()));
  }
  // The icon window's cell of a grid index, clicked.
  void ClickIconCell(int cell) {
    CIconSelectDlg* icon = links_.Regist().IconDialog();
    ASSERT_NE(icon, nullptr);
    const RECT r = icon->Grid().CellRect(cell);
    ClickAt(*icon, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    plat::Application::ProcessPendingEvents();
  }
  // 登録 by clicks: an icon, the map's centre, the title "Shop", then 登録
  // opens the folder choice, which is returned shown.
  CMyBoxFolderDlg* RegisterUpToTheFolderChoice(CMainFrame& frame) {
    ClickFrameButton(frame, palette_code::kRegist);
    plat::Application::ProcessPendingEvents();
    CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
    if (regist == nullptr) return nullptr;
    ClickIconCell(1);
    ClickMap(frame, MapPoint(frame, pntest::kWorldCentreLon, pntest::kWorldCentreLat));
    plat::Application::ProcessPendingEvents();
    regist->FieldEdit(fav::kTitle).SetWindowText("Shop");
    Click(regist->GetDlgItemControl(kRegistButton));
    CMyBoxFolderDlg* folders = regist->FolderDialog();
    return folders != nullptr && folders->IsWindowVisible() ? folders : nullptr;
  }
  // The folder choice's node of that name clicked as the user clicks it.
  void ChooseFolder(CMyBoxFolderDlg& folders, std::string_view name) {
    plat::ctl::TreeView& tree = folders.Tree();
    std::vector<HTREEITEM> todo{tree.GetRootItem()};
    while (!todo.empty()) {
      const HTREEITEM n = todo.back();
      todo.pop_back();
      if (tree.GetItemText(n) == name) {
        RECT r{};
        ASSERT_TRUE(tree.GetItemRect(n, &r, true));
        ClickAt(tree, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        return;
      }
      for (HTREEITEM c = tree.GetChildItem(n); c != 0; c = tree.GetNextSiblingItem(c)) todo.push_back(c);
    }
    FAIL() << "no folder " << name;
  }
  const tagSLOCALOBJDATA* Titled(std::string_view title) {
    for (const tagSLOCALOBJDATA& o : links_.FavouritesStore()->Objects())
      if (o.deleted == 0 && fav::FieldView(o.detail.title) == title) return &o;
    return nullptr;
  }
  bool Told(std::string_view part) const {
    for (const std::string& text : ShownTexts())
      if (text.find(part) != std::string::npos) return true;
    return false;
  }

  bool answerNo_ = false;
  // A test's own answer to a dialog (nullopt: the fixture's).
  std::function<std::optional<int>(plat::dlg::Dialog&)> other_;
};

// An imported point registered as a favourite by clicks: お気に入りに追加,
// an icon, 登録, a folder and OK in the folder choice. The program runs on
// (the folder choice's OK ends the register mode, which closes the panel
// with the folder choice in it), the point leaves every imported-data page
// as it leaves the store, and the next registration offers the folder
// chosen last.
TEST_F(ProgramRegistrationTest, AnImportedPointRegisteredByClicksLeavesItsPagesAndTheFolderIsRemembered) {
  CMainFrame& frame = StartOnline();
  std::unique_ptr<CMyBoxFacility> elsewhere = Elsewhere();
  FolderElsewhere(*elsewhere, "trips");
  Sync(frame);
  CMyBoxPalette& palette = OpenPalette(frame);  // the import opens its file there
  Import(frame, "points.csv", {"Park", "Pond"});

  for (const char* title : {"Park", "Pond"}) {
    SCOPED_TRACE(title);
    SelectImported(palette, CMyBoxPalette::kFileTab, title);
    ASSERT_TRUE(palette.GetDlgItemControl(mybox_ids::kOrganize)->IsEnabled());
    Click(palette.GetDlgItemControl(mybox_ids::kOrganize));  // お気に入りに追加 (the loss question: OK)
    CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
    ASSERT_NE(regist, nullptr);
    ASSERT_EQ(regist->FieldEdit(fav::kTitle).GetWindowText(), title);
    ClickIconCell(1);
    Click(regist->GetDlgItemControl(kRegistButton));
    CMyBoxFolderDlg* folders = regist->FolderDialog();
    ASSERT_NE(folders, nullptr);
    ASSERT_TRUE(folders->IsWindowVisible());
    if (std::string_view(title) == "Park") {
      ChooseFolder(*folders, "trips");
    } else {
      // The folder chosen last is offered again, after the register mode
      // and its panel ended in between.
      EXPECT_EQ(folders->Tree().GetItemText(folders->Tree().GetSelectedItem()), "trips");
    }
    Click(folders->GetDlgItemControl(IDOK));
    plat::Application::ProcessPendingEvents();

    const tagSLOCALOBJDATA* made = Titled(title);
    ASSERT_NE(made, nullptr) << testing::PrintToString(ShownTexts());
    EXPECT_EQ(std::string(made->detail.fid), links_.FavouritesStore()->Folders().at(0).folder.fid);
    // The point is gone from the store and from the file and date pages.
    for (int tab : {CMyBoxPalette::kFileTab, CMyBoxPalette::kImportDateTab}) {
      SCOPED_TRACE(tab);
      CImportListPage& shown = SelectImported(palette, tab, "");
      for (int i = 0; i < shown.List().GetCount(); ++i) {
        const auto* row = reinterpret_cast<const tagSIMPORTLISTDATA*>(shown.List().GetItemData(i));
        EXPECT_TRUE(row == nullptr || fav::FieldView(row->item.title) != title);
      }
    }
  }
}

// 登録 after the group window (位置交換) was opened and closed, by its
// own 閉じる or by the tool button, or pressed while it was open: once the
// window closed, the register panel shows.
TEST_F(ProgramRegistrationTest, AfterThePositionExchangeClosedTheRegisterPanelShows) {
  constexpr int kPositionExchangeTool = 33;
  enum Way { kItsCloseButton, kTheToolButton, kRegisterWhileOpen };
  CMainFrame& frame = StartOnline();
  ASSERT_NE(frame.FindToolButton(kPositionExchangeTool), nullptr);
  for (const Way way : {kItsCloseButton, kTheToolButton, kRegisterWhileOpen}) {
    SCOPED_TRACE(way);
    ClickFrameButton(frame, kPositionExchangeTool);
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return links_.IsGroupWindowVisible(); }, 60000));
    if (way == kRegisterWhileOpen) {
      ClickFrameButton(frame, palette_code::kRegist);
      plat::Application::ProcessPendingEvents();
    }
    if (way == kTheToolButton) ClickFrameButton(frame, kPositionExchangeTool);
    else Click(links_.Groups().Window()->GetDlgItemControl(group_ids::kClose));
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !links_.IsGroupWindowVisible(); }, 60000));

    if (way != kRegisterWhileOpen) {
      ClickFrameButton(frame, palette_code::kRegist);
      plat::Application::ProcessPendingEvents();
    }
    ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kRegist);
    EXPECT_TRUE(frame.MapView().IsCmdWindowShown());
    CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
    ASSERT_NE(regist, nullptr);
    EXPECT_TRUE(regist->IsWindowVisible());
    ClickFrameButton(frame, palette_code::kRegist);  // the register mode ends
    plat::Application::ProcessPendingEvents();
    ASSERT_NE(frame.MapView().GetCurrentPalette(), palette_code::kRegist);
  }
}

// 登録 starts a new favourite, with nothing stored to delete: 削除 is
// grey before any point is picked, after a favourite's 変更 was closed as
// well as in a register mode after another.
TEST_F(ProgramRegistrationTest, ANewRegistrationHasNothingToDelete) {
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre("kept")));
  CMainFrame& frame = StartOnline();
  for (const bool afterAChange : {true, false}) {
    SCOPED_TRACE(afterAChange ? "after a change" : "after a registration");
    if (afterAChange) {
      CMyBoxPalette& palette = OpenPalette(frame);
      SelectDateRows(palette, {"kept"});
      Click(palette.GetDlgItemControl(mybox_ids::kChange));
      CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
      ASSERT_NE(regist, nullptr);
      ASSERT_EQ(regist->EditMode(), 1);
      ASSERT_TRUE(regist->DeleteButton().IsEnabled());
      Click(regist->GetDlgItemControl(kRegistClose));
      IdlePalette(palette);
    }
    ClickFrameButton(frame, palette_code::kRegist);
    plat::Application::ProcessPendingEvents();
    ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kRegist);
    CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
    ASSERT_NE(regist, nullptr);
    ASSERT_TRUE(regist->IsWindowVisible());
    EXPECT_FALSE(regist->DeleteButton().IsEnabled());
    ClickFrameButton(frame, palette_code::kRegist);  // the register mode ends
    plat::Application::ProcessPendingEvents();
  }
  EXPECT_NE(Titled("kept"), nullptr);
}

// The last imported point registered as a favourite leaves its file page
// empty, with none of the row buttons lit.
TEST_F(ProgramRegistrationTest, TheLastImportedPointRegisteredLeavesNoRowButtons) {
  CMainFrame& frame = StartOnline();
  CMyBoxPalette& palette = OpenPalette(frame);  // the import opens its file there
  Import(frame, "points.csv", {"Park"});
  SelectImported(palette, CMyBoxPalette::kFileTab, "Park");
  Click(palette.GetDlgItemControl(mybox_ids::kOrganize));  // お気に入りに追加 (the loss question: OK)
  CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
  ASSERT_NE(regist, nullptr);
  ClickIconCell(1);
  Click(regist->GetDlgItemControl(kRegistButton));
  CMyBoxFolderDlg* folders = regist->FolderDialog();
  ASSERT_NE(folders, nullptr);
  Click(folders->GetDlgItemControl(IDOK));
  plat::Application::ProcessPendingEvents();
  ASSERT_NE(Titled("Park"), nullptr) << testing::PrintToString(ShownTexts());

  ASSERT_TRUE(palette.IsWindowVisible());
  ASSERT_TRUE(palette.ImportSetShown());
  EXPECT_EQ(palette.FilePage()->List().GetCount(), 0);
  for (int id : {mybox_ids::kOrganize, mybox_ids::kChange, mybox_ids::kDelete, mybox_ids::kDetails, mybox_ids::kShowMap})
    EXPECT_FALSE(palette.GetDlgItemControl(id)->IsEnabled()) << id;
}

// The new-folder name cancelled: the folder tree that had the keyboard has
// it again, and Down typed at the folder choice moves its selection.
TEST_F(ProgramRegistrationTest, ANewFolderCancelledLeavesTheKeysInTheFolderTree) {
  CMainFrame& frame = StartOnline();
  std::unique_ptr<CMyBoxFacility> elsewhere = Elsewhere();
  FolderElsewhere(*elsewhere, "trips");
  Sync(frame);
  CMyBoxFolderDlg* folders = RegisterUpToTheFolderChoice(frame);
  ASSERT_NE(folders, nullptr);
  plat::ctl::TreeView& tree = folders->Tree();
  QWidget* top = plat::WidgetOf(folders->Handle())->window();
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  tree.SelectItem(tree.GetRootItem());
  tree.SetFocus();
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(plat::GetFocus(), tree.Handle());

  Click(&folders->NewFolderButton());  // the name asked for: cancelled
  QTest::keyClick(top->windowHandle(), Qt::Key_Down);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()), "trips") << "Down did not reach the folder tree";
  Click(folders->GetDlgItemControl(IDCANCEL));
}

// The folder dialogs' refusals of an empty name are the program's own
// messages, over the dialog that refuses: the new folder's name of blanks,
// and the folder choice's OK with an empty title.
TEST_F(ProgramRegistrationTest, TheFolderDialogsRefusalsAreTheProgramsMessages) {
  CMainFrame& frame = StartOnline();
  CMyBoxFolderDlg* folders = RegisterUpToTheFolderChoice(frame);
  ASSERT_NE(folders, nullptr);

  std::vector<std::string> plain;
  plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) {
    plain.emplace_back(r.text);
    return IDOK;
  });
  std::vector<std::pair<std::string, HWND>> told;  // the text and the window it stood over
  HWND nameDialog = 0;
  bool nameStayed = false;
  other_ = [&](plat::dlg::Dialog& d) -> std::optional<int> {
    if (auto* box = dynamic_cast<CMessageDlg*>(&d)) told.emplace_back(box->Line(0), box->GetParentWindow());
    if (auto* ask = dynamic_cast<CFolderNameDlg*>(&d)) {
      nameDialog = ask->Handle();
      ask->NameEdit().SetWindowText("\x81\x40\x81\x40");  // full-width blanks
      Click(ask->GetDlgItemControl(IDOK));
      nameStayed = plat::IsWindow(nameDialog);
      return IDCANCEL;
    }
    return std::nullopt;
  };
  Click(&folders->NewFolderButton());
  EXPECT_TRUE(nameStayed);
  folders->TitleEdit().SetWindowText("");
  Click(folders->GetDlgItemControl(IDOK));
  EXPECT_TRUE(folders->IsWindowVisible()) << "the folder choice ended without a title";
  other_ = nullptr;
  plat::SetMessageBoxResponder(nullptr);

  EXPECT_TRUE(plain.empty()) << testing::PrintToString(plain);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].first, "タイトルを指定してください。"_sj);
  EXPECT_EQ(told[0].second, nameDialog);
  EXPECT_EQ(told[1].first, "タイトルは１文字以上で設定して下さい。"_sj);
  EXPECT_EQ(told[1].second, folders->Handle());
  Click(folders->GetDlgItemControl(IDCANCEL));
}

// After an imported point was changed (変更, 更新), the panel opened for a
// favourite deletes that favourite, not the imported point.
TEST_F(ProgramRegistrationTest, DeleteAfterAnImportedPointsChangeDeletesTheFavourite) {
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre("kept favourite")));
  CMainFrame& frame = StartOnline();
  CMyBoxPalette& palette = OpenPalette(frame);  // the import opens its file there
  Import(frame, "points.csv", {"Park"});

  SelectImported(palette, CMyBoxPalette::kFileTab, "Park");
  Click(palette.GetDlgItemControl(mybox_ids::kChange));
  CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
  ASSERT_NE(regist, nullptr);
  ASSERT_EQ(regist->EditMode(), 2);
  regist->FieldEdit(fav::kTitle).SetWindowText("Park again");
  Click(regist->GetDlgItemControl(kRegistButton));  // 更新
  IdlePalette(palette);

  ClickAt(palette.FavouritesRadio(), POINT{5, 5});
  plat::Application::ProcessPendingEvents();
  SelectDateRows(palette, {"kept favourite"});
  Click(palette.GetDlgItemControl(mybox_ids::kChange));
  regist = links_.Regist().RegistDialog();
  ASSERT_NE(regist, nullptr);
  ASSERT_EQ(regist->EditMode(), 1);
  shown_.clear();
  Click(regist->GetDlgItemControl(kRegistDelete));
  EXPECT_TRUE(Told("お気に入りデータを削除してもよろしいですか？"_sj)) << testing::PrintToString(ShownTexts());
  EXPECT_FALSE(Told("インポートデータを削除してもよろしいですか？"_sj));
  EXPECT_EQ(Titled("kept favourite"), nullptr);
  int count = 0;
  ASSERT_EQ(links_.ImportManager()->SearchByOrigFileName("points.csv", &count), 0);
  EXPECT_EQ(count, 1);  // the imported point stays
}

// 詳細 on a favourite shows its details; neither it nor an export greys
// お気に入りの整理 after an ordinary start; the session of that start lets
// a selection of two rows leave only 削除 of the row buttons.
TEST_F(ProgramRegistrationTest, DetailsShowTheFavouriteAndTheButtonsFollowTheSelection) {
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre("shown")));
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre("second")));
  CMainFrame& frame = StartOnline();
  CMyBoxPalette& palette = OpenPalette(frame);
  plat::ctl::Control* organise = palette.GetDlgItemControl(mybox_ids::kOrganize);
  ASSERT_TRUE(organise->IsEnabled());

  SelectDateRows(palette, {"shown"});
  Click(palette.GetDlgItemControl(mybox_ids::kDetails));
  IdlePalette(palette);
  const auto& previews = frame.MapView().DetailPreviews();
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_TRUE(previews[0]->IsWindowVisible());
  EXPECT_NE(previews[0]->Browser()->PlainText().find("shown"), std::string::npos);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), kFavouritesTool);
  EXPECT_TRUE(organise->IsEnabled());

  // An export of the favourite, which the export looks up in the store.
  const std::string folder = sandbox_->Path("out");
  ASSERT_TRUE(plat::fs::MakeDirectories(folder));
  bool exported = false;
  other_ = [&](plat::dlg::Dialog& d) -> std::optional<int> {
    auto* selection = dynamic_cast<CExportSelectDlg*>(&d);
    if (selection == nullptr) return std::nullopt;
    for (int i = 0; i < selection->List().GetCount(); ++i)
      selection->List().SetSel(i, selection->Row(i) != nullptr && fav::FieldView(selection->Row(i)->item.title) == "shown");
    selection->SendMessage(WM_COMMAND, MakeWParam(kExportList, LBN_SELCHANGE),
                           static_cast<LPARAM>(selection->List().Handle()));
    plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
      w.ChooseType(1);  // CSV
      w.SetFolder(folder);
      w.TypeFileName("shown");
      w.PressOk();
      exported = true;
    });
    selection->GetDlgItemControl(IDOK)->SendMessage(BM_CLICK, 0, 0);
    plat::Application::ProcessPendingEvents();
    return IDCANCEL;
  };
  Click(palette.GetDlgItemControl(mybox_ids::kExport));
  other_ = nullptr;
  IdlePalette(palette);
  ASSERT_TRUE(exported);
  EXPECT_TRUE(plat::fs::IsFile(plat::fs::Join(folder, "shown.csv")));
  EXPECT_TRUE(organise->IsEnabled());

  SelectDateRows(palette, {"shown", "second"});
  EXPECT_FALSE(palette.GetDlgItemControl(mybox_ids::kChange)->IsEnabled());
  EXPECT_FALSE(palette.GetDlgItemControl(mybox_ids::kDetails)->IsEnabled());
  EXPECT_FALSE(palette.GetDlgItemControl(mybox_ids::kShowMap)->IsEnabled());
  EXPECT_TRUE(palette.GetDlgItemControl(mybox_ids::kDelete)->IsEnabled());
}

// 詳細 changes nothing: with its page closed, 登録 starts an empty
// registration, and a click on the map places the new favourite while the
// one shown stays where it was.
TEST_F(ProgramRegistrationTest, AfterDetailsTheRegisterButtonStartsAnEmptyRegistration) {
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre("shown")));
  CMainFrame& frame = StartOnline();
  CMyBoxPalette& palette = OpenPalette(frame);
  SelectDateRows(palette, {"shown"});
  Click(palette.GetDlgItemControl(mybox_ids::kDetails));
  IdlePalette(palette);
  const auto& previews = frame.MapView().DetailPreviews();
  ASSERT_EQ(previews.size(), 1u);
  PressKey(previews[0]->Handle(), VK_ESCAPE);
  ASSERT_TRUE(previews.empty() || !previews[0]->IsWindowVisible());

  ClickFrameButton(frame, palette_code::kRegist);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kRegist);
  CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
  ASSERT_NE(regist, nullptr);
  EXPECT_EQ(regist->EditMode(), 0);
  EXPECT_EQ(regist->FieldEdit(fav::kTitle).GetWindowText(), "");
  EXPECT_EQ(regist->RegistButton().GetWindowText(), "登録"_sj);
  EXPECT_FALSE(regist->DeleteButton().IsEnabled());
  ClickIconCell(1);
  const int lon = pntest::kWorldCentreLon + 3000, lat = pntest::kWorldCentreLat + 2000;
  ClickMap(frame, MapPoint(frame, lon, lat));
  plat::Application::ProcessPendingEvents();
  const tagSLOCALOBJDATA* shown = Titled("shown");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->detail.lon, pntest::kWorldCentreLon);
  EXPECT_EQ(shown->detail.lat, pntest::kWorldCentreLat);
  EXPECT_EQ(shown->updated, 0);
  EXPECT_EQ(regist->EditMode(), 0);
  EXPECT_NEAR(regist->Lon(), lon, 100);
  EXPECT_NEAR(regist->Lat(), lat, 100);
}

// The row buttons follow the selection of the list shown, 削除 with the
// others: one row lights them all, two only 削除, none none; and 詳細
// leaves them as the selection has them.
TEST_F(ProgramRegistrationTest, TheRowButtonsFollowTheSelectionAfterDetails) {
  for (const char* title : {"tea one", "tea two"}) {
    tagSMYBOXADD add = FavouriteAtCentre(title);
    plat::text::CopyToField(add.cmt, "tea");
    ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(add));
  }
  CMainFrame& frame = StartOnline();
  CMyBoxPalette& palette = OpenPalette(frame);
  const int kRowButtons[] = {mybox_ids::kChange, mybox_ids::kDelete, mybox_ids::kDetails, mybox_ids::kShowMap};
  const auto lit = [&] {
    std::vector<bool> on;
    for (int id : kRowButtons) on.push_back(palette.GetDlgItemControl(id)->IsEnabled());
    return on;
  };
  const std::vector<bool> all(4, true), none(4, false), onlyDelete{false, true, false, false};

  SelectDateRows(palette, {"tea one", "tea two"});
  EXPECT_EQ(lit(), onlyDelete);
  SelectDateRows(palette, {"tea one"});
  EXPECT_EQ(lit(), all);
  Click(palette.GetDlgItemControl(mybox_ids::kDetails));
  IdlePalette(palette);
  const auto& previews = frame.MapView().DetailPreviews();
  ASSERT_EQ(previews.size(), 1u);
  PressKey(previews[0]->Handle(), VK_ESCAPE);
  EXPECT_EQ(lit(), all) << "the details changed the buttons of the row still selected";
  SelectDateRows(palette, {});
  EXPECT_EQ(lit(), none);
  SelectDateRows(palette, {"tea two"});
  EXPECT_EQ(lit(), all);

  // The keyword page's list the same.
  palette.ShowTab(CMyBoxPalette::kKeywordTab);
  CMyBoxKeywordPage& words = *palette.KeywordPage();
  words.Keyword().SetWindowText("tea");
  Click(&words.SearchButton());
  IdlePalette(palette);
  const HTREEITEM genre = words.Tree().GetRootItem();
  ASSERT_NE(genre, 0u);
  words.Tree().SelectItem(words.Tree().GetChildItem(genre));
  PressKey(words.Tree().Handle(), VK_SPACE);
  IdlePalette(palette);
  ASSERT_EQ(words.List().GetCount(), 2);
  const struct {
    std::vector<bool> rows;
    std::vector<bool> want;
  } steps[] = {{{true, true}, onlyDelete}, {{false, false}, none}, {{true, false}, all}};
  for (const auto& step : steps) {
    SelectRows(words.List(), step.rows);
    words.SendMessage(WM_COMMAND, MakeWParam(mybox_ids::kKeywordList, LBN_SELCHANGE),
                      static_cast<LPARAM>(words.List().Handle()));
    EXPECT_EQ(lit(), step.want) << testing::PrintToString(step.rows);
  }
}

// A favourite and an imported point found by keyword and changed from
// there (変更, a new title, 更新): their rows show the new title in place,
// on the keyword pages and on the imported file page.
TEST_F(ProgramRegistrationTest, AChangedRowShowsItsNewTitleOnTheKeywordAndFilePages) {
  tagSMYBOXADD tea = FavouriteAtCentre("green tea");
  plat::text::CopyToField(tea.cmt, "tea");
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(tea));
  CMainFrame& frame = StartOnline();
  CMyBoxPalette& palette = OpenPalette(frame);  // the import opens its file there
  Import(frame, "points.csv", {"Park"});

  // The favourite.
  palette.ShowTab(CMyBoxPalette::kKeywordTab);
  CMyBoxKeywordPage& words = *palette.KeywordPage();
  words.Keyword().SetWindowText("tea");
  Click(&words.SearchButton());
  IdlePalette(palette);
  HTREEITEM genre = words.Tree().GetRootItem();
  ASSERT_NE(genre, 0u);
  words.Tree().SelectItem(words.Tree().GetChildItem(genre));
  PressKey(words.Tree().Handle(), VK_SPACE);
  IdlePalette(palette);
  ASSERT_EQ(Rows(words.List()), std::vector<std::string>{"green tea"});
  words.List().SetSel(0, true);
  Click(palette.GetDlgItemControl(mybox_ids::kChange));
  CMyBoxRegistDlg* regist = links_.Regist().RegistDialog();
  ASSERT_NE(regist, nullptr);
  regist->FieldEdit(fav::kTitle).SetWindowText("green tea house");
  Click(regist->GetDlgItemControl(kRegistButton));  // 更新
  IdlePalette(palette);
  EXPECT_EQ(frame.MapView().GetCurrentPalette(), kFavouritesTool);
  EXPECT_EQ(Rows(words.List()), std::vector<std::string>{"green tea house"});

  // The imported point.
  CImportKeywordPage& imported = SearchImportedKeyword(palette, "Park");
  const auto importedRows = [](CImportListPage& page) {
    std::vector<std::string> rows;
    for (int i = 0; i < page.List().GetCount(); ++i) {
      const auto* row = reinterpret_cast<const tagSIMPORTLISTDATA*>(page.List().GetItemData(i));
      if (row != nullptr) rows.emplace_back(fav::FieldView(row->item.title));
    }
    return rows;
  };
  ASSERT_EQ(importedRows(imported), std::vector<std::string>{"Park"});
  SelectImported(palette, CMyBoxPalette::kImportKeywordTab, "Park");
  Click(palette.GetDlgItemControl(mybox_ids::kChange));
  regist = links_.Regist().RegistDialog();
  ASSERT_NE(regist, nullptr);
  ASSERT_EQ(regist->EditMode(), 2);
  regist->FieldEdit(fav::kTitle).SetWindowText("Park Two");
  Click(regist->GetDlgItemControl(kRegistButton));  // 更新
  IdlePalette(palette);
  EXPECT_EQ(importedRows(imported), std::vector<std::string>{"Park Two"});
  palette.ShowImportTab(CMyBoxPalette::kFileTab);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(importedRows(*palette.FilePage()), std::vector<std::string>{"Park Two"});
}

// The last point of the checked group deleted on the imported keyword
// page: the page says that nothing is left and the row buttons go off.
TEST_F(ProgramRegistrationTest, TheKeywordPagesLastPointDeletedLeavesNoCountAndNoButtons) {
  CMainFrame& frame = StartOnline();
  CMyBoxPalette& palette = OpenPalette(frame);  // the import opens its file there
  Import(frame, "points.csv", {"Park"});
  CImportKeywordPage& imported = SearchImportedKeyword(palette, "Park");
  SelectImported(palette, CMyBoxPalette::kImportKeywordTab, "Park");
  ASSERT_EQ(imported.CountLabel().GetWindowText(), "1 件"_sj);
  ASSERT_TRUE(palette.GetDlgItemControl(mybox_ids::kChange)->IsEnabled());

  Click(palette.GetDlgItemControl(mybox_ids::kDelete));  // the question: OK
  EXPECT_EQ(imported.ResultCount(), 0);
  EXPECT_EQ(imported.CountLabel().GetWindowText(), "0 件"_sj);
  EXPECT_FALSE(imported.PageCountLabel().IsWindowVisible());
  for (int id : {mybox_ids::kChange, mybox_ids::kDelete, mybox_ids::kDetails})
    EXPECT_FALSE(palette.GetDlgItemControl(id)->IsEnabled()) << id;
}

// A favourite being changed moves where the map is clicked after another
// icon was picked: the new icon and the new place are stored at once.
TEST_F(ProgramRegistrationTest, AFavouriteBeingChangedMovesToTheClickWithItsNewIcon) {
  ASSERT_NO_FATAL_FAILURE(StoreFavouriteBeforeStart(FavouriteAtCentre("moved")));
  CMainFrame& frame = StartOnline();
  CMyBoxPalette& palette = OpenPalette(frame);
  SelectDateRows(palette, {"moved"});
  Click(palette.GetDlgItemControl(mybox_ids::kChange));
  ASSERT_NE(links_.Regist().RegistDialog(), nullptr);
  const tagSLOCALOBJDATA* before = Titled("moved");
  ASSERT_NE(before, nullptr);
  const std::string oldIcon = before->detail.mkid;
  ClickIconCell(1);
  const int chosen = links_.Regist().IconDialog()->CurrentIcon();
  ASSERT_GT(chosen, 0);
  ASSERT_NE(std::to_string(chosen), oldIcon);
  const POINT at = MapPoint(frame, pntest::kWorldCentreLon + 3000, pntest::kWorldCentreLat + 2000);
  ClickMap(frame, at);
  plat::Application::ProcessPendingEvents();
  const tagSLOCALOBJDATA* after = Titled("moved");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(std::string(after->detail.mkid), std::to_string(chosen));
  EXPECT_NEAR(after->detail.lon, pntest::kWorldCentreLon + 3000, 100);
  EXPECT_NEAR(after->detail.lat, pntest::kWorldCentreLat + 2000, 100);
  EXPECT_EQ(after->updated, 1);
}

// The organiser's details of a favourite name its genre and sub-genre from
// the program's genre list; once the favourite is deleted its details go
// and 削除する and 名前の変更 follow what is selected then.
TEST_F(ProgramRegistrationTest, TheOrganiserNamesTheGenreAndForgetsADeletedFavourite) {
  CMyBoxOrganizeDlg* organiser = OrganiseOne("organised");
  ASSERT_NE(organiser, nullptr);
  CIconTree& tree = organiser->Tree();
  HTREEITEM favourite = 0;
  for (HTREEITEM n = tree.GetChildItem(tree.GetRootItem()); n != 0; n = tree.GetNextSiblingItem(n))
    if (tree.GetItemText(n) == "organised") favourite = n;
  ASSERT_NE(favourite, 0u);
  // Selected from the keyboard, as the user moves through the tree.
  tree.SelectItem(tree.GetRootItem());
  for (int i = 0; i < 5 && tree.GetSelectedItem() != favourite; ++i) PressKey(tree.Handle(), VK_DOWN);
  ASSERT_EQ(tree.GetSelectedItem(), favourite);
  plat::ctl::ListView& details = organiser->Details();
  const auto rows = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < details.GetItemCount(); ++i) out.push_back(details.GetItemText(i, 0) + details.GetItemText(i, 1));
    return out;
  };
  const std::vector<std::string> shown = rows();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0], "ジャンル名称:飲食店"_sj);
  EXPECT_EQ(shown[1], "サブジャンル名称:和食"_sj);

  Click(organiser->GetDlgItemControl(organize_ids::kDelete));  // the question: OK
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !tree.ItemExists(favourite); }, 60000));
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(rows().empty());  // the root is selected: no details
  EXPECT_FALSE(organiser->GetDlgItemControl(organize_ids::kDelete)->IsEnabled());
  EXPECT_FALSE(organiser->GetDlgItemControl(organize_ids::kRename)->IsEnabled());
  Click(organiser->GetDlgItemControl(IDOK));
}

// A mouse click on the organiser's root, after a favourite was clicked,
// shows no details and offers a new top-level folder.
TEST_F(ProgramRegistrationTest, AClickOnTheOrganisersRootOffersANewFolder) {
  CMyBoxOrganizeDlg* organiser = OrganiseOne("clicked");
  ASSERT_NE(organiser, nullptr);
  CIconTree& tree = organiser->Tree();
  const auto clickOn = [&](HTREEITEM item) {
    RECT r{};
    ASSERT_TRUE(tree.GetItemRect(item, &r, true));
    ClickAt(tree, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    plat::Application::ProcessPendingEvents();
  };
  plat::ctl::Control& newFolder = *organiser->GetDlgItemControl(organize_ids::kNewFolder);
  plat::ctl::Control& remove = *organiser->GetDlgItemControl(organize_ids::kDelete);
  clickOn(tree.GetChildItem(tree.GetRootItem()));
  ASSERT_GT(organiser->Details().GetItemCount(), 0);
  ASSERT_FALSE(newFolder.IsEnabled());
  ASSERT_TRUE(remove.IsEnabled());

  clickOn(tree.GetRootItem());
  EXPECT_EQ(tree.GetSelectedItem(), tree.GetRootItem());
  EXPECT_EQ(organiser->Details().GetItemCount(), 0);
  EXPECT_TRUE(newFolder.IsEnabled());
  EXPECT_FALSE(remove.IsEnabled());
  EXPECT_FALSE(organiser->GetDlgItemControl(organize_ids::kRename)->IsEnabled());
  Click(organiser->GetDlgItemControl(IDOK));
}

}  // namespace
}  // namespace frametest
