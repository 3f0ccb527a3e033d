// The program as it runs with the service's news: an online start that
// meets no error, the news list following the main frame's notice settings
// (read news shown too, the announcements after the news) as stored and as
// the general settings page changes them, and the web-page button's page
// with the user and the map centre.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/common/registry_key.h"
#include "app/frame/news_list_dlg.h"
#include "app/frame/links/setting_links.h"
#include "app/tools/setting_pages.h"
#include "app/tools/setting_templates.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;

namespace frametest {
namespace {

using testservice::V4Text;

constexpr int kShowReadNews = 0x1000, kAnnouncementsAfterNews = 0x800;
constexpr int kSettingsAction = 4;
constexpr char kReadTime[] = "2024-05-01-10-00-00";

// A news item before the read time, one after it, and an announcement
// (time, value, title, body, link; the announcement's further text).
const std::vector<std::string> kReadNews = {"2024-04-30-09-00-00", "1", "既読の記事"_sj, "前の記事"_sj, ""};
const std::vector<std::string> kNewNews = {"2024-05-02-09-00-00", "2", "新しい記事"_sj, "新しい本文"_sj, ""};
const std::vector<std::string> kAnnouncement = {"2024-05-03-08-00-00", "3", "お知らせ"_sj, "告知の本文"_sj, "", ""};

class ProgramNoticesTest : public ProgramTest {
 protected:
  // The service's news and announcements; the stored read time and
  // SettingFlag (-1: none stored).
  void Serve(const std::vector<std::vector<std::string>>& news,
             const std::vector<std::vector<std::string>>& announcements, int settingFlag) {
    groups_->SetAnswer("SrchNews", V4Text("v4newssrch", "03000000", static_cast<int>(news.size()), news));
    groups_->SetAnswer("SrchAnnounce",
                       V4Text("v4annsrch", "03000000", static_cast<int>(announcements.size()), announcements));
    auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
    ASSERT_TRUE(key && key->SetString("ReadNewsTime", kReadTime));
    if (settingFlag >= 0) ASSERT_TRUE(key->SetDword("SettingFlag", static_cast<std::uint32_t>(settingFlag)));
  }
  CNewsListDlg* News() { return links_.News().Window(); }
  // The messages shown but the start's favourites question, which may come
  // first (the answer is no).
  std::vector<std::string> OtherMessages() const {
    std::vector<std::string> texts = ShownTexts();
    std::erase_if(texts, [](const std::string& t) {
      return t.find("サーバーにある「お気に入り」のデータと同期します。"_sj) != std::string::npos;
    });
    return texts;
  }
  // Waits for the news list to show (or a message to be shown instead).
  bool NewsShown() {
    return plat::Application::ProcessEventsUntil(
        [&] { return (News() != nullptr && News()->IsWindowVisible()) || !OtherMessages().empty(); }, 60000);
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < News()->List().GetItemCount(); ++i) rows.push_back(News()->List().GetItemText(i, 1));
    return rows;
  }
  std::size_t Requests(const std::string& tag) const {
    std::size_t n = 0;
    for (const auto& r : service_.Requests()) n += r.path == testservice::GroupService::PathOf(tag) ? 1 : 0;
    return n;
  }
};

// Every service an online start asks (login, environment, map, the
// favourites' genres, the news) is served: the start tells no failure.
TEST_F(ProgramNoticesTest, AnOnlineStartShowsNoMessage) {
  ASSERT_NO_FATAL_FAILURE(Serve({kNewNews}, {}, -1));
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  ASSERT_TRUE(NewsShown());
  EXPECT_TRUE(OtherMessages().empty()) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(Rows(), std::vector<std::string>{"新しい記事  (2024/5/2)"_sj});
}

// The stored notice settings choose what the start's news list holds.
struct NoticeCase {
  int flags;
  std::vector<std::string> rows;
  std::size_t announcementRequests;
};
void PrintTo(const NoticeCase& c, std::ostream* out) { *out << "SettingFlag " << c.flags; }

class ProgramStoredNoticesTest : public ProgramNoticesTest, public testing::WithParamInterface<NoticeCase> {};

TEST_P(ProgramStoredNoticesTest, ChooseTheNewsAndTheAnnouncements) {
  const NoticeCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Serve({kReadNews, kNewNews}, {kAnnouncement}, c.flags));
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  ASSERT_TRUE(NewsShown());
  EXPECT_TRUE(OtherMessages().empty()) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(Rows(), c.rows);
  EXPECT_EQ(Requests("SrchAnnounce"), c.announcementRequests);
}

const std::string kReadRow = "既読の記事  (2024/4/30)"_sj, kFreshRow = "新しい記事  (2024/5/2)"_sj,
                  kNoticeRow = "お知らせ  (2024/5/3)"_sj;
INSTANTIATE_TEST_SUITE_P(Flags, ProgramStoredNoticesTest,
                         testing::Values(NoticeCase{0, {kFreshRow}, 0},
                                         NoticeCase{kShowReadNews, {kReadRow, kFreshRow}, 0},
                                         NoticeCase{kAnnouncementsAfterNews, {kFreshRow, kNoticeRow}, 1},
                                         NoticeCase{kShowReadNews | kAnnouncementsAfterNews,
                                                    {kReadRow, kFreshRow, kNoticeRow}, 1}),
                         [](const testing::TestParamInfo<NoticeCase>& info) {
                           return "SettingFlag" + std::to_string(info.param.flags);
                         });

// The general settings page's box counts at once: ticked, the next fetch
// of the news lists the read news as well.
TEST_F(ProgramNoticesTest, TheSettingsPagesBoxCountsForTheNextFetch) {
  ASSERT_NO_FATAL_FAILURE(Serve({kReadNews, kNewNews}, {}, 0));
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  ASSERT_TRUE(NewsShown());
  ASSERT_EQ(Rows().size(), 1u);

  frame.RunToolButton(kSettingsAction, 5);
  CSettingPalette* settings = links_.SettingLinks().Palette();
  ASSERT_NE(settings, nullptr);
  plat::ctl::Button& seen = settings->General().Button(setting_ids::kSeenNotices);
  ASSERT_EQ(seen.GetCheck(), 0);
  seen.SendMessage(BM_CLICK, 0, 0);
  ASSERT_EQ(seen.GetCheck(), 1);

  News()->Button(kNewsLatest).SendMessage(BM_CLICK, 0, 0);
  ASSERT_TRUE(
      plat::Application::ProcessEventsUntil([&] { return Rows().size() == 2 || !OtherMessages().empty(); }, 60000))
      << testing::PrintToString(Rows());
  EXPECT_TRUE(OtherMessages().empty()) << testing::PrintToString(ShownTexts());
}

// The web-page button opens its page with the user id and the map centre
// after "uid=", "lon=" and "lat=", as the browser buttons fill them.
TEST_F(ProgramNoticesTest, TheWebPageButtonFillsInTheUserAndTheMapCentre) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  frame.MapView().SetWebPageEngine(plat::ctl::BrowserEngine::Simple);  // web pages to the desktop's browser
  plat::shell::RecordingOpener opener;
  const tagSSKINBUTTON* button = frame.FindToolButton(47);
  ASSERT_NE(button, nullptr);
  // The button keeps its place from the frame's right edge.
  const FrameGrowth growth = frame.Growth();
  const LPARAM at = MakeLParam(button->x + button->fixX * growth.dx + 5, button->y + button->fixY * growth.dy + 5);
  frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  frame.SendMessage(WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !opener.Urls().empty(); }, 60000));
  // The synthetic world's centre: 139° 42' E, 35° 40' 48" N.
  EXPECT_EQ(opener.Urls(),
            std::vector<std::string>{webPages_->StartUrl() + "?uid=taro&lon=139,42,0.000&lat=35,40,48.000"});
}

}  // namespace
}  // namespace frametest
