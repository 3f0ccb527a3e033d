// The group window and its group list page against the local test service
// with two accounts: the answers as the main frame hands them on, the
// lists, the buttons and the publication flags.
#include "app/favorites/groups/group_window.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/favorites/groups/pos_file.h"
#include "app/favorites/groups/self_location_dlg.h"
#include "app/service/group_box_manager.h"
#include "app/ui/skin/skin_access.h"
#include "app/ui/skin/skin_data.h"
#include "platform/controls/control_messages.h"
#include "platform/sync/thread.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/favorites/groups/group_fixture.h"

using namespace plat::literals;

namespace {

// The radar page and the edit dialog as far as the group window uses them.
class FakeRadar final : public CGroupRadar {
 public:
  bool Create(HWND) override { return true; }
  plat::ctl::Control* Page() override { return nullptr; }
  void ClearChoice() override { choice.clear(); }
  void AddChoice(const tagSGROUPDATA& record) override { choice.push_back(record.gid); }
  int ChoiceCount() const override { return static_cast<int>(choice.size()); }
  void SelectChoice(int index) override { selected = index; }
  void EnableChoice(bool) override {}
  std::string ShownGroupId() const override { return current; }
  void SetCurrentGroup(const tagSGROUPDATA* record) override { current = record != nullptr ? record->gid : ""; }
  void ClearRadar() override { ++clears; }
  void EnableShow(bool enable) override { showEnabled = enable; }
  void SetShowTitle(std::string_view) override {}
  void EnableMap(bool enable) override { mapEnabled = enable; }
  void RepaintMark() override {}
  void RunShow() override { ++shows; }
  void StopFetching() override { ++stops; }
  void CloseSettings() override {}
  plat::ctl::Control* SettingsDialog() override { return nullptr; }
  void Focus() override {}
  std::vector<tagSGROUPOBJECT> Members() const override { return {}; }
  bool Reference(int*, int*) const override { return false; }
  void OnSearchObject() override {}
  Settings CurrentSettings() const override { return {}; }
  void RestoreSettings(const Settings&) override {}

  std::vector<std::string> choice;
  std::string current;
  int selected = -1, clears = 0, shows = 0, stops = 0;
  bool showEnabled = false, mapEnabled = true;
};

class FakeEditor final : public CGroupEditor {
 public:
  bool Create(HWND) override { return true; }
  void OpenCreate() override { opened = "create"; }
  void OpenGroup(const tagSGROUPDATA& record, bool publish) override {
    opened = record.gid;
    group = record;
    publishChecked = publish;
  }
  void Hide() override { ++hides; }
  bool IsVisible() const override { return false; }
  bool PublishChecked() const override { return publishChecked; }
  bool PublishToggled() const override { return toggled; }
  std::vector<std::string> PendingInvitations() const override { return invitations; }
  std::string GroupId() const override { return group.gid; }
  void RestoreConfirmTitle() override { ++titlesRestored; }
  void OnStatusChanged() override { ++statusChanges; }
  plat::ctl::Control* Dialog() override { return nullptr; }
  plat::ctl::Control* SearchDialog() override { return nullptr; }
  void OnSearchUser(int) override {}
  void UpdateControls() override {}

  std::string opened;
  tagSGROUPDATA group{};
  bool publishChecked = true, toggled = false;
  std::vector<std::string> invitations;
  int hides = 0, titlesRestored = 0, statusChanges = 0;
};

FakeRadar* lastRadar = nullptr;
FakeEditor* lastEditor = nullptr;

}  // namespace

std::unique_ptr<CGroupRadar> MakeGroupRadar(CGroupDlg&, CGroupHost&) {
  auto radar = std::make_unique<FakeRadar>();
  lastRadar = radar.get();
  return radar;
}
std::unique_ptr<CGroupEditor> MakeGroupEditor(CGroupListPage&, CGroupHost&) {
  auto editor = std::make_unique<FakeEditor>();
  lastEditor = editor.get();
  return editor;
}

namespace servicetest {
namespace {

// One signed-in user: his facade, flags and the main frame's part.
class Account : public GroupAccountBase {
 public:
  using GroupAccountBase::GroupAccountBase;

  int MaxGroupBox() override { return maxGroups; }
  int ShowMessage(std::string_view text, unsigned) override {
    messages.emplace_back(text);
    if (answers.empty()) return IDNO;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  int OwnPositionNumber() override { return ownNumber; }
  void EnableMainWindow(bool enable) override { mainEnabled = enable; }
  void PostClosePositionExchange() override { ++closes; }
  void DropOtherMembers() override { ++drops; }
  void EndPublishMode(const std::string& message) override { keptMessages.push_back(message); }
  void ClosePublishMode() override { ++publishCloses; }
  CGroupDlg* GroupWindow() override { return dlg.get(); }

  std::vector<std::string> keptMessages;
  FakeRadar* radar = nullptr;
  FakeEditor* editor = nullptr;
  int maxGroups = 5, ownNumber = 0, closes = 0, drops = 0, publishCloses = 0;
  bool mainEnabled = true;
  std::deque<int> answers;
};

class GroupWindowTest : public GroupAccountsTest<Account> {
 protected:
  void AccountMade(Account& a) override {
    a.radar = lastRadar;
    a.editor = lastEditor;
  }
  // Waits for the next answer msg of the account and hands it on as the
  // main frame does once its result check has run.
  void Answer(Account& a, UINT msg) {
    const std::size_t before = a.window.Of(msg).size();
    ASSERT_TRUE(WaitForOn(a.window, msg, before + 1));
    const Received r = a.window.Of(msg).back();
    a.lastOk = static_cast<int>(r.wParam) == kSuccess;
    CGroupListPage& page = a.dlg->ListPage();
    if (msg == VornNetForPC_SearchGroupBox) a.dlg->OnSearchGroupBox(static_cast<int>(r.lParam));
    if (msg == VornNetForPC_AddGroupBox) page.OnAddGroupBox();
    if (msg == VornNetForPC_DeleteGroupBox) page.OnDeleteGroupBox();
    if (msg == VornNetForPC_UpdateGroupBox) page.OnUpdateGroupBox(static_cast<int>(r.lParam));
    if (msg == VornNetForPC_CancelAddObject) page.OnCancelAddObject(true);
  }
  // A full refresh of an account's group list (with the registered-group
  // answer when the account has an own-position point).
  void Refresh(Account& a) {
    ASSERT_EQ(CGroupDlg::RequestGroupList(a.manager), 1);
    Answer(a, VornNetForPC_SearchGroupBox);
    if (a.ownNumber > 0 && !a.dlg->GroupList().empty()) Answer(a, VornNetForPC_SearchGroupBox);
  }
  std::vector<std::string> Rows(Account& a) {
    std::vector<std::string> rows;
    CGroupListBox& list = a.dlg->ListPage().List();
    for (int i = 0; i < list.GetCount(); ++i) {
      const auto* g = static_cast<const tagSGROUPDATA*>(list.GetRowData(i));
      rows.push_back(std::string(g != nullptr && a.dlg->IsOwnPositionGroup(*g) ? "\v" : "") +
                     (g != nullptr ? g->grnm : "?"));
    }
    return rows;
  }
};

TEST_F(GroupWindowTest, TwoAccountsCreateInvitePublishLeaveAndDelete) {
  Account& taro = *taro_;
  Account& hanako = *hanako_;
  CGroupListPage& page = taro.dlg->ListPage();

  // Taro creates a group, inviting Hanako and publishing to it.
  Refresh(taro);
  EXPECT_TRUE(page.CreateButton().IsEnabled());
  page.Create_();
  EXPECT_EQ(taro.editor->opened, "create");
  EXPECT_FALSE(taro.mainEnabled);
  taro.editor->invitations = {"hanako"};
  ASSERT_EQ(taro.manager.AddGroupBox("Walk", 2, 2, "Sunday\r\nmorning", nullptr, nullptr), 1);
  page.EditClosed(true, true, true, true);
  EXPECT_TRUE(taro.mainEnabled);
  Answer(taro, VornNetForPC_AddGroupBox);
  ASSERT_EQ(taro.dlg->createdGroup.size(), 18u);
  const std::string gid = taro.dlg->createdGroup;
  EXPECT_TRUE(taro.flags.Contains(gid));
  EXPECT_EQ(service_groups_->Members(gid), (std::vector<std::pair<std::string, int>>{{"taro", 30}, {"hanako", 10}}));
  Answer(taro, VornNetForPC_SearchGroupBox);
  EXPECT_EQ(Rows(taro), std::vector<std::string>{"Walk"});
  EXPECT_EQ(taro.dlg->JoinedCount(), 1);
  EXPECT_EQ(taro.radar->choice, std::vector<std::string>{gid});
  EXPECT_EQ(page.List().GetCurSel(), 0);
  EXPECT_TRUE(page.DeleteButton().IsEnabled());
  EXPECT_FALSE(page.StopButton().IsEnabled());  // nothing published yet

  // Hanako sees the invitation (not on her radar) and accepts it.
  Refresh(hanako);
  EXPECT_EQ(Rows(hanako), std::vector<std::string>{"Walk"});
  EXPECT_EQ(hanako.dlg->JoinedCount(), 0);
  EXPECT_TRUE(hanako.radar->choice.empty());
  EXPECT_FALSE(hanako.dlg->ListPage().DeleteButton().IsEnabled());  // not hers to delete
  {
    CSelfLocationDlg publish(0, hanako);  // an invitation is not offered for publishing
    ASSERT_TRUE(publish.Create());
    publish.SearchGroups();
    Answer(hanako, VornNetForPC_SearchGroupBox);
    publish.OnSearchGroupBox();
    EXPECT_EQ(publish.Tree().GetCount(), 0);
    EXPECT_FALSE(publish.PublishButton().IsEnabled());
  }
  const tagSGROUPDATA invited = *hanako.dlg->GroupList().front();
  ASSERT_EQ(hanako.manager.UpdateGroupBoxUserStatus(gid.c_str(), 30, invited.ulstupdt), 1);
  Answer(hanako, VornNetForPC_UpdateGroupBox);
  EXPECT_EQ(hanako.editor->statusChanges, 1);
  Answer(hanako, VornNetForPC_SearchGroupBox);
  EXPECT_EQ(hanako.dlg->JoinedCount(), 1);
  EXPECT_EQ(hanako.radar->choice, std::vector<std::string>{gid});

  // Taro publishes his position: his row carries the published mark and
  // "公開中止" is offered; Hanako's group answers with his position.
  {
    CSelfLocationDlg publish(0, taro);
    ASSERT_TRUE(publish.Create());
    publish.SearchGroups();
    Answer(taro, VornNetForPC_SearchGroupBox);
    publish.OnSearchGroupBox();
    ASSERT_EQ(publish.Tree().GetCount(), 1);
    EXPECT_EQ(publish.Tree().GetItemText(publish.Tree().GetRootItem()), "Walk\r\n   (Sunday morning)");
    EXPECT_EQ(publish.TickedIds(), std::vector<std::string>{gid});  // ticked from the flags
    EXPECT_TRUE(publish.PublishButton().IsEnabled());
    publish.Toggle(publish.Tree().GetRootItem());
    EXPECT_FALSE(publish.PublishButton().IsEnabled());
    publish.Toggle(publish.Tree().GetRootItem());

    // Before a point is clicked nothing goes out.
    const std::size_t sent = service_.Requests().size();
    publish.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(taro.messages.back(), "登録する地点を地図上でクリックしてください。"_sj);
    EXPECT_EQ(service_.Requests().size(), sent);

    publish.SetPosition(503000000, 128000000);
    publish.Message().SetWindowText("  <b>here</b> ");
    publish.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(publish.PublishButton().GetWindowText(), "中止"_sj);
    EXPECT_FALSE(publish.CancelButton().IsEnabled());
    EXPECT_FALSE(page.CreateButton().IsEnabled());  // the group window waits too
    ASSERT_TRUE(WaitForOn(taro.window, VornNetForPC_SelfLocation, 1));
    taro.lastOk = static_cast<int>(taro.window.Of(VornNetForPC_SelfLocation).back().wParam) == kSuccess;
    publish.OnSelfLocation();
    EXPECT_TRUE(publish.published);
    EXPECT_EQ(publish.PublishButton().GetWindowText(), "公開"_sj);
    EXPECT_TRUE(publish.CancelButton().IsEnabled());
    EXPECT_EQ(taro.keptMessages, std::vector<std::string>{"  <b>here</b> "});
    EXPECT_TRUE(taro.dlg->startRadarAfterRefresh);
    EXPECT_NE(service_.Requests().back().body.find("&cmt=bhere%2Fb"), std::string::npos);
    Answer(taro, VornNetForPC_SearchGroupBox);  // the refresh after publishing
    EXPECT_EQ(taro.radar->shows, 1);            // the radar starts
  }
  taro.ownNumber = 7;
  Refresh(taro);
  EXPECT_EQ(Rows(taro), std::vector<std::string>{"\vWalk"});
  EXPECT_TRUE(page.StopButton().IsEnabled());
  ASSERT_EQ(hanako.manager.SearchObjectGroupBox(gid.c_str(), 1, 1, "A1000", "", nullptr, nullptr, nullptr, 0, 0, 0), 1);
  ASSERT_TRUE(WaitForOn(hanako.window, VornNetForPC_SearchObject, 1));
  tagSGROUPOBJECT seen{};
  ASSERT_EQ(hanako.manager.GetObjectData(0, &seen), 1);
  EXPECT_STREQ(seen.uqid, "taro");
  EXPECT_EQ(seen.lon, 503000000);
  EXPECT_STREQ(seen.cmt, "bhere/b");

  // The own position cannot be looked up: nothing can be stopped, and the
  // failure is told.
  taro.ownNumber = 0;
  taro.answers = {IDYES};
  const std::size_t requests = service_.Requests().size();
  page.StopPublishing();
  EXPECT_EQ(taro.messages.back(), "自己位置の登録解除に失敗しました。"_sj);
  EXPECT_EQ(service_.Requests().size(), requests);
  EXPECT_EQ(page.StopButton().GetWindowText(), "公開中止"_sj);
  EXPECT_TRUE(page.StopButton().IsEnabled());
  taro.ownNumber = 7;

  // Taro stops publishing.
  taro.answers = {IDYES};
  page.StopPublishing();
  EXPECT_EQ(page.StopButton().GetWindowText(), "中断"_sj);
  Answer(taro, VornNetForPC_CancelAddObject);
  EXPECT_EQ(page.StopButton().GetWindowText(), "公開中止"_sj);
  Answer(taro, VornNetForPC_SearchGroupBox);
  Answer(taro, VornNetForPC_SearchGroupBox);
  EXPECT_EQ(Rows(taro), std::vector<std::string>{"Walk"});

  // Hanako leaves: her list empties, only "作成" stays.
  ASSERT_EQ(hanako.manager.UpdateGroupBoxUserStatus(gid.c_str(), 31, invited.ulstupdt), 1);
  Answer(hanako, VornNetForPC_UpdateGroupBox);
  Answer(hanako, VornNetForPC_SearchGroupBox);
  EXPECT_TRUE(Rows(hanako).empty());
  CGroupListPage& hanakoPage = hanako.dlg->ListPage();
  EXPECT_TRUE(hanakoPage.CreateButton().IsEnabled());
  EXPECT_FALSE(hanakoPage.DeleteButton().IsEnabled());
  EXPECT_FALSE(hanakoPage.InfoButton().IsEnabled());
  EXPECT_FALSE(hanako.radar->showEnabled);
  EXPECT_FALSE(hanako.radar->mapEnabled);

  // A deletion the service refuses is not shown as done: the group stays
  // listed and the buttons come back when no refresh is wanted.
  service_groups_->SetAnswer("DeleteGBox", testservice::V4Text("v4gdel", "03050009", 0, {}));
  taro.answers = {IDYES, IDNO};
  page.Delete();
  EXPECT_FALSE(page.List().IsEnabled());
  Answer(taro, VornNetForPC_DeleteGroupBox);
  EXPECT_EQ(taro.messages.back(), "最新のグループ情報を取得しますか？"_sj);
  EXPECT_EQ(Rows(taro), std::vector<std::string>{"Walk"});
  EXPECT_TRUE(page.List().IsEnabled());
  EXPECT_TRUE(page.DeleteButton().IsEnabled());
  EXPECT_EQ(service_groups_->GroupCount(), 1);

  // The deletion goes through.
  service_groups_->SetAnswer("DeleteGBox", std::nullopt);
  taro.answers = {IDYES};
  page.Delete();
  Answer(taro, VornNetForPC_DeleteGroupBox);
  Answer(taro, VornNetForPC_SearchGroupBox);
  EXPECT_TRUE(Rows(taro).empty());
  EXPECT_EQ(service_groups_->GroupCount(), 0);
  EXPECT_FALSE(taro.flags.Contains(gid));  // pruned with the list
}

TEST_F(GroupWindowTest, ListRulesLimitAuditAndOwnerMessages) {
  Account& taro = *taro_;
  CGroupListPage& page = taro.dlg->ListPage();
  // Two groups: one under audit (listed, not on the radar), one the user
  // is only a member of.
  const std::string records = testservice::V4Text(
      "v4grbox", "03000000", 2,
      {{"G00000000000000001", "Audit", "a\r\nb", "1", "", "", "0", "0", "0", "", "L1", "", "", "", "30", "A", "",
        "11111111"},
       {"G00000000000000002", "Club", "", "1", "", "", "0", "0", "0", "", "L2", "0", "", "", "30", "U", "",
        "00001100"}});
  service_groups_->SetAnswer("SrchGB", records);
  taro.flags.Add("G00000000000000002,G00000000000000009");
  taro.maxGroups = 2;
  Refresh(taro);
  EXPECT_EQ(Rows(taro), (std::vector<std::string>{"Audit", "Club"}));
  EXPECT_EQ(taro.radar->choice, std::vector<std::string>{"G00000000000000002"});
  EXPECT_EQ(taro.flags.Joined(), "G00000000000000002");  // the unknown group's flag is dropped
  EXPECT_FALSE(page.CreateButton().IsEnabled());         // two joined of two allowed

  // At the limit "作成" offers a refresh instead of the edit dialog.
  taro.answers = {IDNO};
  page.Create_();
  EXPECT_EQ(taro.messages.back(), "最新のグループ情報を取得しますか？"_sj);
  EXPECT_TRUE(taro.editor->opened.empty());

  // A member may not delete: the owner message, nothing sent.
  page.List().SetCurSel(1);
  page.SendMessage(WM_COMMAND, MakeWParam(group_ids::kGroupList, LBN_SELCHANGE), 0);
  EXPECT_FALSE(page.DeleteButton().IsEnabled());
  const std::size_t sent = service_.Requests().size();
  page.Delete();
  EXPECT_EQ(taro.messages.back(), "選択されたグループは、オーナーではないので削除できません。"_sj);
  EXPECT_EQ(service_.Requests().size(), sent);

  // "情報" opens the edit dialog with the publish box as the flags hold it.
  page.Info();
  EXPECT_EQ(taro.editor->opened, "G00000000000000002");
  EXPECT_TRUE(taro.editor->publishChecked);
  EXPECT_FALSE(page.InfoButton().IsEnabled());
  // Closing it unticked after a click removes the flag.
  taro.editor->publishChecked = false;
  taro.editor->toggled = true;
  page.EditClosed(false, true, false, false);
  EXPECT_EQ(taro.flags.Count(), 0);
}

// The reference dates go out once for the groups looked at; a service that
// does not answer holds the window no longer than the wait limit, and the
// stopped request's answer never arrives.
TEST_F(GroupWindowTest, ReferenceDatesWaitIsBounded) {
  Account& taro = *taro_;
  taro.dlg->AddLookedAt("G00000000000000001tail");
  taro.dlg->AddLookedAt("G00000000000000002");
  taro.dlg->AddLookedAt("G00000000000000001");
  taro.dlg->AddLookedAt(nullptr);
  EXPECT_EQ(taro.dlg->LookedAt(), (std::vector<std::string>{"G00000000000000001", "G00000000000000002"}));

  GateOpener opener;
  service_.Route("POST", testservice::GroupService::PathOf("UpdateTime"), [gate = opener.gate](const auto&) {
    gate->Wait();
    return testservice::Reply(200, testservice::V4Text("v4gsldtupd", "03000000", 0, {}));
  });
  taro.dlg->waitLimitMs = 300;
  taro.dlg->UpdateRefDates();
  EXPECT_TRUE(taro.dlg->LookedAt().empty());
  opener.gate->Open();
  for (int i = 0; i < 50; ++i) {
    plat::Application::ProcessPendingEvents();
    plat::Sleep(10);
  }
  EXPECT_TRUE(taro.window.Of(VornNetForPC_UpdateGroupBox).empty());
  const auto requests = service_.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests.back().body.find("gid=G00000000000000001%2CG00000000000000002"), std::string::npos);
}

// A refused publication keeps the dialog with its buttons back; a second
// press while the request runs stops it, and its answer never comes.
TEST_F(GroupWindowTest, PublishRefusedAndStopped) {
  Account& taro = *taro_;
  ASSERT_EQ(taro.manager.AddGroupBox("Walk", 2, 2, "", nullptr, nullptr), 1);
  ASSERT_TRUE(WaitForOn(taro.window, VornNetForPC_AddGroupBox, 1));
  Refresh(taro);
  CSelfLocationDlg publish(0, taro);
  ASSERT_TRUE(publish.Create());
  publish.SearchGroups();
  Answer(taro, VornNetForPC_SearchGroupBox);
  publish.OnSearchGroupBox();
  EXPECT_TRUE(publish.TickedIds().empty());  // no flag for the group yet
  const std::size_t sent = service_.Requests().size();
  publish.SetPosition(503000000, 128000000);
  publish.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(taro.messages.back(), "グループを１つ以上選択してください。"_sj);
  EXPECT_EQ(service_.Requests().size(), sent);
  // The keyboard is in the tree as the dialog shows; Space ticks its first
  // group at once.
  publish.ShowWindow(true);
  QWidget* top = plat::WidgetOf(publish.Handle())->window();
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  ASSERT_EQ(plat::GetFocus(), publish.Tree().Handle());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_FALSE(publish.TickedIds().empty());
  EXPECT_TRUE(publish.PublishButton().IsEnabled());

  service_groups_->SetAnswer("AddMyLoc", testservice::V4Text("v4locreg", "03040009", 0, {}));
  publish.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
  publish.SendMessage(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);  // not while it runs
  EXPECT_EQ(taro.publishCloses, 0);
  ASSERT_TRUE(WaitForOn(taro.window, VornNetForPC_SelfLocation, 1));
  taro.lastOk = false;
  publish.OnSelfLocation();
  EXPECT_FALSE(publish.published);
  EXPECT_EQ(publish.PublishButton().GetWindowText(), "公開"_sj);
  EXPECT_TRUE(publish.CancelButton().IsEnabled());
  EXPECT_TRUE(taro.dlg->ListPage().CreateButton().IsEnabled());  // the group window's controls are back

  GateOpener opener;
  service_.Route("POST", testservice::GroupService::PathOf("AddMyLoc"), [gate = opener.gate](const auto&) {
    gate->Wait();
    return testservice::Reply(200, testservice::V4Text("v4locreg", "03000000", 0, {}));
  });
  publish.waitLimitMs = 2000;
  publish.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(publish.PublishButton().GetWindowText(), "中止"_sj);
  publish.SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(publish.PublishButton().GetWindowText(), "公開"_sj);
  EXPECT_TRUE(publish.PublishButton().IsEnabled());
  EXPECT_TRUE(publish.CancelButton().IsEnabled());
  opener.gate->Open();
  for (int i = 0; i < 30; ++i) {
    plat::Application::ProcessPendingEvents();
    plat::Sleep(10);
  }
  EXPECT_EQ(taro.window.Of(VornNetForPC_SelfLocation).size(), 1u);

  publish.SendMessage(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(taro.publishCloses, 1);
}

TEST_F(GroupWindowTest, CloseStopsAndAsksTheFrame) {
  Account& taro = *taro_;
  Refresh(taro);
  taro.dlg->SendMessage(WM_COMMAND, MakeWParam(group_ids::kClose, BN_CLICKED), 0);
  EXPECT_EQ(taro.closes, 1);
  EXPECT_EQ(taro.radar->stops, 1);
  EXPECT_FALSE(taro.dlg->ListPage().CreateButton().IsEnabled());
}

// The information requests the main frame sends at start-up (announcements
// and news) name no group: a signed-in account gets them answered without
// records, not refused for an unknown group.
// A group made in advance (as the demo's service starts with one): its owner
// lists it as his own, the member as one she takes part in, and her
// published position reaches the owner as a member's position.
TEST_F(GroupWindowTest, AGroupJoinedInAdvanceShowsItsMembersPosition) {
  testservice::GroupService::JoinedMember member;
  member.userId = "hanako";
  member.positioned = true;
  member.lon = 503012000;
  member.lat = 128006000;
  member.message = "駅の近く"_sj;
  service_groups_->AddJoinedGroup("taro", "家族"_sj, "", {member});
  const struct {
    Account* account;
    char role;
  } views[] = {{taro_.get(), 'A'}, {hanako_.get(), 'U'}};
  std::string gid;
  for (const auto& v : views) {
    ASSERT_EQ(v.account->manager.SearchGroupBox(1, 2, 1, 0, 0, 0), 1);
    ASSERT_TRUE(WaitForOn(v.account->window, VornNetForPC_SearchGroupBox, 1));
    tagSGROUPDATA group{};
    ASSERT_EQ(v.account->manager.GetGroupData(0, &group), 1) << v.role;
    EXPECT_EQ(std::string(group.grnm), "家族"_sj);
    EXPECT_EQ(group.ulank, v.role);
    gid = group.gid;
  }
  ASSERT_EQ(taro_->manager.SearchObjectGroupBox(gid.c_str(), 1, 1, "A1000", "", nullptr, nullptr, nullptr, 0, 0, 0), 1);
  ASSERT_TRUE(WaitForOn(taro_->window, VornNetForPC_SearchObject, 1));
  tagSGROUPOBJECT seen{};
  ASSERT_EQ(taro_->manager.GetObjectData(0, &seen), 1);
  EXPECT_STREQ(seen.uqid, "hanako");
  EXPECT_EQ(seen.lon, 503012000);
  EXPECT_EQ(seen.lat, 128006000);
}

// The demo's group service dates what changes by this computer's clock:
// a position published now reads as now (the radar shows the day and
// time), and each new publication gets a stamp of its own.
TEST_F(GroupWindowTest, WithTheDemosClockAPositionPublishedNowIsDatedNow) {
  service_groups_->UseRealClock();
  testservice::GroupService::JoinedMember member;
  member.userId = "hanako";
  service_groups_->AddJoinedGroup("taro", "家族"_sj, "", {member});
  ASSERT_EQ(hanako_->manager.SearchGroupBox(1, 2, 1, 0, 0, 0), 1);
  ASSERT_TRUE(WaitForOn(hanako_->window, VornNetForPC_SearchGroupBox, 1));
  tagSGROUPDATA group{};
  ASSERT_EQ(hanako_->manager.GetGroupData(0, &group), 1);
  const auto seconds = [](const char* stamp) {
    std::tm t{};
    EXPECT_EQ(std::sscanf(stamp, "%4d-%2d-%2d-%2d-%2d-%2d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
                          &t.tm_sec),
              6)
        << stamp;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_isdst = -1;
    return static_cast<long>(std::mktime(&t));
  };
  std::vector<std::string> stamps;
  for (int i = 1; i <= 2; ++i) {
    const long before = static_cast<long>(std::time(nullptr));
    ASSERT_EQ(hanako_->manager.AddSelfLocation(group.gid, 503012000, 128006000, "1", "hanako", "here"), 1);
    ASSERT_TRUE(WaitForOn(hanako_->window, VornNetForPC_SelfLocation, i));
    const std::size_t answers = taro_->window.Of(VornNetForPC_SearchObject).size();
    ASSERT_EQ(taro_->manager.SearchObjectGroupBox(group.gid, 1, 1, "A1000", "", nullptr, nullptr, nullptr, 0, 0, 0), 1);
    ASSERT_TRUE(WaitForOn(taro_->window, VornNetForPC_SearchObject, answers + 1));
    tagSGROUPOBJECT seen{};
    ASSERT_EQ(taro_->manager.GetObjectData(0, &seen), 1);
    const long at = seconds(seen.time);
    EXPECT_GE(at, before) << seen.time;
    EXPECT_LE(at, static_cast<long>(std::time(nullptr))) << seen.time;
    stamps.emplace_back(seen.time);
  }
  EXPECT_NE(stamps[0], stamps[1]);
}

TEST_F(GroupWindowTest, InformationRequestsOfASignedInAccountAnswerEmpty) {
  Account& taro = *taro_;
  const struct {
    const char* name;
    int (CGroupBoxManager::*request)();
  } requests[] = {{"announcements", &CGroupBoxManager::SearchAnnounce}, {"news", &CGroupBoxManager::SearchNews}};
  for (const auto& r : requests) {
    const std::size_t before = taro.window.Of(VornNetForPC_GroupBoxInfo).size();
    ASSERT_EQ((taro.manager.*r.request)(), 1) << r.name;
    ASSERT_TRUE(WaitForOn(taro.window, VornNetForPC_GroupBoxInfo, before + 1)) << r.name;
    EXPECT_EQ(static_cast<int>(taro.window.Of(VornNetForPC_GroupBoxInfo).back().wParam), kSuccess) << r.name;
    ASSERT_TRUE(taro.manager.WaitForWorker(4, 60000)) << r.name;  // the information client
    EXPECT_EQ(taro.manager.GetTotalCount(4), 0) << r.name;
  }
}

}  // namespace
}  // namespace servicetest
