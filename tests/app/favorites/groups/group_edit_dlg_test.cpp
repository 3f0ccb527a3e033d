// The group edit and member search dialogs against the local test service:
// creating a group with invitations, finding users by id and by mail
// address, removing members (a failed removal keeps them), permissions,
// limits and the name checks.
#include "app/favorites/groups/group_edit_dlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/service/group_box_manager.h"
#include "app/ui/controls/skin_font.h"
#include "app/ui/skin/skin_access.h"
#include "platform/draw/dc.h"
#include "platform/controls/control_messages.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/window_image.h"
#include "tests/app/favorites/groups/group_fixture.h"

using namespace plat::literals;
namespace ids = group_edit_ids;
namespace sids = member_search_ids;

namespace servicetest {
namespace {

// Each virtual answers from a public field that a test sets before it clicks, or keeps its
// arguments for later checks. Groups() hands out the real manager, so group calls made by the
// dialog still reach the test service.
class FakeEditHost : public CGroupEditHost {
 public:
  explicit FakeEditHost(CGroupBoxManager& groups) : groups_(groups) {}
  CGroupBoxManager& Groups() override { return groups_; }
  std::string LoggedInUserId() override { return "taro"; }
  int MaxGroupMembers() override { return maxMembers; }
  bool IsCreateEnabled() override { return createEnabled; }
  bool LastAnswerOk() override { return lastOk; }
  // Only 3000000 counts as success. The refused removal's "03040009" arrives here as 3040009, so
  // it is recorded and answered with false. A null text is kept as "".
  bool CheckServerResult(int code, const char* text) override {
    checks.emplace_back(code, text != nullptr ? text : "");
    return code == 3000000;
  }
  // Edits the caller's buffer in place. Characters are only taken out, so the copy back always
  // fits: "<ok>" becomes "ok".
  bool ValidateInputText(char* text, HWND, int) override {
    std::string v(text);
    std::erase_if(v, [](char c) { return c == '<' || c == '>'; });
    std::strcpy(text, v.c_str());
    return true;
  }
  // Every question gets the same answer until a test changes the field, so set it before the click
  // that asks.
  int ShowMessage(std::string_view text, unsigned) override {
    messages.emplace_back(text);
    return answer;
  }
  void EnableMainFrame(bool on) override { mainEnabled = on; }
  void RequestGroupList() override { ++listRequests; }
  void EditClosed(bool invite, bool apply, bool creating, bool sent) override {
    closes.push_back({invite, apply, creating, sent});
  }
  // Only notes the group id and sends nothing; a test that wants the members invited has to call
  // AddGroupBoxUser itself.
  bool InviteMembers(const char* gid) override {
    invited.emplace_back(gid);
    return true;
  }
  void DisableListPage() override { listDisabled = true; }

  int maxMembers = 20;
  bool createEnabled = true, lastOk = true, mainEnabled = false, listDisabled = false;
  int answer = IDYES;
  int listRequests = 0;
  std::vector<std::pair<int, std::string>> checks;
  std::vector<std::string> messages, invited;
  // One entry per EditClosed call, in its argument order: invite, apply, creating, sent. A whole
  // call can then be compared at once.
  std::vector<std::vector<bool>> closes;

 private:
  CGroupBoxManager& groups_;
};

// The flags text must have at least eight characters, as the loop reads exactly eight and takes
// anything but '1' as 0. In the captions tested below, status 30 with role 'A' is the owner, 30
// with 'U' a participant and 10 an invited user.
tagSGROUPDATA Group(const std::string& gid, const char* flags, int status = 30, char role = 'A') {
  tagSGROUPDATA g{};
  std::strcpy(g.gid, gid.c_str());
  std::strcpy(g.grnm, "Team");
  std::strcpy(g.cmt, "walks");
  std::strcpy(g.lstupdt, "2024-01-01-00-00-01");
  std::strcpy(g.ulstupdt, "2024-01-01-00-00-00");
  g.audit = 0;
  g.ustat = status;
  g.ulank = role;
  for (int i = 0; i < 8; ++i) g.flags[i] = flags[i] == '1' ? 1 : 0;
  return g;
}

// The dialog works on the host and the host on the manager, so they are built from the manager up
// and taken down the other way round.
class GroupEditTest : public GroupServiceTest {
 protected:
  void SetUp() override {
    // A fatal failure inside the base SetUp returns only from that function. Without this wrapper
    // the lines below would run on with a fixture that is not ready.
    ASSERT_NO_FATAL_FAILURE(GroupServiceTest::SetUp());
    service_groups_->AddUser("taro", "Taro", "taro@example.jp");
    service_groups_->AddUser("jiro", "Jiro", "jiro@example.jp");
    service_groups_->AddUser("saburo", "Saburo", "saburo@example.jp");
    groups_ = std::make_unique<CGroupBoxManager>(*table_, *settings_);
    // The manager gets the test window's handle here, and the waits below count the messages that
    // window_ has received.
    ASSERT_EQ(groups_->SetAccessInfo(window_.Handle(), settings_->GetMyBoxCID(), settings_->GetMyBoxSID(), "A1"), 1);
    host_ = std::make_unique<FakeEditHost>(*groups_);
    dlg_ = std::make_unique<CGroupEditDlg>(0, *host_);
    ASSERT_TRUE(dlg_->CreateHidden());
  }
  // The dialog goes first, then the host and manager it refers to, and last the base with the
  // table and settings the manager was built on. This also runs after a SetUp that stopped
  // half-way, where resetting an empty pointer does nothing.
  void TearDown() override {
    dlg_.reset();
    host_.reset();
    groups_.reset();
    GroupServiceTest::TearDown();
  }
  void Click(plat::Window& dialog, int id) {
    // The high word of the first parameter is 0, the code of a button click, and the second is
    // non-zero as for a message from a control. The command goes straight to the dialog, whatever
    // the button's state, so enabling is checked separately.
    dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), static_cast<LPARAM>(1));
  }
  // A group kept by the service, with its 18-character id.
  std::string MakeGroup() {
    // Counted before the request, so that an answer from an earlier request of the same kind is
    // not taken for this one.
    const std::size_t before = window_.Of(VornNetForPC_AddGroupBox).size();
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(groups_->AddGroupBox("Team", 2, 2, "walks", nullptr, nullptr), 1);
    EXPECT_TRUE(WaitFor(VornNetForPC_AddGroupBox, before + 1));
    std::string gid;
    groups_->GetNewGroupId(&gid);
    return gid;
  }
  // Types a word into the search dialog, searches and hands the answer over.
  void SearchFor(const std::string& word, bool byMail) {
    CMemberSearchDlg& search = dlg_->SearchDialog();
    (byMail ? search.ByMail() : search.ById()).SetCheckState(1);
    search.SearchText().SetWindowText(word);
    // The change notice is sent by hand, with its code in the high word and the control's id in
    // the low word; after it the search button must be enabled.
    search.SendMessage(WM_COMMAND, (EN_CHANGE << 16) | sids::kText, 0);
    ASSERT_TRUE(search.SearchButton().IsEnabled());
    const std::size_t before = window_.Of(VornNetForPC_SearchUser).size();
    Click(search, sids::kSearch);
    // While the search runs, the same button offers to stop it. This is checked before the answer
    // is handed over, since that brings the old caption back.
    EXPECT_EQ(search.SearchButton().GetWindowText(), "中止"_sj);
    ASSERT_TRUE(WaitFor(VornNetForPC_SearchUser, before + 1));
    // The service's message goes to the test window and not to the dialog, so the test passes the
    // result on. The 1 marks a user search; ShowMembers uses 2 for a group's members.
    dlg_->OnSearchUser(1);
  }
  void ShowMembers(const tagSGROUPDATA& group) {
    dlg_->Open(false, &group, true);
    dlg_->ShowWindow(true);  // as the list page does
    const std::size_t before = window_.Of(VornNetForPC_SearchUser).size();
    ASSERT_EQ(groups_->SearchGroupBoxUser(group.gid, 2), 1);
    ASSERT_TRUE(WaitFor(VornNetForPC_SearchUser, before + 1));
    dlg_->OnSearchUser(2);
  }
  void SelectRows(const std::vector<int>& rows) {
    CGroupListBox& list = dlg_->MemberList();
    // Rows left selected by an earlier step are cleared first, so an empty list of rows means
    // nothing is selected.
    for (int i = 0; i < list.GetCount(); ++i) list.SetSel(i, false);
    for (const int row : rows) list.SetSel(row, true);
    dlg_->SendMessage(WM_COMMAND, (LBN_SELCHANGE << 16) | ids::kMembers, 0);
  }
  // Reads the dialog's own member records and not the list box, so tests also compare the row
  // count to see that both agree.
  std::vector<std::string> MemberIds() {
    std::vector<std::string> out;
    for (const auto& m : dlg_->Members()) out.emplace_back(m->uqid);
    return out;
  }

  std::unique_ptr<CGroupBoxManager> groups_;
  std::unique_ptr<FakeEditHost> host_;
  std::unique_ptr<CGroupEditDlg> dlg_;
};

TEST_F(GroupEditTest, CreateWithInvitationsFoundByIdAndMail) {
  dlg_->Open(true, nullptr, false);
  EXPECT_EQ(dlg_->GetWindowText(), "グループ作成"_sj);
  EXPECT_TRUE(dlg_->PublishChecked());
  EXPECT_EQ(dlg_->Button(ids::kConfirm).GetWindowText(), "OK");
  EXPECT_FALSE(dlg_->Button(ids::kDeleteMember).IsEnabled());

  dlg_->NameEdit().SetWindowText("  Hikers ");
  // The name is typed before this click because the search dialog shows it as it stands when
  // opened, blanks included. Only the request sent later has it trimmed.
  Click(*dlg_, ids::kAddMember);
  CMemberSearchDlg& search = dlg_->SearchDialog();
  EXPECT_TRUE(search.IsWindowVisible());
  EXPECT_FALSE(dlg_->IsEnabled());
  EXPECT_EQ(search.MemberCount(), 1);  // the creator counts
  EXPECT_EQ(search.GroupName().GetWindowText(), "  Hikers ");

  SearchFor("jiro", false);
  ASSERT_EQ(search.Results().GetCount(), 1);
  EXPECT_EQ(search.Results().GetText(0), "Jiro");
  EXPECT_TRUE(search.AddButton().IsEnabled());
  EXPECT_EQ(search.SearchButton().GetWindowText(), "検索"_sj);
  Click(search, sids::kAdd);
  EXPECT_FALSE(search.IsWindowVisible());
  EXPECT_TRUE(dlg_->IsEnabled());

  // By mail address; the logged-in user is never invited, nor anyone twice.
  Click(*dlg_, ids::kAddMember);
  // The creator and the invited jiro make 2.
  EXPECT_EQ(search.MemberCount(), 2);
  SearchFor("saburo@example.jp", true);
  ASSERT_EQ(search.Results().GetCount(), 1);
  EXPECT_EQ(search.Results().GetText(0), "Saburo");
  Click(search, sids::kAdd);
  Click(*dlg_, ids::kAddMember);
  SearchFor("taro", false);
  Click(search, sids::kAdd);
  Click(*dlg_, ids::kAddMember);
  SearchFor("jiro", false);
  Click(search, sids::kAdd);
  // Four rounds of adding leave two names: taro is the logged-in user and the second jiro is
  // already in the list.
  EXPECT_EQ(dlg_->InvitationIds(), "jiro,saburo");
  EXPECT_EQ(dlg_->MemberList().GetCount(), 2);

  // Nobody found.
  Click(*dlg_, ids::kAddMember);
  SearchFor("nobody", false);
  EXPECT_EQ(host_->messages.back(), "該当するユーザを見つけることができませんでした。"_sj);
  EXPECT_FALSE(search.AddButton().IsEnabled());
  Click(search, sids::kCancel);
  EXPECT_TRUE(dlg_->IsEnabled());

  // Confirm: the group is created; the page then invites the members.
  const std::size_t before = window_.Of(VornNetForPC_AddGroupBox).size();
  Click(*dlg_, ids::kConfirm);
  EXPECT_EQ(dlg_->Button(ids::kConfirm).GetWindowText(), "中止"_sj);
  // The host is told at the click, before the service has answered, so this is checked ahead of
  // the wait.
  ASSERT_EQ(host_->closes.size(), 1u);
  EXPECT_EQ(host_->closes[0], (std::vector<bool>{true, true, true, true}));
  ASSERT_TRUE(WaitFor(VornNetForPC_AddGroupBox, before + 1));
  std::string gid;
  groups_->GetNewGroupId(&gid);
  ASSERT_EQ(gid.size(), 18u);
  // Must be read before the invitations are sent, while the creation is still the last request.
  // The "&" right after the name shows that the trailing blank is gone.
  EXPECT_NE(service_.Requests().back().body.find("grnm=Hikers&"), std::string::npos);
  ASSERT_EQ(groups_->AddGroupBoxUser(gid.c_str(), dlg_->InvitationIds().c_str(), 'U'), 1);
  ASSERT_TRUE(groups_->WaitForWorker(1, 60000));
  EXPECT_EQ(service_groups_->MemberIds(gid), (std::vector<std::string>{"jiro", "saburo"}));
}

// The search's two choices show their labels whole beside their marks (a
// square of the control's height, the label 3 pixels after it).
TEST_F(GroupEditTest, TheSearchChoicesShowTheirLabelsWhole) {
  dlg_->Open(true, nullptr, false);
  Click(*dlg_, ids::kAddMember);
  CMemberSearchDlg& search = dlg_->SearchDialog();
  const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
  // The text is measured with the font selected here; without it the width would be that of the
  // default font.
  dc->SelectFont(SkinControlFont(kSkinLabelHeight));
  for (plat::ctl::Control* choice : {static_cast<plat::ctl::Control*>(&search.ById()), static_cast<plat::ctl::Control*>(&search.ByMail())}) {
    const RECT r = choice->GetClientRect();
    const int label = dc->GetTextExtent(choice->GetWindowText()).cx;
    // A client rectangle starts at 0, so bottom is the height and right the width. A choice 14
    // high with a label 60 wide needs 14 + 3 + 60 = 77.
    EXPECT_LE(r.bottom + 3 + label, r.right) << plat::text::ToUtf8(choice->GetWindowText());
  }
}

// The chosen search shows its dot; the other none.
TEST_F(GroupEditTest, TheChosenSearchShowsItsDot) {
  dlg_->Open(true, nullptr, false);
  Click(*dlg_, ids::kAddMember);
  CMemberSearchDlg& search = dlg_->SearchDialog();
  // Nothing has been clicked yet: searching by id is the choice the dialog opens with.
  ASSERT_EQ(search.ById().GetCheckState(), 1);
  EXPECT_GE(RadioDotPixels(search.ById()), 9);
  EXPECT_EQ(RadioDotPixels(search.ByMail()), 0);
}

TEST_F(GroupEditTest, MemberRemovalFollowsItsOwnResult) {
  const std::string gid = MakeGroup();
  ASSERT_EQ(groups_->AddGroupBoxUser(gid.c_str(), "jiro,saburo", 'U'), 1);
  ASSERT_TRUE(groups_->WaitForWorker(1, 60000));
  const tagSGROUPDATA group = Group(gid, "11110100");
  ShowMembers(group);
  ASSERT_EQ(MemberIds(), (std::vector<std::string>{"jiro", "saburo"}));
  EXPECT_TRUE(dlg_->NameEdit().IsEnabled());
  EXPECT_FALSE(dlg_->Button(ids::kDeleteMember).IsEnabled());

  SelectRows({0});
  EXPECT_TRUE(dlg_->Button(ids::kDeleteMember).IsEnabled());
  host_->answer = IDNO;
  Click(*dlg_, ids::kDeleteMember);
  EXPECT_EQ(host_->messages.back(), "削除したメンバーは戻りませんがよろしいですか？"_sj);
  EXPECT_EQ(MemberIds().size(), 2u);  // No: nothing sent

  host_->answer = IDYES;
  // No wait follows, as the removal is finished when the click returns; the service's list is
  // already shorter in the checks below.
  Click(*dlg_, ids::kDeleteMember);
  // Compared up to the end of the body, so exactly one id is sent and nothing after it.
  EXPECT_EQ(service_.Requests().back().body.substr(service_.Requests().back().body.find("&gid=")),
            "&gid=" + gid + "&uqid=jiro");
  EXPECT_EQ(service_groups_->MemberIds(gid), (std::vector<std::string>{"saburo"}));
  EXPECT_EQ(MemberIds(), (std::vector<std::string>{"saburo"}));
  EXPECT_EQ(dlg_->MemberList().GetCount(), 1);

  // The service refuses the next removal: the member stays, the failure is shown.
  service_groups_->SetAnswer("DeleteUser", testservice::V4Text("v4guserdel", "03040009", 0, {}));
  // Drops the results of the removal that worked, so the count of 1 below belongs to the refused
  // one. The host's lastOk stays true throughout, so it is not what keeps the member.
  host_->checks.clear();
  SelectRows({0});
  Click(*dlg_, ids::kDeleteMember);
  EXPECT_EQ(MemberIds(), (std::vector<std::string>{"saburo"}));
  EXPECT_EQ(dlg_->MemberList().GetCount(), 1);
  ASSERT_EQ(host_->checks.size(), 1u);
  EXPECT_EQ(host_->checks[0].first, 3040009);
  EXPECT_EQ(host_->checks[0].second, "メンバーの削除に失敗しました。"_sj);
}

TEST_F(GroupEditTest, PermissionsShapeTheButtons) {
  const std::string gid = MakeGroup();
  // The same group is shown again for each row with other flags, status and role. An empty leave
  // title goes with a hidden button and is not compared.
  const struct {
    const char* flags;
    int status;
    char role;
    bool confirmShown, deleteOn, addOn, confirmOn, leaveShown, joinShown;
    const char* caption;
    const char* leaveTitle;
  } cases[] = {
      {"11010000", 30, 'A', true, true, true, true, false, false, "グループ情報（オーナー）"_sj, ""},
      {"10010000", 30, 'U', false, false, true, true, false, false, "グループ情報（参加中）"_sj, ""},  // member layout
      {"00000100", 30, 'U', false, false, false, false, true, false, "グループ情報（参加中）"_sj, "脱退"_sj},
      {"00001100", 10, 'U', false, false, false, false, true, true, "グループ情報（招待中）"_sj, "不参加"_sj},
      {"00001000", 10, 'U', false, false, false, false, false, true, "グループ情報（招待中）"_sj, ""},
  };
  for (const auto& c : cases) {
    const tagSGROUPDATA group = Group(gid, c.flags, c.status, c.role);
    ShowMembers(group);
    const std::string label = std::string(c.flags) + " " + std::to_string(c.status);
    EXPECT_EQ(dlg_->GetWindowText(), std::string(c.caption)) << label;
    EXPECT_EQ(dlg_->Button(ids::kConfirm).IsWindowVisible(), c.confirmShown) << label;
    EXPECT_EQ(dlg_->Button(ids::kAddMember).IsEnabled(), c.addOn) << label;
    // Being enabled and being visible are separate: in the second row the confirm button is hidden
    // yet enabled.
    EXPECT_EQ(dlg_->Button(ids::kConfirm).IsEnabled(), c.confirmOn) << label;
    EXPECT_EQ(dlg_->Button(ids::kLeave).IsWindowVisible(), c.leaveShown) << label;
    EXPECT_EQ(dlg_->Button(ids::kJoin).IsWindowVisible(), c.joinShown) << label;
    if (c.leaveShown) EXPECT_EQ(dlg_->Button(ids::kLeave).GetWindowText(), std::string(c.leaveTitle));
    EXPECT_EQ(dlg_->NameEdit().IsEnabled(), c.flags[0] == '1') << label;
    EXPECT_FALSE(dlg_->Button(ids::kDeleteMember).IsEnabled()) << label;  // until a row is chosen
    EXPECT_EQ(dlg_->Button(ids::kClose).GetWindowText(), "閉じる"_sj);
  }
  // An invited user declines: status 31 and the message.
  ShowMembers(Group(gid, "00001100", 10, 'U'));
  Click(*dlg_, ids::kLeave);
  EXPECT_EQ(dlg_->Button(ids::kLeave).GetWindowText(), "変更中止"_sj);
  // This is the first update request of the test, so waiting for one message is enough and no
  // earlier count is needed.
  ASSERT_TRUE(WaitFor(VornNetForPC_UpdateGroupBox, 1));
  dlg_->OnStatusChanged();
  EXPECT_EQ(dlg_->Group().ustat, 31);
  EXPECT_EQ(host_->messages.back(), "グループへの参加を取りやめました。"_sj);
  EXPECT_EQ(host_->closes.back(), (std::vector<bool>{false, true, false, false}));
}

TEST_F(GroupEditTest, MemberLimits) {
  host_->maxMembers = 3;
  dlg_->Open(true, nullptr, true);
  CMemberSearchDlg& search = dlg_->SearchDialog();
  Click(*dlg_, ids::kAddMember);
  SearchFor("jiro", false);
  Click(search, sids::kAdd);
  Click(*dlg_, ids::kAddMember);
  SearchFor("saburo", false);
  // Three chosen with one member counted: refused by the search dialog.
  search.Open(3, "");
  // The 3 members given to Open and this one row make 4, over the limit of 3, so the dialog
  // refuses and stays open.
  search.Results().SetSel(0, true);
  Click(search, sids::kAdd);
  EXPECT_EQ(host_->messages.back(),
            "メンバー数の上限を超えてしまうために、選択されているメンバーを追加できません。"_sj);
  EXPECT_TRUE(search.IsWindowVisible());
  search.Open(2, "");
  // The found row and its selection outlast the second Open, so no new search is needed.
  Click(search, sids::kAdd);  // 2 + 1 = 3: taken
  EXPECT_FALSE(search.IsWindowVisible());
  EXPECT_EQ(dlg_->InvitationIds(), "jiro,saburo");
  // Two invitations and the creator reach the limit of 3.
  Click(*dlg_, ids::kAddMember);
  EXPECT_EQ(host_->messages.back(),
            "このグループのメンバー数は上限に達しています。\r\nこれ以上メンバーを追加することはできません。"_sj);
  EXPECT_FALSE(search.IsWindowVisible());
  // Over the limit in the edit dialog's own count.
  host_->maxMembers = 2;
  Click(*dlg_, ids::kAddMember);
  // The limit is now below the three already counted. The row is put in by hand and AddSelected
  // called directly, so the edit dialog's own check is reached without the search dialog's.
  dlg_->SearchDialog().Results().AddString("x");
  dlg_->SearchDialog().Results().SetSel(0, true);
  EXPECT_FALSE(dlg_->AddSelected(true));
  EXPECT_EQ(host_->messages.back(), "１つのグループに登録できるメンバーは 2 名までです。"_sj);
}

TEST_F(GroupEditTest, NameChecksAndUnchangedGroup) {
  dlg_->Open(true, nullptr, true);
  const std::string forty(40 * 2, '\0');
  std::string name40;
  // Forty double-byte characters take 80 bytes, so the limit of 40 is one of characters and not of
  // bytes. This name passes further down; one more character is refused.
  for (int i = 0; i < 40; ++i) name40 += "山"_sj;
  const struct {
    std::string name;
    std::string message;  // "" accepted
  } cases[] = {
      {"", "グループ名称を１文字以上入力してください"_sj},
      {"   ", "グループ名称は、半角スペースのみでは指定できません。"_sj},
      {name40 + "山"_sj, "グループ名称は【40】文字までしか指定できません。"_sj},
  };
  for (const auto& c : cases) {
    host_->messages.clear();
    dlg_->NameEdit().SetWindowText(c.name);
    Click(*dlg_, ids::kConfirm);
    ASSERT_EQ(host_->messages.size(), 1u);
    EXPECT_EQ(host_->messages[0], c.message);
    // A refused name must leave the dialog open, so the host hears of no closing.
    EXPECT_TRUE(host_->closes.empty());
  }
  std::string comment51(51, 'c');
  dlg_->NameEdit().SetWindowText(name40);
  dlg_->CommentEdit().SetWindowText(comment51);
  Click(*dlg_, ids::kConfirm);
  // The complaint is now about the comment, which shows that the name of exactly 40 characters was
  // accepted.
  EXPECT_EQ(host_->messages.back(), "グループ詳細は【50】文字までしか指定できません。"_sj);
  dlg_->CommentEdit().SetWindowText("<ok>");
  const std::size_t before = window_.Of(VornNetForPC_AddGroupBox).size();
  Click(*dlg_, ids::kConfirm);
  ASSERT_TRUE(WaitFor(VornNetForPC_AddGroupBox, before + 1));
  EXPECT_NE(service_.Requests().back().body.find("&cmt=ok&"), std::string::npos);

  // An existing group confirmed unchanged sends only the group list request.
  const std::string gid = MakeGroup();
  ShowMembers(Group(gid, "11110100"));
  // Counted after ShowMembers, whose member search is itself a request to the service.
  const std::size_t sent = service_.RequestCount();
  const int lists = host_->listRequests;
  Click(*dlg_, ids::kConfirm);
  EXPECT_EQ(service_.RequestCount(), sent);
  EXPECT_EQ(host_->listRequests, lists + 1);
  EXPECT_FALSE(dlg_->IsWindowVisible());
}

// The members' frame is captioned by what the dialog shows (members to
// invite while creating, the current members of a group): each caption is
// drawn anew, whole, with nothing of the one before left under it.
TEST_F(GroupEditTest, TheMemberFramesNewCaptionIsDrawnWhole) {
  // The same frame window serves all three rounds, so remains of an earlier caption would show up
  // in its picture.
  plat::Window* frame = plat::Window::FromHandle(dlg_->GetDlgItem(ids::kGroupBox));
  ASSERT_NE(frame, nullptr);
  const tagSGROUPDATA group = Group("G00000000000000001", "11111111");
  const auto render = [&] {
    plat::WindowImage image;
    EXPECT_TRUE(plat::RenderWindow(frame->Handle(), &image));
    return image.pixels;
  };
  const auto differing = [](const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    // Pictures of different size count as different by the larger pixel count, so the result is 0
    // only for equal ones.
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
  };
  std::vector<COLORREF> last;
  // Going back to creating at the end tests the change of caption in both directions.
  for (const bool create : {true, false, true}) {
    SCOPED_TRACE(create ? "create" : "a group's members");
    dlg_->Open(create, create ? nullptr : &group, false);
    // Taken before the frame is invalidated; a full redraw first would wipe out the very remains
    // this looks for.
    const std::vector<COLORREF> shown = render();
    frame->Invalidate(true);  // the whole frame drawn from nothing
    EXPECT_EQ(differing(shown, render()), 0u);
    // Without this a caption that never changed would pass too. In the first round last is empty,
    // so the sizes differ and the check holds.
    EXPECT_GT(differing(shown, last), 0u);
    last = shown;
  }
}

}  // namespace
}  // namespace servicetest
