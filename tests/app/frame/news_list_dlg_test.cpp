// The news list window against the local test service: the news answer
// through the main frame, the read-time filter, the ticker entries, the
// content window (its text escaped) with the read time moving forward only,
// the web page button, and the content window's caption and text limits.
#include "app/frame/news_list_dlg.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/common/registered_messages.h"
#include "app/common/registry_key.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/dialog/dialog.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/frame_test_env.h"
#include "tests/service/group_service.h"

using namespace plat::literals;

namespace frametest {
namespace {

using testservice::GroupService;
using testservice::V4Text;

struct Content {
  std::string caption, button, shown;
};

class NewsListTest : public FrameTest {
 protected:
  // Starts online with a stored read time, the service answering `news`.
  CMainFrame& Start(const std::vector<std::vector<std::string>>& news, const char* readTime) {
    {
      auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
      EXPECT_TRUE(key && key->SetString("ReadNewsTime", readTime));
    }
    groups_ = std::make_unique<GroupService>(service_, testservice::GroupOptions{{"10004", "20004"}, ""});
    groups_->SetAnswer("SrchNews", V4Text("v4newssrch", "03000000", static_cast<int>(news.size()), news));
    login_.cancel = false;
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance());
    CMainFrame& frame = *app_->MainFrame();
    EXPECT_EQ(frame.onlineFlag, 1);
    // The content window and the message boxes of the news list.
    plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) {
      if (auto* content = dynamic_cast<CNewsContentDlg*>(&d)) {
        contents_.push_back(Content{content->GetWindowText(), content->GetDlgItemControl(IDOK)->GetWindowText(),
                                    content->View() != nullptr ? content->View()->PlainText() : ""});
        return IDOK;
      }
      if (auto* box = dynamic_cast<CMessageDlg*>(&d)) shown_.push_back(Shown{box->Line(0), box->Type()});
      return IDOK;
    });
    return frame;
  }
  // Makes the window, fetching, and hands it the answer the frame routed.
  CNewsListDlg& Fetch(CMainFrame& frame) {
    links_.replies.clear();
    news_.Create(frame, true);
    EXPECT_NE(news_.Window(), nullptr);
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !links_.replies.empty(); }, 60000));
    EXPECT_EQ(links_.replies.size(), 1u);
    if (!links_.replies.empty()) {
      EXPECT_EQ(links_.replies[0].to, FrameReply::NewsList);
      news_.Deliver(static_cast<int>(links_.replies[0].lParam));
    }
    return *news_.Window();
  }
  std::string ReadTime() const {
    const auto key = plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
    std::string value;
    if (key) key->QueryString("ReadNewsTime", value);
    return value;
  }
  void Select(CNewsListDlg& dlg, int row) {
    dlg.List().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  void Click(CNewsListDlg& dlg, int id) { dlg.SendMessage(WM_COMMAND, MakeWParam(id, BN_CLICKED), 0); }
  void TearDown() override {
    news_.Destroy();
    if (app_) app_->ExitInstance();
    app_.reset();
    groups_.reset();
    FrameTest::TearDown();
  }

  std::unique_ptr<GroupService> groups_;
  std::unique_ptr<CNaviApp> app_;
  CNewsLinks news_;
  std::vector<Content> contents_;
};

// Fields of a news record: time, value, title, body, link.
const std::vector<std::vector<std::string>> kNews = {
    {"2024-05-02-09-30-00", "1", "新機能"_sj, "地図が<URL>https://example.com/n1</URL>新しくなりました"_sj, "L1"},
    {"2024-05-01-10-00-00", "2", "既読"_sj, "読んだ記事"_sj, "L2"},
    {"2024-05-03-08-00-00", "3", "<b>注意</b>"_sj, "a & b <i>x</i><URL>javascript:alert(1)</URL>"_sj, "L3"},
};

TEST_F(NewsListTest, TheServicesNewsAreListedAfterTheReadTimeWithTheirTickerEntries) {
  CNewsListDlg& dlg = Fetch(Start(kNews, "2024-05-01-10-00-00"));
  ASSERT_TRUE(dlg.IsWindowVisible());
  EXPECT_EQ(dlg.GetWindowText(), "お知らせ"_sj);
  // The item at the read time is skipped; the others keep their order.
  ASSERT_EQ(dlg.List().GetItemCount(), 2);
  EXPECT_EQ(dlg.List().GetItemText(0, 0), "1");
  EXPECT_EQ(dlg.List().GetItemText(0, 1), "新機能  (2024/5/2)"_sj);
  EXPECT_EQ(dlg.List().GetItemText(1, 0), "2");
  EXPECT_EQ(dlg.List().GetItemText(1, 1), "<b>注意</b>  (2024/5/3)"_sj);
  EXPECT_EQ(dlg.Ticker().Text(), "[新機能] 地図が新しくなりました [<b>注意</b>] a & b <i>x</i> "_sj);
  EXPECT_NE(dlg.Ticker().RunningTimer(), 0u);
  EXPECT_EQ(dlg.Button(kNewsLatest).GetWindowText(), "最新"_sj);
  // The first row is selected: its content can be read and its page opened.
  EXPECT_EQ(dlg.List().GetSelectionMark(), 0);
  EXPECT_TRUE(dlg.Button(kNewsRead).IsEnabled());
  EXPECT_TRUE(dlg.Button(kNewsWeb).IsEnabled());
}

TEST_F(NewsListTest, ReadingShowsTheEscapedTextAndMovesTheReadTimeForwardOnly) {
  CNewsListDlg& dlg = Fetch(Start(kNews, "2024-05-01-10-00-00"));
  ASSERT_EQ(dlg.List().GetItemCount(), 2);
  Select(dlg, 1);
  Click(dlg, kNewsRead);
  ASSERT_EQ(contents_.size(), 1u);
  EXPECT_EQ(contents_[0].caption, "お知らせの内容"_sj);
  EXPECT_EQ(contents_[0].button, "閉じる"_sj);
  // The markup of the server's text shows as text.
  EXPECT_EQ(contents_[0].shown, "a & b <i>x</i>");
  EXPECT_EQ(ReadTime(), "2024-05-03-08-00-00");
  // An earlier item read afterwards leaves the later read time.
  Select(dlg, 0);
  Click(dlg, kNewsRead);
  ASSERT_EQ(contents_.size(), 2u);
  EXPECT_EQ(contents_[1].shown, "地図が新しくなりました"_sj);
  EXPECT_EQ(ReadTime(), "2024-05-03-08-00-00");
}

TEST_F(NewsListTest, OnlyAWebPageOpensFromTheList) {
  CNewsListDlg& dlg = Fetch(Start(kNews, ""));
  ASSERT_EQ(dlg.List().GetItemCount(), 3);  // no read time: every item
  plat::shell::RecordingOpener opener;
  Select(dlg, 0);
  dlg.SendMessage(WM_NOTIFY, kNewsList, 0);
  ASSERT_TRUE(dlg.Button(kNewsWeb).IsEnabled());
  Click(dlg, kNewsWeb);
  EXPECT_EQ(opener.Urls(), std::vector<std::string>{"https://example.com/n1"});
  // The script address of the third item: the button stays disabled and a
  // click opens nothing.
  Select(dlg, 2);
  dlg.SendMessage(WM_NOTIFY, kNewsList, 0);
  EXPECT_FALSE(dlg.Button(kNewsWeb).IsEnabled());
  Click(dlg, kNewsWeb);
  EXPECT_EQ(opener.Urls().size(), 1u);
}

TEST_F(NewsListTest, CancelHidesKeepsTheRowsAndAsksTheFrameToCloseTheList) {
  CMainFrame& frame = Start(kNews, "");
  CNewsListDlg& dlg = Fetch(frame);
  ASSERT_EQ(dlg.List().GetItemCount(), 3);
  dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_EQ(dlg.List().GetItemCount(), 3);
  EXPECT_TRUE(plat::HasQueuedMessage(frame.Handle(), VornNetForPC_CloseWindow));
  // "閉じる" empties the list and the ticker.
  Click(dlg, kNewsClose);
  EXPECT_EQ(dlg.List().GetItemCount(), 0);
  EXPECT_EQ(dlg.Ticker().Text(), "");
}

TEST(NewsContentDlg, CaptionAndTextLimits) {
  CNewsContentDlg dlg(0);
  const struct {
    const char* caption;
    const char* shown;
  } cases[] = {
      {nullptr, "OK"},
      {"12345678901234567890123456789012", "12345678901234567890123456789012"},  // 32 bytes
      {"123456789012345678901234567890123", "LONG!"},                            // 33 bytes
  };
  for (const auto& c : cases) {
    dlg.SetContent("t", c.caption);
    EXPECT_EQ(dlg.Caption(), c.shown);
  }
  // A text past 2,047 bytes is cut before the character that does not fit.
  const std::string text = std::string(2046, 'a') + "あい"_sj;
  dlg.SetContent(text.c_str(), nullptr);
  EXPECT_EQ(dlg.Text(), std::string(2046, 'a'));
}

}  // namespace
}  // namespace frametest
