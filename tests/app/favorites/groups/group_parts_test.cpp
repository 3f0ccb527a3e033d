// The group window with its real radar page and group edit dialog against
// the local test service with two accounts: another account's published
// position reaches the radar through the window, and the edit dialog opened
// from the list page invites a member found by id.
#include <memory>
#include <string>
#include <vector>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/favorites/groups/group_edit_dlg.h"
#include "app/favorites/groups/group_window.h"
#include "app/favorites/groups/pos_file.h"
#include "app/favorites/groups/radar_page.h"
#include "app/favorites/groups/radar_wnd.h"
#include "app/service/group_box_manager.h"
#include "app/ui/skin/skin_access.h"
#include "app/ui/skin/skin_data.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/sync/thread.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/favorites/groups/group_fixture.h"

using namespace plat::literals;

namespace servicetest {
namespace {

// One signed-in user: his facade, flags and what the main frame and the
// local contents store do for the group window.
class PartsAccount : public GroupAccountBase {
 public:
  using GroupAccountBase::GroupAccountBase;

  int MaxGroupBox() override { return 5; }
  int ShowMessage(std::string_view text, unsigned) override {
    messages.emplace_back(text);
    return IDYES;
  }
  int OwnPositionNumber() override { return 0; }
  void EnableMainWindow(bool on) override { mainEnabled = on; }
  void PostClosePositionExchange() override {}
  void DropOtherMembers() override { stored.clear(); }
  bool MapCentre(int* lon, int* lat) override {
    *lon = 503000000;
    *lat = 128000000;
    return true;
  }
  void ClearStoredMembers() override { stored.clear(); }
  void StoreMember(const tagSGROUPOBJECT& member) override { stored.emplace_back(member.uqid); }
  void SaveStoreAndRefreshMap() override { ++saves; }

  int saves = 0;
  bool mainEnabled = true;
  std::vector<std::string> stored;
};

class GroupPartsTest : public GroupAccountsTest<PartsAccount> {
 protected:
  void AddServiceAccounts() override { service_groups_->AddAccount("AID-J", "jiro", "Jiro", "jiro@example.jp"); }
  // Waits for the account's next answer msg and sets the result check.
  Received Next(PartsAccount& a, UINT msg) {
    const std::size_t before = a.window.Of(msg).size();
    EXPECT_TRUE(WaitForOn(a.window, msg, before + 1));
    if (a.window.Of(msg).size() <= before) return Received{};
    const Received r = a.window.Of(msg).back();
    a.lastOk = static_cast<int>(r.wParam) == kSuccess;
    return r;
  }
  void Refresh(PartsAccount& a) {
    ASSERT_EQ(CGroupDlg::RequestGroupList(a.manager), 1);
    const Received r = Next(a, VornNetForPC_SearchGroupBox);
    a.dlg->OnSearchGroupBox(static_cast<int>(r.lParam));
  }
  void Click(plat::Window& dialog, int id) {
    dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), static_cast<LPARAM>(1));
  }
  // Taro's group with Hanako as a joined member and Taro's position published.
  std::string SharedGroup() {
    PartsAccount& taro = *taro_;
    PartsAccount& hanako = *hanako_;
    EXPECT_EQ(taro.manager.AddGroupBox("Walk", 2, 2, "Sunday", nullptr, nullptr), 1);
    Next(taro, VornNetForPC_AddGroupBox);
    std::string gid;
    taro.manager.GetNewGroupId(&gid);
    EXPECT_EQ(taro.manager.AddGroupBoxUser(gid.c_str(), "hanako", 'U'), 1);
    EXPECT_TRUE(taro.manager.WaitForWorker(1, 60000));
    Refresh(hanako);
    EXPECT_EQ(hanako.dlg->GroupList().size(), 1u);
    if (hanako.dlg->GroupList().empty()) return gid;
    const tagSGROUPDATA invited = *hanako.dlg->GroupList().front();
    EXPECT_EQ(hanako.manager.UpdateGroupBoxUserStatus(gid.c_str(), 30, invited.ulstupdt), 1);
    Next(hanako, VornNetForPC_UpdateGroupBox);
    EXPECT_EQ(taro.manager.AddSelfLocation(gid.c_str(), 503010000, 128020000, "1", "taro", "here"), 1);
    Next(taro, VornNetForPC_SelfLocation);
    return gid;
  }
};

CRadarPage& PageOf(CGroupDlg& dlg) { return *static_cast<CRadarPage*>(dlg.Radar().Page()); }

// The window keeps its template size; every visible control of the window
// and of both pages lies inside the client area, each page inside the tab
// control, and every label is wide enough for its text; the same for the
// radar's settings dialog.
TEST_F(GroupPartsTest, ControlsFitTheWindowAndLabelsTheirText) {
  CGroupDlg& dlg = *taro_->dlg;
  const RECT client = dlg.GetClientRect();
  EXPECT_EQ(client.right, dlg.MapDialogRect(RECT{0, 0, 143, 245}).right);
  EXPECT_EQ(client.bottom, dlg.MapDialogRect(RECT{0, 0, 143, 245}).bottom);
  const auto inWindow = [&](HWND h) {
    const RECT w = plat::ctl::GetWindowRect(h);
    const POINT a = dlg.ScreenToClient(POINT{w.left, w.top}), b = dlg.ScreenToClient(POINT{w.right, w.bottom});
    return RECT{a.x, a.y, b.x, b.y};
  };
  const auto inside = [](const RECT& r, const RECT& outer) {
    return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right && r.bottom <= outer.bottom &&
           r.right > r.left && r.bottom > r.top;
  };
  const auto show = [](const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
  };
  // The visible controls of a template on a window: each inside `outer`,
  // each label with text at least as wide as the text.
  const auto check = [&](plat::dlg::Dialog& window, unsigned number, const RECT& outer) {
    plat::dlg::DialogTemplate tpl;
    ASSERT_TRUE(plat::dlg::FindDialogTemplate(number, &tpl));
    for (const plat::dlg::DialogItemTemplate& item : tpl.items) {
      if ((item.style & WS_VISIBLE) == 0) continue;
      const HWND h = window.GetDlgItem(item.id);
      ASSERT_NE(h, HWND{}) << number << " control " << item.id;
      const RECT r = inWindow(h);
      EXPECT_TRUE(inside(r, outer)) << number << " control " << item.id << " at " << show(r) << " outside "
                                    << show(outer);
      auto* label = dynamic_cast<CSkinStatic*>(window.GetDlgItemControl(item.id));
      if (label != nullptr && !item.text.empty())
        EXPECT_LE(label->GetTextWidth(), r.right - r.left) << number << " label " << item.id;
    }
  };
  const RECT tabs = inWindow(dlg.Tabs().Handle());
  EXPECT_TRUE(inside(tabs, client)) << show(tabs);
  check(dlg, kGroupDlgTemplate, client);
  CRadarPage& radar = PageOf(dlg);
  CGroupListPage& list = dlg.ListPage();
  for (plat::dlg::Dialog* page : {static_cast<plat::dlg::Dialog*>(&radar), static_cast<plat::dlg::Dialog*>(&list)}) {
    const RECT area = inWindow(page->Handle());
    EXPECT_TRUE(inside(area, tabs)) << show(area) << " outside " << show(tabs);
    check(*page, page == &radar ? kRadarPageTemplate : kGroupListPageTemplate, area);
  }
  // The radar window, 200 pixels square, whole on its page.
  const RECT radarRect = inWindow(radar.GetDlgItem(kRadarWindowId));
  EXPECT_EQ(radarRect.right - radarRect.left, 200);
  EXPECT_TRUE(inside(radarRect, inWindow(radar.Handle()))) << show(radarRect);
  // The radar's settings dialog: its controls inside its own client area.
  CRadarSettingDlg& settings = radar.Settings();
  const RECT settingsClient = settings.GetClientRect();
  const POINT origin = dlg.ScreenToClient(settings.ClientToScreen(POINT{0, 0}));
  check(settings, kRadarSettingTemplate,
        RECT{origin.x, origin.y, origin.x + settingsClient.right, origin.y + settingsClient.bottom});
}

TEST_F(GroupPartsTest, AnotherAccountsPublishedPositionReachesTheRadarTab) {
  const std::string gid = SharedGroup();
  PartsAccount& hanako = *hanako_;
  CGroupDlg& dlg = *hanako.dlg;
  CRadarPage& page = PageOf(dlg);

  // The refresh fills the page's group choice from the window's records.
  hanako.dlg->startRadarAfterRefresh = true;
  dlg.SelectTab(0);
  dlg.ShowWindow(true);  // members are stored for the map while the radar shows
  Refresh(hanako);
  ASSERT_EQ(page.Groups().GetCount(), 1);
  EXPECT_EQ(page.Groups().GetCurSel(), 0);
  EXPECT_EQ(page.Groups().GetLBText(0), "Walk");
  EXPECT_TRUE(page.ShowButton().IsEnabled());
  // The radar started by the refresh fetches the group's positions.
  EXPECT_EQ(page.ShowButton().GetWindowText(), "中止"_sj);
  EXPECT_EQ(dlg.LookedAt(), std::vector<std::string>{gid});
  Next(hanako, VornNetForPC_SearchObject);
  dlg.Radar().OnSearchObject();

  EXPECT_EQ(page.ShowButton().GetWindowText(), "表示"_sj);
  EXPECT_EQ(dlg.Radar().ShownGroupId(), gid);
  const std::vector<tagSGROUPOBJECT> members = dlg.Radar().Members();
  ASSERT_EQ(members.size(), 1u);
  EXPECT_STREQ(members[0].uqid, "taro");
  EXPECT_EQ(members[0].lon, 503010000);
  EXPECT_EQ(members[0].lat, 128020000);
  EXPECT_EQ(hanako.stored, std::vector<std::string>{"taro"});
  EXPECT_GT(hanako.saves, 0);
  // Hanako has published nothing: the map centre is the radar's centre.
  int lon = 0, lat = 0;
  ASSERT_TRUE(dlg.Radar().Reference(&lon, &lat));
  EXPECT_EQ(lon, 503000000);
  EXPECT_EQ(lat, 128000000);
  EXPECT_FALSE(page.ownCentre);
  EXPECT_EQ(page.Bottom().GetWindowText(), "自己位置を公開していません"_sj);

  // The settings go into a new window, which finds the group again.
  CGroupRadar::Settings kept = dlg.Radar().CurrentSettings();
  EXPECT_EQ(kept.groupId, gid);
  kept.intervalMs = 60000;
  kept.automatic = false;
  kept.radius = 1000;
  hanako.dlg = std::make_unique<CGroupDlg>(0, hanako);
  ASSERT_TRUE(hanako.dlg->Create());
  hanako.dlg->Radar().RestoreSettings(kept);
  CRadarPage& again = PageOf(*hanako.dlg);
  EXPECT_EQ(again.intervalMs, 60000);
  EXPECT_FALSE(again.automatic);
  EXPECT_EQ(again.radius, 1000);
  Refresh(hanako);
  EXPECT_EQ(hanako.dlg->Radar().ShownGroupId(), gid);
  EXPECT_STREQ(again.CurrentGroup().grnm, "Walk");  // the full record again
}

TEST_F(GroupPartsTest, EditDialogFromTheListPageInvitesAMemberFoundById) {
  const std::string gid = SharedGroup();
  PartsAccount& taro = *taro_;
  CGroupDlg& dlg = *taro.dlg;
  CGroupListPage& list = dlg.ListPage();
  Refresh(taro);
  ASSERT_EQ(list.List().GetCount(), 1);
  list.List().SetCurSel(0);

  list.Info();
  CGroupEditor* editor = list.Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->IsVisible());
  EXPECT_EQ(editor->GroupId(), gid);
  // The member list answer goes to the dialog through the window's seam.
  const Received members = Next(taro, VornNetForPC_SearchUser);
  editor->OnSearchUser(static_cast<int>(members.lParam));

  auto* edit = dynamic_cast<CGroupEditDlg*>(editor->Dialog());
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->Members().size(), 2u);
  EXPECT_STREQ(edit->Members()[0]->uqid, "taro");
  EXPECT_EQ(edit->GetWindowText(), "グループ情報（オーナー）"_sj);
  EXPECT_TRUE(edit->Button(group_edit_ids::kAddMember).IsEnabled());

  Click(*edit, group_edit_ids::kAddMember);
  CMemberSearchDlg& search = edit->SearchDialog();
  ASSERT_TRUE(search.IsWindowVisible());
  search.ById().SetCheckState(1);
  search.SearchText().SetWindowText("jiro");
  search.SendMessage(WM_COMMAND, (EN_CHANGE << 16) | member_search_ids::kText, 0);
  Click(search, member_search_ids::kSearch);
  const Received found = Next(taro, VornNetForPC_SearchUser);
  editor->OnSearchUser(static_cast<int>(found.lParam));
  ASSERT_EQ(search.Results().GetCount(), 1);
  EXPECT_EQ(search.Results().GetText(0), "Jiro");
  Click(search, member_search_ids::kAdd);
  EXPECT_EQ(editor->PendingInvitations(), std::vector<std::string>{"jiro"});

  // The name is unchanged: confirming invites at once and closes.
  Click(*edit, group_edit_ids::kConfirm);
  EXPECT_FALSE(editor->IsVisible());
  EXPECT_EQ(service_groups_->Members(gid),
            (std::vector<std::pair<std::string, int>>{{"taro", 30}, {"hanako", 30}, {"jiro", 10}}));
}

// The group's information and the radar's settings each keep the main
// window disabled: the one closed first leaves it so while the other is
// open.
TEST_F(GroupPartsTest, TheMainWindowStaysDisabledWhileTheInformationOrTheRadarSettingsAreOpen) {
  SharedGroup();
  PartsAccount& taro = *taro_;
  CGroupDlg& dlg = *taro.dlg;
  CGroupListPage& list = dlg.ListPage();
  Refresh(taro);
  ASSERT_EQ(list.List().GetCount(), 1);
  CRadarPage& radar = PageOf(dlg);
  CRadarSettingDlg& settings = radar.Settings();
  list.List().SetCurSel(0);
  list.Info();
  ASSERT_TRUE(list.Editor()->IsVisible());
  ASSERT_FALSE(taro.mainEnabled);

  Click(radar, radar_ids::kSettings);
  ASSERT_TRUE(settings.IsWindowVisible());
  Click(settings, IDCANCEL);
  ASSERT_FALSE(settings.IsWindowVisible());
  EXPECT_FALSE(taro.mainEnabled) << "the settings' close enabled the main window under the information";

  // The other order: the information closes under the open settings.
  Click(radar, radar_ids::kSettings);
  auto* edit = dynamic_cast<CGroupEditDlg*>(list.Editor()->Dialog());
  ASSERT_NE(edit, nullptr);
  Click(*edit, IDOK);
  ASSERT_FALSE(list.Editor()->IsVisible());
  Refresh(taro);
  EXPECT_FALSE(taro.mainEnabled) << "the information's close enabled the main window under the settings";
  Click(settings, IDCANCEL);
  EXPECT_TRUE(taro.mainEnabled);
}

}  // namespace
}  // namespace servicetest
