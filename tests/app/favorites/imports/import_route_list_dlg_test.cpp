// The imported route list dialog: its rows and status, the route search of
// the chosen route, saving under a free name, and closing.
#include "app/favorites/imports/import_route_list_dlg.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/window_image.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace {

// Stands in for the dialog's host: it records searches, saved names, messages and clears for the
// checks, and online and room start out allowing both a search and a save.
class Host : public CImportRouteListHost {
 public:
  std::vector<std::string> told, savedNames;
  std::vector<std::vector<tagSROUTEPOINT>> searches;
  std::set<std::string> usedNames;
  bool online = true, room = true;
  int clears = 0, resultDeletes = 0;
  int ShowMessageBox(std::string_view text, unsigned) override {
    told.emplace_back(text);
    return IDOK;
  }
  bool IsOnline() override { return online; }
  void SearchRouteByPoints(const std::vector<tagSROUTEPOINT>& points) override { searches.push_back(points); }
  bool CanAddFavourite() override { return room; }
  int MaxFavourites() override { return 500; }
  void StoreCounts(int* f, int* r, int* p) override { *f = 3, *r = static_cast<int>(savedNames.size()), *p = 0; }
  bool IsRouteNameUsed(const std::string& name) override { return usedNames.count(name) != 0; }
  int SaveRoute(const std::string& name, const tagSROUTECOND&) override {
    savedNames.push_back(name);
    // A saved name counts as used from then on, so a second save of the same route would have to
    // find another name.
    usedNames.insert(name);
    return 1;
  }
  void DeleteRouteResults() override { ++resultDeletes; }
  void ClearImportedRoutes() override { ++clears; }
};

// Point i gets longitude 500000000 + i, so a check can tell which point ended up where. The count
// must be one MakeRouteCond accepts; 0, 1 and 13 are refused.
tagSROUTECOND Route(int points) {
  tagSREGROUTEDATA r{};
  r.pointCount = points;
  for (int i = 0; i < points; ++i) r.points[i] = {500000000 + i, 128000000 + i};
  tagSROUTECOND c{};
  EXPECT_TRUE(CImportRouteListDlg::MakeRouteCond(&r, &c));
  return c;
}

using ImportRouteListTest = uitest::UiTest;

TEST_F(ImportRouteListTest, SearchesSavesUnderAFreeNameAndClears) {
  Host host;
  // With "r1" and "r1(0)" both taken, saving "r1" has to arrive at "r1(1)".
  host.usedNames = {"r1", "r1(0)"};
  std::vector<std::string> rows, states;
  std::string status;
  bool saveEnabledAfter = true;
  // The responder must be set before DoModal, which runs it on the open dialog. It captures by
  // reference, so rows, states and status carry what it saw to the checks after DoModal.
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = dynamic_cast<CImportRouteListDlg&>(d);
    for (int i = 0; i < dlg.List().GetItemCount(); ++i) {
      rows.push_back(dlg.List().GetItemText(i, 0));
      states.push_back(dlg.List().GetItemText(i, 1));
    }
    status = dlg.Status().GetWindowText();
    EXPECT_TRUE(uitest::ShowsGridLines(dlg.List()));
    EXPECT_EQ(dlg.List().GetSelectionMark(), 0);
    EXPECT_FALSE(dlg.SaveButton().IsEnabled());  // "済"
    dlg.List().SetItemState(0, 0, LVIS_SELECTED);
    dlg.List().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The notification is sent by hand with lParam 0, so the dialog has no NMHDR to read and must
    // judge the buttons from the list's current selection.
    dlg.SendMessage(WM_NOTIFY, kRouteList, 0);
    EXPECT_TRUE(dlg.SaveButton().IsEnabled());
    dlg.SearchButton().SendMessage(BM_CLICK, 0, 0);
    dlg.SaveButton().SendMessage(BM_CLICK, 0, 0);
    // Row 1 is picked afresh so that the button state read next belongs to the route just saved.
    dlg.List().SetItemState(0, 0, LVIS_SELECTED);
    dlg.List().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    dlg.SendMessage(WM_NOTIFY, kRouteList, 0);
    saveEnabledAfter = dlg.SaveButton().IsEnabled();
    EXPECT_EQ(dlg.List().GetItemText(1, 1), "済"_sj);
    dlg.GetDlgItemControl(IDOK)->SendMessage(BM_CLICK, 0, 0);
    return -2;
  });
  CImportRouteListDlg dlg(host, 0);
  // A null route is refused with -1 and leaves no row behind, as the two rows checked later show.
  EXPECT_EQ(dlg.AddRoute(nullptr, nullptr, 0), -1);
  const tagSROUTECOND a = Route(2), b = Route(4);
  // The last argument is the save state: -1 shows as "済" and keeps saving disabled, 0 shows as
  // "可". Both adds return 0, so the result is no row index.
  ASSERT_EQ(dlg.AddRoute("saved", &a, -1), 0);
  ASSERT_EQ(dlg.AddRoute("r1", &b, 0), 0);
  dlg.DoModal();

  EXPECT_EQ(rows, (std::vector<std::string>{"saved", "r1"}));
  EXPECT_EQ(states, (std::vector<std::string>{"済"_sj, "可"_sj}));
  // Read before the save, when the counts were 3, 0 and 0: zero counts are left out, and the
  // favourites part keeps its two trailing spaces.
  EXPECT_EQ(status, "お気に入り 3 件  "_sj);
  // The single search is the button's: its four points are those of "r1", so opening with two
  // routes did not search the two-point first one.
  ASSERT_EQ(host.searches.size(), 1u);
  ASSERT_EQ(host.searches[0].size(), 4u);  // start, two via points, goal
  EXPECT_EQ(host.searches[0][3].lon, 500000003);
  EXPECT_EQ(host.savedNames, std::vector<std::string>{"r1(1)"});
  EXPECT_EQ(host.resultDeletes, 1);
  EXPECT_EQ(host.told, std::vector<std::string>{"ルート情報を 1 件登録しました。"_sj});
  EXPECT_FALSE(saveEnabledAfter);
  EXPECT_EQ(host.clears, 1);
}

// With just one route the search happens without a click on the search button. The refused save
// tells the limit from MaxFavourites, and cancelling clears the imported routes just as OK does.
TEST_F(ImportRouteListTest, OneRouteIsSearchedAtOnceAndAFullStoreSavesNothing) {
  Host host;
  host.room = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = dynamic_cast<CImportRouteListDlg&>(d);
    dlg.SaveButton().SendMessage(BM_CLICK, 0, 0);
    dlg.SendMessage(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);  // Escape
    return -2;
  });
  CImportRouteListDlg dlg(host, 0);
  const tagSROUTECOND a = Route(3);
  ASSERT_EQ(dlg.AddRoute("only", &a, 0), 0);
  dlg.DoModal();
  EXPECT_EQ(host.searches.size(), 1u);
  ASSERT_EQ(host.told.size(), 1u);
  EXPECT_NE(host.told[0].find("500件"_sj), std::string::npos);
  EXPECT_TRUE(host.savedNames.empty());
  EXPECT_EQ(host.clears, 1);
}

}  // namespace

// The status text starting with ﾙｰﾄ is whole: its first stroke stands in from
// the control's left edge, where the list's own texts start, not on the
// list's border line.
TEST_F(ImportRouteListTest, TheStatusTextStartsInsideItsLine) {
  struct RoutesOnly : Host {
    void StoreCounts(int* f, int* r, int* p) override { *f = 0, *r = 2, *p = 0; }
  } host;
  // Stays -1 if no ink is found, which also fails the final check.
  int inkFromListEdge = -1;
  std::string status;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    auto& dlg = dynamic_cast<CImportRouteListDlg&>(d);
    status = dlg.Status().GetWindowText();
    const RECT line = dlg.Status().WindowRect(), list = dlg.List().WindowRect();
    plat::WindowImage image;
    EXPECT_TRUE(plat::RenderWindow(dlg.Status().Handle(), &image));
    // The background colour is taken at the right end, halfway down, which the short status text
    // is expected not to reach.
    const COLORREF ground = image.Pixel(image.width - 1, image.height / 2);
    for (int x = 0; x < image.width && inkFromListEdge < 0; ++x)
      for (int y = 0; y < image.height; ++y)
        if (image.Pixel(x, y) != ground) {
          // x counts from the status control's own left edge, so the control's offset from the
          // list is added: edges at 12 and 10 with ink at x 1 give 3.
          inkFromListEdge = line.left + x - list.left;
          break;
        }
    return IDOK;
  });
  CImportRouteListDlg dlg(host, 0);
  const tagSROUTECOND a = Route(2);
  ASSERT_EQ(dlg.AddRoute("r", &a, -1), 0);
  dlg.DoModal();
  EXPECT_EQ(status, "ﾙｰﾄ 2 件  "_sj);
  EXPECT_GE(inkFromListEdge, 2);
}
