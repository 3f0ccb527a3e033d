// The route panes in the program: the route links over the main frame with
// the real map control over the synthetic world. The open menu's
// "外部ﾃﾞｰﾀから読み込む" reaches the main frame's import.
#include "app/frame/links/route_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/common/registered_messages.h"
#include "app/frame/main_frame.h"
#include "app/route/route_windows.h"
#include "platform/dialog/file_dialog.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/navi_map_fixture.h"
#include "tests/service/map_data_service.h"
#include "tests/support/gui_environment.h"

namespace frametest {
namespace {

class RouteLinksTest : public NaviMapTest {
 protected:
  // The program up over the world with the import manager, and the route
  // tool opened through the route links.
  CMainFrame& Start() {
    mapData_ = std::make_unique<testservice::MapDataService>(service_);
    InstallControlAndWorld();
    links_.withImportManager = true;
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance()) << testing::PrintToString(ShownTexts());
    routes_.Attach(*app_);
    routes_.Open();
    links_.calls.clear();
    return *app_->MainFrame();
  }
  void TearDown() override {
    plat::dlg::SetFileDialogResponder({});
    routes_.Close();
    CloseProgram(app_.get());
    app_.reset();
    NaviMapTest::TearDown();
  }
  bool Called(const std::string& call) const {
    return std::find(links_.calls.begin(), links_.calls.end(), call) != links_.calls.end();
  }

  std::unique_ptr<testservice::MapDataService> mapData_;
  std::unique_ptr<CNaviApp> app_;
  CRouteLinks routes_;
};

TEST_F(RouteLinksTest, PaletteImportReachesTheMainFramesImport) {
  Start();
  ASSERT_NE(routes_.Windows(), nullptr);
  ASSERT_TRUE(sandbox_->WriteFile("in/points.csv", "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n502920.000,128520.000,,,p0,\r\n"));
  std::vector<std::string> types;
  plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
    types.push_back(w.TypeText());
    w.SetFolder(sandbox_->Path("in"));
    w.TypeFileName("points.csv");
    w.PressOk();
  });
  plat::SendMessage(routes_.Windows()->Palette()->Handle(), MenuDialog_MenuButton, 0, 1);
  ASSERT_EQ(types.size(), 1u);
  EXPECT_FALSE(types[0].empty());  // the route formats of the export settings
  EXPECT_TRUE(Called("import-file-points.csv")) << testing::PrintToString(links_.calls);
  EXPECT_EQ(app_->MainFrame()->MapView().Vistrel().GetLongitude(), 502920000);
}

// Without a main frame (none yet, or the program closing) the panes'
// map is a wrapper without a control: every call answers "no control".
TEST(RouteLinksWithoutFrameTest, TheMapAnswersWithoutAControl) {
  CRouteLinks routes;
  EXPECT_FALSE(routes.Map().IsCreated());
  EXPECT_EQ(routes.Map().GetRubberPointNum(), -1);
  EXPECT_EQ(routes.OnlineFlag(), 0);
  routes.Reset(1);
  routes.Close();
}

}  // namespace
}  // namespace frametest
