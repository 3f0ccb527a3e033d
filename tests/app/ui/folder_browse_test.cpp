// The folder browser: the shortened status path, OK only on file-system
// folders, choosing and cancelling.
#include "app/ui/dialogs/folder_browse_dlg.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/ui/test_dialogs.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace uitest {
namespace {

TEST(FolderBrowse, ShortenPathKeeps35BytesWholeCharacters) {
  const std::string p35(35, 'a');
  EXPECT_EQ(CFolderBrowseDlg::ShortenPath(p35), p35);
  EXPECT_EQ(CFolderBrowseDlg::ShortenPath(p35 + "b"), p35 + "...");
  // A double-byte character across the cut is left out whole.
  const std::string split = std::string(34, 'a') + "地"_sj;
  EXPECT_EQ(CFolderBrowseDlg::ShortenPath(split), std::string(34, 'a') + "...");
  EXPECT_EQ(CFolderBrowseDlg::ShortenPath(""), "");
}

class FolderBrowseTest : public UiTest {
 protected:
  void TearDown() override {
    plat::dlg::SetFolderBrowserResponder(nullptr);
    UiTest::TearDown();
  }
};

TEST_F(FolderBrowseTest, OkFollowsFileSystemSelectionsAndGivesTheChosenFolder) {
  const std::string start = Folder("maps/cache");
  const std::string other = Folder("maps/other");
  std::vector<std::string> seen;
  plat::dlg::SetFolderBrowserResponder([&](plat::dlg::FolderBrowserWindow& b) {
    seen.push_back(b.Selection());
    EXPECT_FALSE(b.OkEnabled());  // disabled at the start
    EXPECT_EQ(b.StatusText(), CFolderBrowseDlg::ShortenPath(start));
    b.Select("");  // the virtual node
    EXPECT_FALSE(b.OkEnabled());
    b.PressOk();  // nothing while disabled
    b.Select(other);
    EXPECT_TRUE(b.OkEnabled());
    EXPECT_EQ(b.StatusText(), CFolderBrowseDlg::ShortenPath(other));
    b.PressOk();
  });
  CFolderBrowseDlg dlg(start.c_str(), 0, nullptr);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetFolderPath(), other);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], start);  // the browser started at the given folder
}

TEST_F(FolderBrowseTest, CancelGivesTheInitialFolder) {
  const std::string start = Folder("maps/cache");
  const std::string other = Folder("maps/other");
  plat::dlg::SetFolderBrowserResponder([&](plat::dlg::FolderBrowserWindow& b) {
    b.Select(other);
    b.Cancel();
  });
  CFolderBrowseDlg dlg(start.c_str(), 0, nullptr);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.GetFolderPath(), start);
  CFolderBrowseDlg none(nullptr, 0, nullptr);
  EXPECT_EQ(none.DoModal(), IDCANCEL);  // the responder cancels again
  EXPECT_EQ(none.GetFolderPath(), "");
}

}  // namespace
}  // namespace uitest
