// The export selection dialog over a real local store and import manager:
// the rows offered, the pre-selection, the show switches, and an export of
// the chosen rows that reads back.
#include "app/favorites/imports/export_select_dlg.h"

#include <gtest/gtest.h>

#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/imports/import_manager.h"
#include "app/ui/skin/skin_access.h"
#include "app/ui/skin/skin_data.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/list_box.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/file_dialog.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_image.h"
#include "tests/app/favorites/favorites_fixture.h"

using namespace plat::literals;
using fav::FieldView;

namespace favtest {
namespace {

// Each type is a label and a pattern parted by "|", and an empty entry ends the list. Their order
// must match ExportExt below.
const std::string kFilter = std::string("Link (*.txt)|*.txt|CSV ファイル (*.csv)|*.csv|POIX ファイル (*.poix;*.poi)|*.poix;*.poi||"_sj);

// Stands in for the application around the dialog. The store and manager pointers are borrowed
// from the fixture, which must set them before a dialog is built on this host.
class Host : public CExportSelectHost {
 public:
  CLocalContents* store = nullptr;
  CImportManager* manager = nullptr;
  std::string filter = kFilter;
  std::vector<std::string> told;
  // Keeps the text for later checks and answers OK at once, so no message waits for a person.
  int ShowMessageBox(std::string_view text, unsigned) override {
    told.emplace_back(text);
    return IDOK;
  }
  CLocalContents* Store() override { return store; }
  CImportManager* Manager() override { return manager; }
  std::string ExportFilter() override { return filter; }
  // The index counts from 1, unlike ChooseType, which counts from 0: ChooseType(1) below picks the
  // CSV type, which arrives here as 2.
  std::string ExportExt(int index) override { return index == 1 ? ".txt" : index == 2 ? ".csv" : ".poix"; }
};

// Builds an import file of n points. The last header field decides whether the rows are offered
// for export: "0" offers them, "1" does not. Csv("0", "k", 2) gives k0 at 502920, 128520 and k1 at
// 502921, 128521, so no two points of one file share a position.
std::string Csv(const std::string& retention, const std::string& prefix, int n) {
  std::string text = "PelmaroNaviImportCSV,1.000,0,0,0," + retention + "\r\n";
  for (int i = 0; i < n; ++i)
    text += std::to_string(502920 + i) + ".000," + std::to_string(128520 + i) + ".000,,," + prefix +
            std::to_string(i) + ",c\r\n";
  return text;
}

class ExportSelectTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // Only the address of the fixture's own skin is handed over, so TearDown has to take it back
    // before the fixture goes.
    SetAppSkin(&skin_);
    store_.ReadFile("taro", owner_.cacheFolder);
    ASSERT_EQ(store_.AddObject(Place("a/b:c")), 1);
    ASSERT_EQ(store_.AddObject(Place("two")), 1);
    manager_ = std::make_unique<CImportManager>();
    ASSERT_TRUE(plat::fs::MakeDirectories(sandbox_->Path("in")));
    ASSERT_EQ(Import("keep.csv", Csv("0", "k", 2)), 0);
    ASSERT_EQ(Import("once.csv", Csv("1", "t", 1)), 0);  // kept once: not offered
    host_.store = &store_;
    host_.manager = manager_.get();
  }
  // The responders hold references to locals of the finished test and must not outlive it. The
  // manager goes before the base fixture takes down what was set up ahead of it.
  void TearDown() override {
    plat::dlg::SetModalDialogResponder({});
    plat::dlg::SetFileDialogResponder({});
    manager_.reset();
    SetAppSkin(nullptr);
    StoreFixture::TearDown();
  }
  // Writes the bytes into the sandbox and returns the import's result code, 0 for success.
  long Import(const std::string& name, const std::string& bytes) {
    const std::string path = sandbox_->Path("in/" + name);
    EXPECT_TRUE(plat::fs::WriteFileAtomic(path, bytes));
    return manager_->ImportFile(path.c_str());
  }
  // Lists the titles in display order. A row without data shows as "?", so it fails the comparison
  // instead of crashing the test.
  static std::vector<std::string> Titles(CExportSelectDlg& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.List().GetCount(); ++i)
      out.emplace_back(d.Row(i) != nullptr ? FieldView(d.Row(i)->item.title) : "?");
    return out;
  }

  CSkinData skin_;
  Host host_;
  std::unique_ptr<CImportManager> manager_;
};

// The responder runs inside DoModal and only gathers what it sees; the comparisons follow once the
// dialog has closed. The start value of enabledWithout is the wrong answer, so a responder that
// never ran can't pass.
TEST_F(ExportSelectTest, OffersSwitchesAndExportsTheChosenRows) {
  const std::int32_t first = store_.Objects()[0].detail.dtno;
  std::string exported;
  std::vector<std::string> offered, afterOff, afterOn;
  std::vector<int> preselected;
  bool enabledWithout = true;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = dynamic_cast<CExportSelectDlg&>(d);
    offered = Titles(dlg);
    preselected = dlg.List().GetSelItems();
    // Favourites off and on again: the imported rows stay, the favourites
    // come back at the end, unselected.
    dlg.ShowFavourites().SendMessage(BM_CLICK, 0, 0);
    afterOff = Titles(dlg);
    dlg.ShowFavourites().SendMessage(BM_CLICK, 0, 0);
    afterOn = Titles(dlg);
    for (int i = 0; i < dlg.List().GetCount(); ++i) dlg.List().SetSel(i, false);
    // In Win32, SetSel from code sends no LBN_SELCHANGE, so the test sends the notification
    // itself; the dialog would otherwise not learn that the selection changed.
    dlg.SendMessage(WM_COMMAND, MakeWParam(kExportList, LBN_SELCHANGE), static_cast<LPARAM>(dlg.List().Handle()));
    enabledWithout = dlg.GetDlgItemControl(IDOK)->IsEnabled();
    // The first imported point and the first favourite, into a CSV file.
    dlg.List().SetSel(0, true);
    // Row 2 is "a/b:c" by now, since switching the favourites off and on moved them behind k0 and
    // k1.
    dlg.List().SetSel(2, true);
    dlg.SendMessage(WM_COMMAND, MakeWParam(kExportList, LBN_SELCHANGE), static_cast<LPARAM>(dlg.List().Handle()));
    // Has to be in place before OK is clicked, because that click opens the file dialog.
    plat::dlg::SetFileDialogResponder([&](plat::dlg::FileDialogWindow& w) {
      w.ChooseType(1);
      w.SetFolder(sandbox_->Path("in"));
      w.TypeFileName("mine");
      w.PressOk();
    });
    dlg.GetDlgItemControl(IDOK)->SendMessage(BM_CLICK, 0, 0);
    // Runs what the click may have left queued while the dialog still exists.
    plat::Application::ProcessPendingEvents();
    return -2;
  });
  CExportSelectDlg dlg(host_, 0);
  // Ids are framed by commas on both sides. The import list names no existing row, so row 0 alone
  // starts selected.
  dlg.SetFavouriteSelection("," + std::to_string(first) + ",");
  dlg.SetImportSelection(",nothing,");
  dlg.DoModal();

  EXPECT_EQ(offered, (std::vector<std::string>{"a/b:c", "two", "k0", "k1"}));
  EXPECT_EQ(preselected, std::vector<int>{0});
  EXPECT_EQ(afterOff, (std::vector<std::string>{"k0", "k1"}));
  EXPECT_EQ(afterOn, (std::vector<std::string>{"k0", "k1", "a/b:c", "two"}));
  EXPECT_FALSE(enabledWithout);
  EXPECT_TRUE(host_.told.empty()) << host_.told[0];

  // The file reads back with the two points.
  const std::string path = sandbox_->Path("in/mine.csv");
  ASSERT_TRUE(plat::fs::IsFile(path));
  EXPECT_EQ(manager_->ImportFile(path.c_str()), 0);
  int reg = 0, read = 0, routes = 0, routesRead = 0;
  manager_->GetImportCount(&reg, &read, &routes, &routesRead);
  // One imported point and one favourite were chosen, so two points come back.
  EXPECT_EQ(read, 2);
}

// An empty filter leaves no type to write. OK then has to tell the user so, exactly once, and no
// file dialog responder is needed.
TEST_F(ExportSelectTest, WithoutAnEnabledFormatNothingIsWritten) {
  host_.filter.clear();
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = dynamic_cast<CExportSelectDlg&>(d);
    dlg.List().SetSel(0, true);
    dlg.SendMessage(WM_COMMAND, MakeWParam(kExportList, LBN_SELCHANGE), static_cast<LPARAM>(dlg.List().Handle()));
    dlg.GetDlgItemControl(IDOK)->SendMessage(BM_CLICK, 0, 0);
    return IDCANCEL;
  });
  CExportSelectDlg dlg(host_, 0);
  dlg.SetShowMode(CExportSelectDlg::kFavourites);
  dlg.DoModal();
  ASSERT_EQ(host_.told.size(), 1u);
  EXPECT_EQ(host_.told[0], "エクスポート可能なファイルの種別が指定されていません。"_sj);
}

// The two show switches stand on the skin's dialog background, as the
// dialog around them does, not on the desktop's button face.
TEST_F(ExportSelectTest, TheShowSwitchesStandOnTheSkinsDialogBackground) {
  // An unusual colour, so that a match can't come from a default background.
  skin_.dialogBG = RGB(40, 160, 90);
  skin_.textDefault = RGB(250, 250, 250);
  std::vector<COLORREF> backgrounds;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = dynamic_cast<CExportSelectDlg&>(d);
    for (plat::ctl::Button* box : {&dlg.ShowFavourites(), &dlg.ShowImported()}) {
      plat::WindowImage image;
      EXPECT_TRUE(plat::RenderWindow(box->Handle(), &image));
      // Samples near the bottom right corner, away from the label. The size check keeps the pixel
      // inside the image; a switch drawn too small adds no colour, and the comparison of two
      // entries then fails.
      if (image.width > 2 && image.height > 2) backgrounds.push_back(image.Pixel(image.width - 2, image.height - 2));
    }
    return IDCANCEL;
  });
  CExportSelectDlg dlg(host_, 0);
  dlg.DoModal();
  EXPECT_EQ(backgrounds, (std::vector<COLORREF>{RGB(40, 160, 90), RGB(40, 160, 90)}));
}

}  // namespace
}  // namespace favtest
