// The radar page against the local test service (the members' positions of
// a group, the own record first, an empty answer stopping the fetch) and
// the settings dialog's checks.
#include "app/favorites/groups/radar_page.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <string>
#include <vector>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/service/group_box_manager.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/control_messages.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/qt_window.h"
#include "tests/app/favorites/groups/group_fixture.h"

using namespace plat::literals;
namespace rid = radar_ids;

namespace servicetest {
namespace {

// Drives a CRadarPage through window messages, as a user's clicks would, and checks its controls,
// its radar and what it asks of its host. A fake host stands in for the main program: it keeps the
// calls of interest in lists and gives fixed replies to the rest. The fixture builds manager,
// host, parent window and page in that order and chooses one group. Position tests then set the
// service's answer, press the show button, wait for the message and hand it on to the page; the
// settings tests work on the page's dialog alone.
class FakePageHost : public CRadarPageHost {
 public:
  explicit FakePageHost(CGroupBoxManager& groups) : groups_(groups) {}
  std::string LoggedInUserId() override { return "taro"; }
  // Geo takes the longitude first and the latitude second.
  radar::Geo MapCentre() override { return radar::Geo{503000000, 128000000}; }
  void CentreMap(const radar::Geo& p) override { centred.push_back(p); }
  CGroupBoxManager& Groups() override { return groups_; }
  bool LastAnswerOk() override { return true; }
  int ShowMessage(std::string_view text, unsigned) override {
    messages.emplace_back(text);
    // Returning at once keeps a refusal from waiting for a user; the text is checked afterwards.
    return IDOK;
  }
  void EnableMainFrame(bool) override {}
  void FocusMainFrame() override {}
  void RaiseGroupWindow() override {}
  void AddLookedAt(const char* gid) override { lookedAt.emplace_back(gid); }
  std::string CreatedGroupId() override { return {}; }
  void ClearCreatedGroupId() override {}
  bool IsRadarTabShowing() override { return true; }
  bool SelfLocationPublished(radar::Geo*) override { return false; }
  void ClearStoredMembers() override { stored.clear(); }
  void StoreMember(const tagSGROUPOBJECT& m) override { stored.emplace_back(m.uqid); }
  void StoreOwnPosition(const radar::Geo&) override {}
  void SaveStoreAndRefreshMap() override { ++saves; }

  std::vector<radar::Geo> centred;
  std::vector<std::string> messages, lookedAt, stored;
  int saves = 0;

 private:
  CGroupBoxManager& groups_;
};

// Builds one answer record of 22 text fields. The parameters take longitude before latitude, but
// the record holds them the other way round: for jiro, "128000000" comes first and "503010000"
// follows.
std::vector<std::string> PositionFields(const std::string& user, int lon, int lat) {
  return {user, user + "-name", "1", "", "", "0", "", user, "A1000", "", "", std::to_string(lat),
          std::to_string(lon), "here", "", "2024-05-06-07-08-09", "0", "0", "0", "0", "0", "000"};
}

class RadarPageTest : public GroupServiceTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GroupServiceTest::SetUp());
    groups_ = std::make_unique<CGroupBoxManager>(*table_, *settings_);
    ASSERT_EQ(groups_->SetAccessInfo(window_.Handle(), settings_->GetMyBoxCID(), settings_->GetMyBoxSID(), "A1"), 1);
    host_ = std::make_unique<FakePageHost>(*groups_);
    parent_ = std::make_unique<plat::ctl::Control>();
    // The page is created on this window's handle, so the parent must exist first.
    ASSERT_TRUE(parent_->CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 500}, 0, 0));
    page_ = std::make_unique<CRadarPage>(parent_->Handle(), *host_);
    ASSERT_TRUE(page_->Create());
    std::strcpy(group_.gid, "G00000000000000001");
    std::strcpy(group_.grnm, "Team");
    group_.ustat = 30;
    group_.ulank = 'A';
    ASSERT_EQ(page_->AddGroupChoice(group_), 0);
    page_->Groups().SetCurSel(0);
    // On Windows SetCurSel sends no notification, so the change is announced by hand: the code in
    // the high word, the control's id in the low word.
    page_->SendMessage(WM_COMMAND, (CBN_SELCHANGE << 16) | rid::kGroups, 0);
  }
  void TearDown() override {
    // Users go before what they use: the page was given the parent and the host, and the host
    // holds a reference to the manager.
    page_.reset();
    parent_.reset();
    host_.reset();
    groups_.reset();
    GroupServiceTest::TearDown();
  }
  void ShowAndAnswer(const std::vector<std::vector<std::string>>& records) {
    service_groups_->SetAnswer("SrchObject", testservice::V4Text("v4gosrch", "03000000", static_cast<int>(records.size()), records));
    // Counting the messages already received lets the helper wait for exactly one more, so earlier
    // searches do not end the wait too soon.
    const std::size_t before = window_.Of(VornNetForPC_SearchObject).size();
    ASSERT_TRUE(page_->ShowButton().IsEnabled());
    page_->SendMessage(WM_COMMAND, rid::kShow, 1);
    // The label is checked before the wait, while the fetch is still under way.
    EXPECT_EQ(page_->ShowButton().GetWindowText(), "中止"_sj);
    ASSERT_TRUE(WaitFor(VornNetForPC_SearchObject, before + 1));
    // The manager reports to the fixture's window, not to the page, so the answer is passed on
    // here by hand.
    page_->OnSearchObject();
  }

  std::unique_ptr<CGroupBoxManager> groups_;
  std::unique_ptr<FakePageHost> host_;
  std::unique_ptr<plat::ctl::Control> parent_;
  std::unique_ptr<CRadarPage> page_;
  tagSGROUPDATA group_{};
};

TEST_F(RadarPageTest, PositionsOfTheGroupWithTheOwnRecordFirst) {
  // The own record, taro, is second in the answer, so finding it at index 0 below proves the
  // reordering. saburo's -1, -1 still counts as a member but does not widen the range.
  ShowAndAnswer({PositionFields("jiro", 503010000, 128000000), PositionFields("taro", 503000000, 128000000),
                 PositionFields("saburo", -1, -1)});
  EXPECT_NE(service_.Requests().back().body.find("&gid=G00000000000000001&ownflg=1&gnrcd=A1000&sort=1"),
            std::string::npos);
  EXPECT_EQ(host_->lookedAt, (std::vector<std::string>{"G00000000000000001"}));
  EXPECT_EQ(page_->ShowButton().GetWindowText(), "表示"_sj);
  EXPECT_EQ(page_->FetchTimer(), kRadarFetchTimer);
  CRadarWnd& radar = page_->Radar();
  ASSERT_EQ(radar.Members().GetCount(), 3);
  tagSGROUPOBJECT first{};
  radar.Members().GetAt(0, &first);
  EXPECT_STREQ(first.uqid, "taro");
  EXPECT_EQ(radar.Centre().lon, 503000000);  // own position is the centre
  EXPECT_STREQ(radar.GroupId(), "G00000000000000001");
  EXPECT_EQ(page_->Status().GetWindowText(), "【Team】"_sj);
  EXPECT_EQ(page_->Status2().GetWindowText(), "を5分間隔で取得中"_sj);
  EXPECT_EQ(page_->Bottom().GetWindowText(), "");
  EXPECT_EQ(host_->saves, 1);
  // jiro is 10000 ms east, the farthest member: on the inset border.
  EXPECT_NEAR(radar.PointOf(radar::Geo{503010000, 128000000}).x, 170, 1);

  // Click the member, then "地図".
  const POINT p = radar.PointOf(radar::Geo{503010000, 128000000});
  // PointOf gives the pixel at which jiro is drawn, so the click lands on that member whatever the
  // scale is.
  radar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x, p.y));
  EXPECT_TRUE(page_->MapButton().IsEnabled());
  page_->SendMessage(WM_COMMAND, rid::kMap, 1);
  ASSERT_EQ(host_->centred.size(), 1u);
  // 503010000 is jiro's longitude; the radar's own centre would have given 503000000.
  EXPECT_EQ(host_->centred[0].lon, 503010000);
}

TEST_F(RadarPageTest, NoRecordStopsTheFetch) {
  ShowAndAnswer({});
  EXPECT_EQ(page_->Status2().GetWindowText(), "を5分間隔で取得中 (0人)"_sj);
  EXPECT_EQ(page_->Bottom().GetWindowText(), "自己位置を公開していません"_sj);
  // A timer id of 0 means that no further fetch is due, unlike kRadarFetchTimer after an answer
  // with records.
  EXPECT_EQ(page_->FetchTimer(), 0u);
  EXPECT_FALSE(page_->ownCentre);
  EXPECT_FALSE(page_->Settings().OwnCentre().IsEnabled());
}

// The chosen range shows its dot; the other none.
TEST_F(RadarPageTest, TheChosenRangeShowsItsDot) {
  CRadarSettingDlg& dlg = page_->Settings();
  page_->SendMessage(WM_COMMAND, rid::kSettings, 1);
  ASSERT_EQ(dlg.Automatic().GetCheckState(), 1);
  EXPECT_GE(RadioDotPixels(dlg.Automatic()), 9);
  EXPECT_EQ(RadioDotPixels(dlg.ByRadius()), 0);
}

TEST_F(RadarPageTest, SettingsChecks) {
  CRadarSettingDlg& dlg = page_->Settings();
  page_->SendMessage(WM_COMMAND, rid::kSettings, 1);
  EXPECT_EQ(dlg.Interval().GetWindowText(), "5分"_sj);
  EXPECT_EQ(dlg.Radius().GetWindowText(), "500m");
  EXPECT_FALSE(dlg.Radius().IsEnabled());  // automatic range
  // 0 and 121 lie just outside the accepted range and 120 on its upper edge; empty text and text
  // with a non-digit each have their own message.
  const struct {
    const char* interval;
    const char* radius;  // nullptr: automatic
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"", nullptr, "更新間隔(分単位)を指定してください。"_sj},
      {"5x", nullptr, "更新間隔(分単位)を半角数値で入力してください。"_sj},
      {"0", nullptr, "更新間隔は、1 から 120 の間で設定してください。"_sj},
      {"121", nullptr, "更新間隔は、1 から 120 の間で設定してください。"_sj},
      {"120", "10km", nullptr},
  };
  for (const auto& c : cases) {
    host_->messages.clear();
    // With no list entry selected, the interval has to come from the text set next.
    dlg.Interval().SetCurSel(-1);
    dlg.Interval().SetWindowText(c.interval);
    if (c.radius != nullptr) {
      dlg.Automatic().SetCheckState(0);  // as a click on its partner does
      dlg.ByRadius().SetCheckState(1);
      // The case's radius text only tells that a radius is wanted; entry 4 is what gets chosen,
      // and it gives the 10000.0 checked below.
      dlg.Radius().SetCurSel(4);
    }
    dlg.SendMessage(WM_COMMAND, IDOK, 1);
    if (c.message != nullptr) {
      ASSERT_EQ(host_->messages.size(), 1u) << c.interval;
      EXPECT_EQ(host_->messages[0], std::string(c.message));
    } else {
      // front() runs only if the expectation fails, and then the list has an entry.
      EXPECT_TRUE(host_->messages.empty()) << host_->messages.front();
    }
  }
  EXPECT_EQ(page_->intervalMs, 120 * 60000);
  EXPECT_FALSE(page_->automatic);
  EXPECT_EQ(page_->radius, 10000.0);
  // "5分" chosen from the list is 5 minutes.
  page_->SendMessage(WM_COMMAND, rid::kSettings, 1);
  // Entry 1 is accepted with its unit, although a typed "5x" is refused, and gives 5 * 60000 =
  // 300000 ms.
  dlg.Interval().SetCurSel(1);
  dlg.SendMessage(WM_COMMAND, IDOK, 1);
  EXPECT_EQ(page_->intervalMs, 5 * 60000);
}

// The interval is typed: at most three characters go in, and the text of a
// refused interval is selected, so what is typed next replaces it.
TEST_F(RadarPageTest, TheTypedIntervalKeepsToThreeCharactersAndARefusalSelectsIt) {
  CRadarSettingDlg& dlg = page_->Settings();
  page_->SendMessage(WM_COMMAND, rid::kSettings, 1);
  // The keys go to the line edit inside the combo box, so they pass through its own typing rules.
  auto* field = plat::WidgetOf(dlg.Interval().Handle())->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  field->selectAll();
  QTest::keyClicks(field, "12345");
  EXPECT_EQ(dlg.Interval().GetWindowText(), "123");

  field->selectAll();
  QTest::keyClicks(field, "0");
  dlg.SendMessage(WM_COMMAND, IDOK, 1);
  ASSERT_EQ(host_->messages.size(), 1u);
  EXPECT_EQ(host_->messages[0], "更新間隔は、1 から 120 の間で設定してください。"_sj);
  // There is no selectAll here on purpose: "120" replaces the "0" only if the refusal selected it.
  // Otherwise the keys would follow the "0" and, cut at three characters, leave "012".
  QTest::keyClicks(field, "120");
  EXPECT_EQ(dlg.Interval().GetWindowText(), "120");
  dlg.SendMessage(WM_COMMAND, IDOK, 1);
  // Still the one message from the refusal, so the second OK was accepted.
  EXPECT_EQ(host_->messages.size(), 1u);
  EXPECT_EQ(page_->intervalMs, 120 * 60000);
}

}  // namespace
}  // namespace servicetest
