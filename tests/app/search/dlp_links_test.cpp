// The phone position search's dialogs in the running frame: the map view's
// toggle opens the entry dialog over the disabled main window, its close
// button closes it and enables the main window again, and the locator's
// answers reach the dialog only while it is open.
#include "app/frame/links/dlp_links.h"

#include "app/common/registered_messages.h"
#include "app/frame/main_frame.h"
#include "app/frame/links/search_links.h"
#include "tests/app/frame/frame_test_env.h"

namespace frametest {
namespace {

// The program's links for the dialogs (as the program's own links have them).
class DlpTestLinks : public RecordingLinks {
 public:
  bool OpenDlpDialog() override { return dlp.Open(); }
  void CloseDlpDialog() override { dlp.Close(); }
  bool IsDlpDialogOpen() override { return dlp.IsOpen(); }
  void Deliver(FrameReply to, WPARAM wParam, LPARAM lParam) override {
    if (to == FrameReply::DlpReferencePos) return dlp.OnReferencePos(wParam);
    if (to == FrameReply::DlpGetPos) return dlp.OnGetPos(wParam);
    RecordingLinks::Deliver(to, wParam, lParam);
  }
  void RefreshPhoneList() override { ++phoneLists; }

  CNaviApp* app = nullptr;
  int phoneLists = 0;
  CDLPLinks dlp{[this] { return app != nullptr ? app->MainFrame() : nullptr; }, [this] { RefreshPhoneList(); }};
};

class DlpLinksTest : public FrameTest {
 protected:
  void TearDown() override {
    if (app_) {
      app_->ExitInstance();
      app_.reset();
    }
    FrameTest::TearDown();
  }
  CMainFrame& Start() {
    login_.cancel = true;
    app_ = std::make_unique<CNaviApp>(std::string(), links_);
    links_.app = app_.get();
    EXPECT_TRUE(app_->InitInstance());
    return *app_->MainFrame();
  }

  DlpTestLinks links_;
  std::unique_ptr<CNaviApp> app_;
};

TEST_F(DlpLinksTest, TheToggleOpensTheEntryOverTheDisabledFrameAndItsCloseButtonEndsIt) {
  CMainFrame& frame = Start();
  frame.MapView().ToggleDlpDialog();
  ASSERT_TRUE(links_.IsDlpDialogOpen());
  CDLPEntryDlg& entry = *links_.dlp.Dialog();
  EXPECT_TRUE(entry.IsWindowVisible());
  EXPECT_FALSE(entry.SearchDialog().IsWindowVisible());
  EXPECT_FALSE(frame.IsEnabled());
  // An answer while the entry form is shown (no search runs) changes nothing.
  frame.SendMessage(VornNetForPC_DLPReferencePos, 0, 0);
  EXPECT_EQ(entry.SearchDialog().Search().GetState(), CDLPSearch::State::Idle);
  EXPECT_FALSE(entry.SearchDialog().IsWindowVisible());

  entry.SendMessage(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED),
                    static_cast<LPARAM>(entry.GetDlgItem(IDCANCEL)));
  EXPECT_FALSE(links_.IsDlpDialogOpen());
  EXPECT_TRUE(frame.IsEnabled());
  frame.SendMessage(VornNetForPC_DLPGetPos, 0, 0);  // after the close: nobody takes it

  frame.MapView().ToggleDlpDialog();  // opens again
  EXPECT_TRUE(links_.IsDlpDialogOpen());
  frame.MapView().ToggleDlpDialog();
  EXPECT_FALSE(links_.IsDlpDialogOpen());
}

}  // namespace
}  // namespace frametest
