// The group windows in the program as it runs: the group window with its
// list page and radar, the group's dialog and the publish mode, against
// the local test service's groups and favourites.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <optional>
#include <string>
#include <vector>

#include "app/favorites/groups/group_edit_dlg.h"
#include "app/frame/links/group_links.h"
#include "app/favorites/groups/group_window.h"
#include "app/favorites/groups/pos_file.h"
#include "app/favorites/groups/radar_page.h"
#include "app/favorites/groups/self_location_dlg.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/controls/control_messages.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/window/virtual_keys.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/service/group_service.h"
#include "tests/service/test_service.h"

using namespace plat::literals;

namespace frametest {
namespace {

// A press and a release of the left button in a control's middle.
void ClickControl(plat::ctl::Control* control) {
  ASSERT_NE(control, nullptr);
  const RECT r = control->GetClientRect();
  const LPARAM at = MakeLParam(r.right / 2, r.bottom / 2);
  control->SendMessage(WM_MOUSEMOVE, 0, at);
  control->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  control->SendMessage(WM_LBUTTONUP, 0, at);
  plat::Application::ProcessPendingEvents();
}

class ProgramGroupsTest : public ProgramTest {
 protected:
  // Messages are kept (with the window that owns them) and answered OK or
  // yes; the start's sync question is answered no.
  void SetUp() override {
    ProgramTest::SetUp();
    plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) {
      if (const std::optional<int> answer = RespondToStartDialogs(d)) return *answer;
      if (auto* box = dynamic_cast<CMessageDlg*>(&d)) {
        const std::string text = box->Line(0) + box->Line(1);
        shown_.push_back(Shown{text, box->Type()});
        // The window the box is over (a dialog's frame window has the owner).
        const plat::Window* boxFrame = plat::Window::FromHandle(box->FrameHandle());
        owners_.push_back(boxFrame != nullptr ? boxFrame->Owner() : 0);
        if (text.find("サーバーにある「お気に入り」"_sj) != std::string::npos) return IDNO;
        return (box->Type() & MB_YESNO) == MB_YESNO ? IDYES : IDOK;
      }
      return IDCANCEL;
    });
  }
  void TearDown() override {
    plat::dlg::SetModalDialogResponder({});
    ProgramTest::TearDown();
  }

  // Starts online with a group of the signed-in user ("家族", joined by
  // nobody else) and opens the group window on its list.
  CGroupDlg& StartWithGroupWindow() {
    CMainFrame& frame = Start(true);
    EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
    groups_->AddJoinedGroup(app_->Settings().GetAID(), "家族"_sj, "comment", {});
    frame.MapView().TogglePositionExchange();
    CGroupDlg* window = links_.Groups().Window();
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return window->GroupList().size() == 1; }, 60000));
    plat::Application::ProcessPendingEvents();
    window->SelectTab(1);
    return *window;
  }
  CGroupEditDlg& Editor(CGroupDlg& window) {
    return dynamic_cast<CGroupEditDlg&>(*window.ListPage().Editor()->Dialog());
  }
  // Opens the group's information (情報) and waits for its members.
  CGroupEditDlg& OpenInformation(CGroupDlg& window) {
    CGroupListPage& page = window.ListPage();
    page.List().SetCurSel(0);
    page.SendMessage(WM_COMMAND, MakeWParam(group_ids::kGroupList, LBN_SELCHANGE), static_cast<LPARAM>(page.List().Handle()));
    ClickControl(page.GetDlgItemControl(group_ids::kInfo));
    CGroupEditDlg& editor = Editor(window);
    EXPECT_TRUE(editor.IsWindowVisible());
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return editor.MemberList().GetCount() > 0; }, 60000));
    return editor;
  }
  // The member search of the group's information (メンバー追加).
  CMemberSearchDlg& OpenMemberSearch() {
    CGroupEditDlg& editor = OpenInformation(StartWithGroupWindow());
    ClickControl(editor.GetDlgItemControl(group_edit_ids::kAddMember));
    return editor.SearchDialog();
  }
  bool Published(CGroupDlg& window) { return links_.Groups().PositionFlags().Contains(window.GroupList()[0]->gid); }

  std::vector<HWND> owners_;
};

// The publish box of a group's information applies only when 閉じる itself
// is pressed: Escape and the close box leave the flags as they were. While
// the information is open, no other group can be opened or made.
TEST_F(ProgramGroupsTest, TheInformationsPublishBoxAppliesOnlyByItsCloseButton) {
  CGroupDlg& window = StartWithGroupWindow();
  CGroupListPage& page = window.ListPage();
  for (const int way : {0, 1, 2}) {  // Escape, the close box, 閉じる
    SCOPED_TRACE(way);
    CGroupEditDlg& editor = OpenInformation(window);
    ASSERT_FALSE(Published(window));
    for (int id : {group_ids::kCreate, group_ids::kDelete, group_ids::kInfo}) EXPECT_FALSE(page.GetDlgItemControl(id)->IsEnabled()) << id;
    EXPECT_FALSE(page.List().IsEnabled());
    ClickControl(&editor.PublishCheck());
    ASSERT_EQ(editor.PublishCheck().GetCheck(), BST_CHECKED);
    if (way == 0) {
      editor.NameEdit().SetFocus();
      PressKey(plat::GetFocus(), VK_ESCAPE);
    } else if (way == 1) {
      editor.SendMessage(WM_CLOSE, 0, 0);
    } else {
      ClickControl(editor.GetDlgItemControl(group_edit_ids::kClose));
    }
    plat::Application::ProcessPendingEvents();
    EXPECT_FALSE(editor.IsWindowVisible());
    EXPECT_EQ(Published(window), way == 2);
    EXPECT_TRUE(app_->MainFrame()->IsEnabled());
    // The group list comes back with the list and its buttons.
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return page.List().IsEnabled(); }, 60000));
    if (way == 2) links_.Groups().PositionFlags().RemoveId(window.GroupList()[0]->gid);
  }
}

// The group window closed while the radar's settings are open: the
// settings close with it and the main window is usable again.
TEST_F(ProgramGroupsTest, ClosingTheGroupWindowClosesTheRadarSettings) {
  CGroupDlg& window = StartWithGroupWindow();
  window.SelectTab(0);
  auto* radar = dynamic_cast<CRadarPage*>(window.Radar().Page());
  ASSERT_NE(radar, nullptr);
  ClickControl(radar->GetDlgItemControl(radar_ids::kSettings));
  ASSERT_TRUE(radar->Settings().IsWindowVisible());
  ASSERT_FALSE(app_->MainFrame()->IsEnabled());
  ClickControl(window.GetDlgItemControl(group_ids::kClose));  // 閉じる of the group window
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return links_.Groups().Window() == nullptr ||
                                                             !links_.Groups().Window()->IsWindowVisible(); },
                                                    60000));
  EXPECT_TRUE(app_->MainFrame()->IsEnabled());
  if (links_.Groups().Window() != nullptr) EXPECT_FALSE(radar->Settings().IsWindowVisible());
}

// Publishing the own position to a group: the group is listed as published
// and its publication can be stopped (公開中止).
TEST_F(ProgramGroupsTest, APublishedGroupIsMarkedAndItsPublicationCanStop) {
  CGroupDlg& window = StartWithGroupWindow();
  CMainFrame& frame = *app_->MainFrame();
  frame.MapView().ToggleSelfLocation();
  ASSERT_EQ(frame.MapView().GetCurrentPalette(), palette_code::kSelfLocation);
  plat::Application::ProcessPendingEvents();  // the publish dialog's groups
  ClickMap(frame, MapPoint(frame, pntest::kWorldCentreLon + 1000, pntest::kWorldCentreLat + 1000));
  plat::Application::ProcessPendingEvents();
  CSelfLocationDlg* publish = links_.Groups().PublishDialog();
  ASSERT_NE(publish, nullptr);
  ASSERT_TRUE(publish->IsWindowVisible());
  plat::ctl::TreeView& groups = publish->Tree();
  ASSERT_NE(groups.GetRootItem(), 0u);
  groups.SelectItem(groups.GetRootItem());
  PressKey(groups.Handle(), VK_SPACE);  // ticked
  ClickControl(publish->GetDlgItemControl(IDOK));  // 公開
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !publish->IsWindowVisible(); }, 60000))
      << testing::PrintToString(ShownTexts());
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return window.IsOwnPositionGroup(*window.GroupList()[0]); },
                                                    60000));
  window.SelectTab(1);
  CGroupListPage& page = window.ListPage();
  page.List().SetCurSel(0);
  page.SendMessage(WM_COMMAND, MakeWParam(group_ids::kGroupList, LBN_SELCHANGE), static_cast<LPARAM>(page.List().Handle()));
  EXPECT_TRUE(page.GetDlgItemControl(group_ids::kStopPublish)->IsEnabled());
  ClickControl(page.GetDlgItemControl(group_ids::kStopPublish));  // the question: yes
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !window.IsOwnPositionGroup(*window.GroupList()[0]); },
                                                    60000));
}

// A member search that finds nobody says so over the search window.
TEST_F(ProgramGroupsTest, AMemberSearchThatFindsNobodySaysSoOverTheSearchWindow) {
  CMemberSearchDlg& search = OpenMemberSearch();
  ASSERT_TRUE(search.IsWindowVisible());
  plat::ctl::Control* text = search.GetDlgItemControl(member_search_ids::kText);
  text->SetWindowText("nobody");
  shown_.clear();
  owners_.clear();
  ClickControl(search.GetDlgItemControl(member_search_ids::kSearch));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return !shown_.empty(); }, 60000));
  EXPECT_EQ(shown_.back().text, "該当するユーザを見つけることができませんでした。"_sj);
  EXPECT_EQ(owners_.back(), search.Handle());
}

// The search field after a member search that found nobody: with the
// message answered, the keys the user types land in it again.
TEST_F(ProgramGroupsTest, AfterASearchThatFoundNobodyTheKeysGoToTheSearchField) {
  CMemberSearchDlg& search = OpenMemberSearch();
  ASSERT_TRUE(search.IsWindowVisible());
  plat::ctl::Control* text = search.GetDlgItemControl(member_search_ids::kText);
  QWidget* top = plat::WidgetOf(search.Handle())->window();
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  text->SetFocus();
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(plat::GetFocus(), text->Handle());
  shown_.clear();
  for (const Qt::Key key : {Qt::Key_Z, Qt::Key_Z, Qt::Key_Z}) QTest::keyClick(top->windowHandle(), key);
  ASSERT_EQ(text->GetWindowText(), "zzz");
  QTest::keyClick(top->windowHandle(), Qt::Key_Return);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !shown_.empty(); }, 60000));
  ASSERT_EQ(shown_.back().text, "該当するユーザを見つけることができませんでした。"_sj);
  plat::Application::ProcessPendingEvents();
  QTest::keyClick(top->windowHandle(), Qt::Key_Y);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(text->GetWindowText(), "zzzy") << "the typed key did not land in the search field";
}

// A group's information (情報) opens with the keys in its name field,
// also when its window was made active before the member list made the
// field editable: a typed key lands there.
TEST_F(ProgramGroupsTest, TheInformationOpensWithTheKeysInItsName) {
  CGroupDlg& window = StartWithGroupWindow();
  CGroupListPage& page = window.ListPage();
  page.List().SetCurSel(0);
  page.SendMessage(WM_COMMAND, MakeWParam(group_ids::kGroupList, LBN_SELCHANGE), static_cast<LPARAM>(page.List().Handle()));
  testservice::HeldAnswer held;
  const std::string members = testservice::GroupService::PathOf("UsrSrchGrBox");
  service_.SetFault(members, held.Hold());
  ClickControl(page.GetDlgItemControl(group_ids::kInfo));
  CGroupEditDlg& editor = Editor(window);
  ASSERT_TRUE(editor.IsWindowVisible());
  QWidget* top = plat::WidgetOf(editor.Handle())->window();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  plat::Application::ProcessPendingEvents();
  ASSERT_TRUE(held.Reached());
  ASSERT_EQ(editor.MemberList().GetCount(), 0);
  service_.ClearFault(members);
  held.Release();
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return editor.MemberList().GetCount() > 0; }, 60000));
  plat::Application::ProcessPendingEvents();
  ASSERT_TRUE(editor.NameEdit().IsEnabled());
  EXPECT_EQ(plat::GetFocus(), editor.NameEdit().Handle());
  const std::string before = editor.NameEdit().GetWindowText();
  QTest::keyClick(top->windowHandle(), Qt::Key_End);
  QTest::keyClick(top->windowHandle(), Qt::Key_Z);
  EXPECT_EQ(editor.NameEdit().GetWindowText(), before + "z");
}

}  // namespace
}  // namespace frametest
