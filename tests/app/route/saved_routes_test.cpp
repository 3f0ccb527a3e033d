// The saved routes over the local contents store in a sandbox cache folder:
// save, list, rename, find and delete, the file and default names, and the
// file names from the store that are never opened or deleted.
#include <gtest/gtest.h>

#include "app/route/route_name_dlg.h"
#include "app/route/saved_route_list_dlg.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/draw/dc.h"
#include "app/route/saved_routes.h"
#include "app/service/mybox_records.h"
#include "platform/dialog/dialog.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/virtual_keys.h"
#include "platform/controls/system_metrics.h"
#include "platform/window/window_image.h"
#include "tests/app/favorites/favorites_fixture.h"

using namespace plat::literals;

namespace {

tagSROUTECOND CarRoute(int lon, int vias) {
  tagSROUTECOND c{};
  c.stx = lon;
  c.sty = 128000000;
  c.viaCount = vias;
  for (int i = 0; i < vias; ++i) c.via[i] = {lon + 100 * (i + 1), 128000100};
  c.edx = lon + 5000;
  c.edy = 128005000;
  c.chg = 1;
  c.str = 1;
  c.odt = 0xb702;
  c.ost = 0xe010;
  c.vt = 1;
  return c;
}

class SavedRoutesTest : public favtest::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    list_.SetStore(&store_);
    list_.SetCacheFolder(owner_.cacheFolder);
    result_ = sandbox_->Path("cache/RouteResult/RouteResult.dat");
    ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::DirName(result_)));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(result_, "route bytes"));
  }
  std::string InFolder(const std::string& name) const { return plat::fs::Join(list_.Folder(), name); }
  // A route favourite as the server may have changed it: any URL.
  std::int32_t AddFavourite(const std::string& title, const std::string& url) {
    tagSMYBOXADD add{};
    favtest::Set(add.gnrcd, "A1100");
    favtest::Set(add.subgnr, "99");
    add.lon = add.lat = 1;
    favtest::Set(add.mkid, "1100");
    favtest::Set(add.title, title);
    favtest::Set(add.url, url);
    favtest::Set(add.rtsearch, "stx=1&sty=2&edx=3&edy=4&chg=0&str=0&vt=1");
    EXPECT_EQ(store_.AddObject(add), 1);
    EXPECT_TRUE(list_.LoadList());
    return list_.Routes().back().dtno;
  }

  CSavedRouteList list_;
  std::string result_;
};

TEST_F(SavedRoutesTest, SaveListRenameAndDelete) {
  EXPECT_EQ(list_.MakeDefaultName(), std::string("ルート1"_sj));
  const tagSROUTECOND car = CarRoute(500000000, 1);
  tagSROUTECOND walk{};
  walk.stx = 500000001;
  walk.sty = 128000001;
  walk.edx = walk.edy = 9;
  walk.psc = 3;
  walk.otf = 0x60;
  ASSERT_TRUE(list_.SaveRoute("ルート1"_sj, &walk, 2, result_));
  ASSERT_TRUE(list_.SaveRoute("ルート2"_sj, &car, 1, result_));
  const tagSROUTECOND other = CarRoute(500000500, 0);
  ASSERT_TRUE(list_.SaveRoute("no file", &other, 1, sandbox_->Path("missing.dat")));
  EXPECT_FALSE(list_.SaveRoute(nullptr, &car, 1, result_));
  EXPECT_FALSE(list_.SaveRoute("x", nullptr, 1, result_));

  // Car routes first; each file is a copy of the result; conditions read
  // back by the car or pedestrian reader.
  const std::vector<tagSSAVEDROUTE>& routes = list_.Routes();
  ASSERT_EQ(routes.size(), 3u);
  EXPECT_EQ(routes[0].name, std::string("ルート2"_sj));
  EXPECT_EQ(routes[0].file, "Route001.dat");
  EXPECT_EQ(routes[0].cond.kind, 1);
  EXPECT_EQ(routes[0].cond.viaCount, 1);
  EXPECT_EQ(routes[0].cond.via[0].lon, car.via[0].lon);
  EXPECT_EQ(routes[0].cond.gcf, 0);
  EXPECT_EQ(routes[1].file, "");  // the result could not be copied
  EXPECT_EQ(routes[2].name, std::string("ルート1"_sj));
  EXPECT_EQ(routes[2].file, "Route000.dat");
  EXPECT_EQ(routes[2].cond.kind, 2);
  EXPECT_EQ(routes[2].cond.psc, 3);
  EXPECT_EQ(routes[2].cond.otf, 0x60);
  std::string copied;
  ASSERT_TRUE(plat::fs::ReadFile(list_.FilePath(routes[0]), copied));
  EXPECT_EQ(copied, "route bytes");
  EXPECT_TRUE(list_.IsNameUsed("ルート2"_sj));
  EXPECT_FALSE(list_.IsNameUsed("ルート"_sj));
  EXPECT_FALSE(list_.IsNameUsed(nullptr));
  EXPECT_EQ(list_.MakeDefaultName(), std::string("ルート3"_sj));
  EXPECT_EQ(SavedRouteDateText("2027-01-05-09-08-07"), "2027/01/05 09:08:07");

  // Found by number and conditions; a changed favourite is not found.
  EXPECT_EQ(list_.Find(routes[0]), &routes[0]);
  tagSSAVEDROUTE changed = routes[0];
  changed.cond.chg = 0;
  EXPECT_EQ(list_.Find(changed), nullptr);

  // Rename by address, then by number.
  tagSSAVEDROUTE renamed = routes[2];
  renamed.name = "walk";
  EXPECT_FALSE(list_.UpdateRoute(renamed, 0));  // a copy is not a list record
  ASSERT_TRUE(list_.UpdateRoute(renamed, 1));
  ASSERT_EQ(list_.Routes()[2].name, "walk");
  EXPECT_EQ(list_.Routes()[2].file, "Route000.dat");

  // Deleting the route on display says so; its file goes, the others stay.
  const std::string carFile = list_.FilePath(list_.Routes()[0]);
  const std::string walkFile = list_.FilePath(list_.Routes()[2]);
  bool shown = false;
  ASSERT_TRUE(list_.DeleteRoutes({&list_.Routes()[0]}, car, &shown));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(plat::fs::Exists(carFile));
  ASSERT_EQ(list_.Routes().size(), 2u);
  ASSERT_TRUE(list_.DeleteRoutes({&list_.Routes()[0]}, car, &shown));
  EXPECT_FALSE(shown);
  EXPECT_TRUE(plat::fs::Exists(walkFile));
  // The last route's file goes; a stray file of the folder stays.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(InFolder("Route007.dat"), "x"));
  ASSERT_TRUE(list_.DeleteRoutes({&list_.Routes()[0]}, car, &shown));
  EXPECT_TRUE(list_.Routes().empty());
  EXPECT_FALSE(plat::fs::Exists(walkFile));
  EXPECT_TRUE(plat::fs::Exists(InFolder("Route007.dat")));
}

TEST_F(SavedRoutesTest, FileAndDefaultNamesTakeTheFirstFreeNumber) {
  ASSERT_TRUE(plat::fs::MakeDirectories(list_.Folder()));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(InFolder("Route000.dat"), "a"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(InFolder("Route002.dat"), "b"));
  EXPECT_EQ(list_.MakeNewFileName(), "Route001.dat");
  AddFavourite("ルート2"_sj, "");
  EXPECT_EQ(list_.MakeDefaultName(), std::string("ルート1"_sj));

  // Deleting a route takes its file alone: a route file this list does not
  // name (another account's route) stays, with the other routes' files.
  AddFavourite("a", "Route002.dat");
  ASSERT_TRUE(plat::fs::WriteFileAtomic(InFolder("Route003.dat"), "d"));
  AddFavourite("b", "Route003.dat");
  bool shown = false;
  ASSERT_TRUE(list_.DeleteRoutes({&list_.Routes().back()}, tagSROUTECOND{}, &shown));
  ASSERT_EQ(list_.Routes().size(), 2u);
  EXPECT_FALSE(plat::fs::Exists(InFolder("Route003.dat")));
  EXPECT_TRUE(plat::fs::Exists(InFolder("Route000.dat")));
  EXPECT_TRUE(plat::fs::Exists(InFolder("Route002.dat")));
}

// The name is cut to the favourite's title width on a character boundary,
// when saving and when renaming.
TEST_F(SavedRoutesTest, LongNamesAreCutOnACharacterBoundary) {
  const std::string name = std::string(199, 'a') + "ルート"_sj;  // byte 200 is a lead byte
  const tagSROUTECOND car = CarRoute(500000000, 0);
  ASSERT_TRUE(list_.SaveRoute(name.c_str(), &car, 1, result_));
  EXPECT_EQ(list_.Routes()[0].name, std::string(199, 'a'));
  EXPECT_EQ(CutRouteName(name), std::string(199, 'a'));
  EXPECT_EQ(CutRouteName("ルート"_sj), std::string("ルート"_sj));
  tagSSAVEDROUTE renamed = list_.Routes()[0];
  renamed.name = std::string(198, 'b') + "ルート"_sj;
  ASSERT_TRUE(list_.UpdateRoute(renamed, 1));
  EXPECT_EQ(list_.Routes()[0].name, std::string(198, 'b') + "ル"_sj);
}

// A favourite's URL that is not a bare saved-file name is never opened or
// deleted: it counts as no file.
TEST_F(SavedRoutesTest, FileNamesOutsideTheFolderAreNeitherOpenedNorDeleted) {
  ASSERT_TRUE(plat::fs::MakeDirectories(list_.Folder()));
  const std::string victim = sandbox_->Path("cache/Route001.dat");
  ASSERT_TRUE(plat::fs::WriteFileAtomic(victim, "keep"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(InFolder("Route001.dat"), "in folder"));
  for (const char* url : {"../Route001.dat", "../../cache/Route001.dat", "..\\Route001.dat", "/etc/passwd",
                          "sub/Route001.dat", "Route001.dat/..", "Route..dat", "Route01.dat", "Route001.dat.x"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(IsSavedRouteFileName(url));
    AddFavourite("r", url);
    const tagSSAVEDROUTE route = list_.Routes().back();
    EXPECT_EQ(list_.FilePath(route), "");
    bool shown = false;
    ASSERT_TRUE(list_.DeleteRoutes({&list_.Routes().back()}, tagSROUTECOND{}, &shown));
    EXPECT_TRUE(plat::fs::Exists(victim));
    EXPECT_TRUE(plat::fs::Exists(InFolder("Route001.dat")));
  }
  EXPECT_TRUE(IsSavedRouteFileName("Route1000.dat"));
  AddFavourite("r", "Route001.dat");
  EXPECT_EQ(list_.FilePath(list_.Routes().back()), InFolder("Route001.dat"));
}

// The name dialog's OK and the export file name proposed from a name.
TEST_F(SavedRoutesTest, NameDialogRulesAndExportFileName) {
  const tagSROUTECOND car = CarRoute(500000000, 0);
  ASSERT_TRUE(list_.SaveRoute("used", &car, 1, result_));
  const struct {
    const char* text;
    bool rename;
    RouteNameVerdict verdict;
    std::string accepted;
  } cases[] = {
      {"  <new> ", false, RouteNameVerdict::Accepted, "new"},
      {"< > <>\t", false, RouteNameVerdict::Empty, ""},
      {"used", false, RouteNameVerdict::Used, ""},
      {" old ", true, RouteNameVerdict::Unchanged, ""},
      {"used", true, RouteNameVerdict::Used, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string accepted;
    EXPECT_EQ(CheckRouteName(c.text, c.rename, "old", list_, &accepted), c.verdict);
    EXPECT_EQ(accepted, c.accepted);
  }
  // The edit's text is cut to the title width as well.
  std::string accepted;
  ASSERT_EQ(CheckRouteName(std::string(250, 'x'), false, "", list_, &accepted), RouteNameVerdict::Accepted);
  EXPECT_EQ(accepted.size(), kRouteNameBytes);

  EXPECT_EQ(RouteExportFileName("A/B"), std::string("A／B"_sj));
  EXPECT_EQ(RouteExportFileName("a.b:c<d>e|f*g?h\"i\\j"), std::string("a．b：c＜d＞e｜f＊g？h”i￥j"_sj));
  // The second byte of a double-byte character is no backslash.
  EXPECT_EQ(RouteExportFileName("表"_sj), std::string("表"_sj));
}

// The name dialog: the edit holds the title width at most; empty and used
// names are refused with their messages, and the dialog stays.
TEST_F(SavedRoutesTest, NameDialogRefusesEmptyAndUsedNames) {
  const tagSROUTECOND car = CarRoute(500000000, 0);
  ASSERT_TRUE(list_.SaveRoute("used", &car, 1, result_));
  std::vector<std::string> shown, messages;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = static_cast<CRouteNameDlg&>(d);
    shown.push_back(dlg.Edit().GetWindowText());
    EXPECT_EQ(dlg.Edit().GetLimitText(), kRouteNameBytes);
    for (const char* text : {" <> ", "used", "  new  "}) {
      dlg.Edit().SetWindowText(text);
      dlg.SendMessage(WM_COMMAND, IDOK, 0);
    }
    return IDCANCEL;
  });
  CRouteNameDlg dlg(0, list_, [&](std::string_view text) { messages.emplace_back(text); });
  dlg.name = "ルート2"_sj;
  const int result = dlg.DoModal();
  plat::dlg::SetModalDialogResponder({});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.name, "new");
  EXPECT_EQ(shown, std::vector<std::string>{"ルート2"_sj});
  EXPECT_EQ(messages, (std::vector<std::string>{"ルート名称を入力してください。"_sj,
                                                "このルート名称はすでに登録されています。\n違う名称を入力してください。"_sj}));
}

class ListHost : public CSavedRouteListHost {
 public:
  std::vector<std::string> messages;
  int answer = IDOK;
  bool shown = false, exportEnabled = true, cleared = false;
  tagSROUTECOND shownCond{};
  std::vector<std::string> exported;
  int ShowMessageBox(std::string_view text, unsigned) override {
    messages.emplace_back(text);
    return answer;
  }
  bool RouteShown() override { return shown; }
  tagSROUTECOND ShownConditions() override { return shownCond; }
  bool SaveCurrentRoute(HWND) override { return false; }
  void ClearShownRoute() override { cleared = true; }
  bool ExportEnabled() override { return exportEnabled; }
  void ExportRoutes(HWND, const std::vector<const tagSSAVEDROUTE*>& routes) override {
    for (const tagSSAVEDROUTE* r : routes) exported.push_back(r->name);
  }
};

// The list dialog through its controls: nothing to list closes it at once;
// buttons follow the selected route (no export for a pedestrian route);
// rename through the name dialog, export and delete of the selected route
// (the one on display clears the map); "ルート表示" hands back a copy.
TEST_F(SavedRoutesTest, ListDialogShowsRenamesExportsAndDeletes) {
  ListHost host;
  {
    CSavedRouteListDlg dlg(0, list_, host);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(host.messages, std::vector<std::string>{"保存ルートはありません。"_sj});
  }
  const tagSROUTECOND car = CarRoute(500000000, 1), other = CarRoute(500000700, 0);
  tagSROUTECOND walk{};
  walk.stx = walk.sty = walk.edx = walk.edy = 7;
  ASSERT_TRUE(list_.SaveRoute("car", &car, 1, result_));
  ASSERT_TRUE(list_.SaveRoute("walk", &walk, 2, result_));
  ASSERT_TRUE(list_.SaveRoute("other", &other, 1, result_));
  host.messages.clear();
  host.shown = true;
  host.shownCond = car;

  CSavedRouteListDlg dlg(0, list_, host);
  std::string rows;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (d.TemplateId() == kRouteNameTemplate) {
      auto& name = static_cast<CRouteNameDlg&>(d);
      EXPECT_EQ(name.Edit().GetWindowText(), "car");
      name.Edit().SetWindowText("renamed");
      name.SendMessage(WM_COMMAND, IDOK, 0);
      return IDCANCEL;
    }
    const auto states = [&] {
      std::string s;
      for (const int id : {IDOK, kSavedRouteRename, kSavedRouteExport, kSavedRouteDelete})
        s += dlg.Button(id).IsEnabled() ? '1' : '0';
      return s;
    };
    const auto select = [&](const std::string& name) {
      for (int i = 0; i < dlg.List().GetItemCount() && dlg.List().GetItemText(dlg.List().GetSelectionMark(), 0) != name; ++i)
        dlg.List().SendMessage(WM_KEYDOWN, VK_DOWN, 0);
      EXPECT_EQ(dlg.List().GetItemText(dlg.List().GetSelectionMark(), 0), name);
    };
    for (int i = 0; i < dlg.List().GetItemCount(); ++i) rows += dlg.List().GetItemText(i, 0) + ";";
    dlg.ShowWindow(true);  // on the screen, where the keys go
    EXPECT_EQ(states(), "0000");
    select("car");
    EXPECT_EQ(states(), "1111");
    select("walk");
    EXPECT_EQ(states(), "1101");
    dlg.List().SendMessage(WM_KEYDOWN, VK_HOME, 0);
    select("car");
    // After the rename and after the export the list keeps the route chosen,
    // and the keys.
    const auto chosenRow = [&] {
      const int row = dlg.List().GetNextItem(-1, LVNI_SELECTED);
      return row < 0 ? std::string() : dlg.List().GetItemText(row, 0);
    };
    dlg.Button(kSavedRouteRename).SendMessage(BM_CLICK, 0, 0);
    EXPECT_EQ(chosenRow(), "renamed");
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return plat::GetFocus() == dlg.List().Handle(); }, 60000));
    EXPECT_EQ(states(), "1111");
    select("renamed");
    dlg.Button(kSavedRouteExport).SendMessage(BM_CLICK, 0, 0);
    EXPECT_EQ(chosenRow(), "renamed");
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return plat::GetFocus() == dlg.List().Handle(); }, 60000));
    // The date column shows its dates whole.
    const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
    if (dlg.List().GetFont()) dc->SelectFont(dlg.List().GetFont());
    EXPECT_GT(dlg.List().GetColumnWidth(1), dc->GetTextExtent(dlg.List().GetItemText(0, 1)).cx + 4);
    EXPECT_LE(dlg.List().GetColumnWidth(0) + dlg.List().GetColumnWidth(1), RectWidth(dlg.List().GetClientRect()));
    dlg.Button(kSavedRouteDelete).SendMessage(BM_CLICK, 0, 0);
    EXPECT_EQ(dlg.List().GetItemCount(), 2);
    dlg.List().SendMessage(WM_KEYDOWN, VK_HOME, 0);
    select("walk");
    host.shown = false;
    dlg.Button(IDOK).SendMessage(BM_CLICK, 0, 0);
    return IDCANCEL;
  });
  const int result = dlg.DoModal();
  plat::dlg::SetModalDialogResponder({});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(rows, "car;other;walk;");
  EXPECT_EQ(dlg.chosen.name, "walk");
  EXPECT_EQ(dlg.chosen.cond.kind, 2);
  EXPECT_EQ(host.exported, std::vector<std::string>{"renamed"});
  EXPECT_EQ(host.messages, std::vector<std::string>{"renamed を削除してもよろしいですか？"_sj});
  EXPECT_TRUE(host.cleared);  // the deleted route was the one on display
  ASSERT_EQ(list_.Count(), 2);
  EXPECT_FALSE(list_.IsNameUsed("renamed"));
  EXPECT_FALSE(plat::fs::IsFile(InFolder("Route000.dat")));
  EXPECT_TRUE(plat::fs::IsFile(InFolder("Route001.dat")));
}

// Several routes at once: a press on a column title flips its order;
// with Ctrl several rows are chosen, which turns off show and rename, and a
// pedestrian route among them turns off the export; export and delete take
// every chosen route, and the rows stay sorted afterwards.
TEST_F(SavedRoutesTest, ListDialogSortsAndWorksOnSeveralRoutes) {
  ListHost host;
  const tagSROUTECOND car = CarRoute(500000000, 0);
  tagSROUTECOND walk{};
  walk.stx = walk.sty = walk.edx = walk.edy = 7;
  for (const char* name : {"b", "a", "c"}) ASSERT_TRUE(list_.SaveRoute(name, &car, 1, result_));
  ASSERT_TRUE(list_.SaveRoute("d-walk", &walk, 2, result_));

  CSavedRouteListDlg dlg(0, list_, host);
  std::vector<std::string> orders, states;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog&) {
    plat::ctl::ListView& rows = dlg.List();
    const auto order = [&] {
      std::string s;
      for (int i = 0; i < rows.GetItemCount(); ++i) s += rows.GetItemText(i, 0) + ";";
      return s;
    };
    const auto state = [&] {
      std::string s;
      for (const int id : {IDOK, kSavedRouteRename, kSavedRouteExport, kSavedRouteDelete})
        s += dlg.Button(id).IsEnabled() ? '1' : '0';
      return s;
    };
    const auto press = [&](const std::string& name, UINT keys) {
      for (int i = 0; i < rows.GetItemCount(); ++i) {
        RECT rc{};
        if (rows.GetItemText(i, 0) != name || !rows.GetItemRect(i, &rc)) continue;
        rows.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MakeLParam(5, rc.top + 1));
      }
    };
    const auto title = [&](int column) {
      rows.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(column == 0 ? 5 : rows.GetColumnWidth(0) + 5, 2));
    };
    orders.push_back(order());  // by date, newest first; equal dates as listed
    title(0);
    orders.push_back(order());
    title(0);
    orders.push_back(order());
    title(1);
    EXPECT_TRUE(dlg.Ascending(1));
    press("a", 0);
    states.push_back(state());
    press("c", MK_CONTROL);
    states.push_back(state());
    press("d-walk", MK_CONTROL);
    states.push_back(state());
    press("d-walk", MK_CONTROL);
    dlg.Button(kSavedRouteExport).SendMessage(BM_CLICK, 0, 0);
    dlg.Button(IDOK).SendMessage(BM_CLICK, 0, 0);  // two chosen: stays
    states.push_back(state());
    dlg.Button(kSavedRouteDelete).SendMessage(BM_CLICK, 0, 0);
    orders.push_back(order());
    states.push_back(state());
    // A double click on one chosen route shows it.
    press("b", 0);
    rows.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(5, rows.GetHeaderHeight() + 1));
    return IDCANCEL;
  });
  const int result = dlg.DoModal();
  plat::dlg::SetModalDialogResponder({});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.chosen.name, "b");
  EXPECT_EQ(orders, (std::vector<std::string>{"b;a;c;d-walk;", "a;b;c;d-walk;", "d-walk;c;b;a;", "b;d-walk;"}));
  EXPECT_EQ(states, (std::vector<std::string>{"1111", "0011", "0001", "0011", "0000"}));
  EXPECT_EQ(host.exported, (std::vector<std::string>{"c", "a"}));  // in the list's order
  EXPECT_EQ(host.messages, std::vector<std::string>{"2個のルートを削除してもよろしいですか？"_sj});
  EXPECT_EQ(list_.Count(), 2);
  EXPECT_FALSE(list_.IsNameUsed("a"));
  EXPECT_FALSE(list_.IsNameUsed("c"));
}

// The list rules its rows and columns: a line of the grid's colour runs
// under an empty row place and down the first column's right edge, where
// the list's own background shows between the lines; rows are chosen whole.
TEST_F(SavedRoutesTest, ListDialogRulesItsRowsAndColumns) {
  ListHost host;
  const tagSROUTECOND car = CarRoute(500000000, 0);
  ASSERT_TRUE(list_.SaveRoute("car", &car, 1, result_));
  CSavedRouteListDlg dlg(0, list_, host);
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog&) {
    plat::ctl::ListView& rows = dlg.List();
    EXPECT_NE(rows.GetExtendedStyle() & LVS_EX_FULLROWSELECT, 0u);
    const int header = rows.GetHeaderHeight(), h = rows.GetRowHeight();
    const int below = header + 3 * h - 1;  // under the third row place: past the one route
    const int edge = rows.GetColumnWidth(0) - 1;
    EXPECT_LT(below, RectHeight(rows.GetClientRect()));
    plat::WindowImage image;
    EXPECT_TRUE(plat::RenderWindow(rows.Handle(), &image));
    const COLORREF line = plat::ctl::GetSysColor(COLOR_BTNFACE);
    const COLORREF background = image.Pixel(edge / 2, below - h / 2);
    EXPECT_NE(background, line);
    EXPECT_EQ(image.Pixel(edge / 2, below), line) << "under an empty row place";
    EXPECT_EQ(image.Pixel(edge, below - h / 2), line) << "the first column's edge";
    return IDCANCEL;
  });
  dlg.DoModal();
  plat::dlg::SetModalDialogResponder({});
}

}  // namespace
