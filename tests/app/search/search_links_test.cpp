// The search palette in the running frame: the search tool button opens it
// in the palette column and closes it again, offline on the MapCode page,
// and the palette's close button releases the tool button.
#include "app/search/search_links.h"

#include "app/frame/main_frame.h"
#include "tests/app/frame/frame_test_env.h"
#include "tests/support/gui_environment.h"
#include "app/search/address_search_page.h"
#include "app/ui/skin/skin_data.h"

namespace frametest {
namespace {

class SearchLinksTest : public FrameTest {
 protected:
  void TearDown() override {
    if (app_) {
      app_->ExitInstance();
      app_.reset();
    }
    FrameTest::TearDown();
  }
  // Starts offline with the search tool button at the top left.
  CMainFrame& Start() {
    login_.cancel = true;
    app_ = std::make_unique<CNaviApp>(std::string(), search_);
    search_.AttachApp(app_.get());
    EXPECT_TRUE(app_->InitInstance());
    auto& buttons = app_->Skin().buttons;
    buttons.clear();
    auto b = std::make_shared<tagSSKINBUTTON>();
    b->actionId = 1;
    b->x = 0, b->y = 0, b->width = 10, b->height = 10;
    buttons.push_back(b);
    return *app_->MainFrame();
  }
  void Click(CMainFrame& frame) {
    frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    frame.SendMessage(WM_LBUTTONUP, 0, MakeLParam(5, 5));
  }

  CSearchLinks search_;
  std::unique_ptr<CNaviApp> app_;
};

TEST_F(SearchLinksTest, TheToolButtonOpensAndClosesThePaletteInTheColumn) {
  CMainFrame& frame = Start();
  CCmdWindow& column = frame.MapView().CmdWindow();
  Click(frame);
  CSearchPalette* palette = search_.Palette();
  ASSERT_NE(nullptr, palette);
  EXPECT_EQ(column.Handle(), palette->Parent());
  EXPECT_EQ(palette, column.GetCurrentWindow());
  EXPECT_TRUE(palette->IsVisible());
  EXPECT_TRUE(search_.IsSearchPaletteCurrent());
  // Offline: the MapCode page with the offline indicator.
  EXPECT_EQ(kPageMapCode, palette->CurrentKind());
  EXPECT_EQ(1, palette->GetLineState());
  const RECT area = column.PaletteRect();
  EXPECT_EQ(RectWidth(area), RectWidth(palette->GetClientRect()));

  Click(frame);
  EXPECT_FALSE(palette->IsVisible());
  EXPECT_EQ(nullptr, column.GetCurrentWindow());
  EXPECT_FALSE(search_.IsSearchPaletteCurrent());

  // The palette's close button releases the tool button.
  Click(frame);
  EXPECT_TRUE(palette->IsVisible());
  plat::SendMessage(palette->Handle(), WM_COMMAND, MakeWParam(palette_ids::kClose, BN_CLICKED), 0);
  EXPECT_FALSE(palette->IsVisible());
  EXPECT_EQ(-1, frame.MapView().GetCurrentPalette());
  EXPECT_EQ(0, frame.FindToolButton(1)->state);
}

TEST_F(SearchLinksTest, TheFramesCallsReachThePalette) {
  CMainFrame& frame = Start();
  EXPECT_TRUE(search_.IsSearchServerConnected());  // no palette yet
  search_.ShowSearchPage(kPageHistory);              // made on demand, hidden
  ASSERT_NE(nullptr, search_.Palette());
  EXPECT_FALSE(search_.Palette()->IsVisible());
  search_.SetSearchLineState(2);
  EXPECT_EQ(2, search_.Palette()->GetLineState());
  // An outside command without a text runs nothing.
  EXPECT_EQ(-1, search_.ExecSearchCommand(1, 1, ""));
  EXPECT_EQ(kPageAddress, search_.Palette()->CurrentKind());
  search_.StopAllSearches();
  (void)frame;
}

TEST_F(SearchLinksTest, TheOutsideCommandStateIsTheApplicationsAndEndsWithTheRunningCode) {
  CMainFrame& frame = Start();
  EXPECT_FALSE(search_.IsOutsideCommandRunning());
  app_->CommandLineParam().commandPending = 1;
  frame.MapView().SetCurrentPalette(palette_code::kOutsideCommand);
  EXPECT_TRUE(search_.IsOutsideCommandRunning());
  search_.ResetRunningCommand();
  EXPECT_EQ(palette_code::kNone, frame.MapView().GetCurrentPalette());
  EXPECT_TRUE(search_.IsOutsideCommandRunning());
  // Ending leaves another palette's code alone.
  frame.MapView().SetCurrentPalette(palette_code::kSearch);
  search_.EndOutsideCommand();
  EXPECT_FALSE(search_.IsOutsideCommandRunning());
  EXPECT_EQ(palette_code::kSearch, frame.MapView().GetCurrentPalette());
  frame.MapView().SetCurrentPalette(palette_code::kOutsideCommand);
  app_->CommandLineParam().commandPending = 1;
  search_.EndOutsideCommand();
  EXPECT_FALSE(search_.IsOutsideCommandRunning());
  EXPECT_EQ(palette_code::kNone, frame.MapView().GetCurrentPalette());
}

}  // namespace
}  // namespace frametest
