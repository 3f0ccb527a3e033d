// Where the keys go in the search palette of the running program, on a real
// display (a private Xvfb managed by openbox): after a tab is clicked, a mode
// is changed, an answer has come and the palette is shown again, the control
// that the page sends the focus to has the keyboard focus, and a key typed
// through the X server as a person types it lands there: a digit in an
// entry, Down in a tree or list moves its selection.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/search/address_search_page.h"
#include "app/search/facility_search_page.h"
#include "app/search/latlon_search_page.h"
#include "app/search/mapcode_search_page.h"
#include "app/search/near_facility_page.h"
#include "app/search/search_palette.h"
#include "app/search/station_search_page.h"
#include "app/search/tp_name_page.h"
#include "app/search/tp_near_page.h"
#include "app/search/tp_tel_page.h"
#include "app/search/zip_search_page.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_box.h"
#include "platform/controls/tree_view.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/app/frame/program_on_screen.h"
#include "tests/service/search_service.h"
#include "tests/support/display_environment.h"
#include "tests/support/screen_windows.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kSearchTool = 1, kSyncButton = 34;
constexpr unsigned kKeyLimitMs = 60000;

class OnDisplaySearchKeysTest : public ProgramTest {
 protected:
  // How a key shows where it landed.
  enum class Lands { Text, Tree, List, MainWindow };

  void SetUp() override {
    PN_REQUIRE_DISPLAY();
    ProgramTest::SetUp();
    search_ = std::make_unique<testservice::SearchService>(service_);
    search_->UseWorldGenres();
    ready_ = true;
  }
  void TearDown() override {
    if (!ready_) return;
    ProgramTest::TearDown();
    search_.reset();
  }

  // Online, with the search palette opened by its tool button; messages
  // are shown on the screen from now on and answered by keys.
  CSearchPalette& StartWithPalette() {
    CMainFrame& frame = Start(true);
    EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return IsActiveOnScreen(frame); }, kKeyLimitMs))
        << "the main window is not the active window";
    plat::dlg::SetModalDialogResponder(nullptr);
    frame.RunToolButton(kSearchTool, 5);
    plat::Application::ProcessPendingEvents();
    CSearchPalette* palette = links_.Search().Palette();
    EXPECT_NE(palette, nullptr);
    return *palette;
  }

  // The managed windows, bottom to top, and the active one.
  static std::string ScreenState() {
    std::string text;
    const std::uint32_t active = pntest::ActiveScreenWindow();
    for (const pntest::ScreenWindow& w : pntest::ScreenWindows())
      text += "[" + w.title + (w.id == active ? " (active)" : "") + "] ";
    return text + (active == 0 ? "none active" : "");
  }
  // The window that has the focus, with its kind and its top-level window.
  static std::string FocusName() {
    const HWND focus = plat::GetFocus();
    plat::Window* window = plat::Window::FromHandle(focus);
    if (window == nullptr) return "window " + std::to_string(focus);
    plat::Window* top = window;
    while (top->Parent() != 0 && plat::Window::FromHandle(top->Parent()) != nullptr)
      top = plat::Window::FromHandle(top->Parent());
    return "window " + std::to_string(focus) + " (" + typeid(*window).name() +
           (window->IsEnabled() ? "" : ", disabled") + (window->IsVisible() ? "" : ", hidden") + ") in a " + typeid(*top).name();
  }
  // A key (xdotool's name) typed at the window that has the focus.
  static void Type(const std::string& key) {
    ASSERT_TRUE(pntest::Xdotool(pntest::DisplayEnvironment::Name(), {"key", "--clearmodifiers", key}));
  }
  static bool Until(const std::function<bool()>& done) {
    return plat::Application::ProcessEventsUntil(done, kKeyLimitMs);
  }

  // A click on the tab of a page kind.
  static void ClickTab(CSearchPalette& palette, int kind) {
    const std::vector<int>& kinds = palette.TabKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      if (kinds[i] != kind) continue;
      RECT r{};
      ASSERT_TRUE(palette.Tabs().GetItemRect(static_cast<int>(i), &r));
      const LPARAM at = MakeLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      plat::SendMessage(palette.Tabs().Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
      plat::SendMessage(palette.Tabs().Handle(), WM_LBUTTONUP, 0, at);
      plat::Application::ProcessPendingEvents();
      ASSERT_EQ(palette.CurrentKind(), kind);
      return;
    }
    FAIL() << "no tab of kind " << kind;
  }
  static plat::ctl::Control& Item(plat::Window& page, int id) {
    plat::ctl::Control* control = plat::ctl::ControlFromHandle(plat::ctl::FindChildById(page, id));
    EXPECT_NE(control, nullptr) << id;
    return *control;
  }

  // The focused window is the control (or inside it), and a typed key
  // lands there.
  void ExpectKeysIn(plat::ctl::Control* control, Lands how) {
    CMainFrame& frame = *app_->MainFrame();
    CSearchPalette& palette = *links_.Search().Palette();
    if (how == Lands::MainWindow) {
      EXPECT_TRUE(Until([&] { return searchpage::HoldsFocus(frame) && !searchpage::HoldsFocus(palette); }))
          << "the focus is on " << FocusName();
      return;
    }
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(Until([&] { return searchpage::HoldsFocus(*control); }))
        << "the focus is on " << FocusName() << "; the screen shows " << ScreenState();
    if (how == Lands::Text) {
      const std::string before = control->GetWindowText();
      Type("7");
      EXPECT_TRUE(Until([&] { return control->GetWindowText() != before; })) << before;
      EXPECT_NE(control->GetWindowText().find('7'), std::string::npos) << control->GetWindowText();
    } else if (how == Lands::Tree) {
      auto& tree = dynamic_cast<plat::ctl::TreeView&>(*control);
      const HTREEITEM before = tree.GetSelectedItem();
      Type("Down");
      EXPECT_TRUE(Until([&] { return tree.GetSelectedItem() != 0 && tree.GetSelectedItem() != before; }));
    } else {
      auto& list = dynamic_cast<plat::ctl::ListBox&>(*control);
      const int before = list.GetCurSel();
      ASSERT_GE(list.GetCount(), 2);
      Type("Down");
      EXPECT_TRUE(Until([&] { return list.GetCurSel() == before + 1; }));
    }
  }

  // The program's message dialog answered by Enter as soon as the window
  // manager has made it active, from within its own loop.
  class MessageAnswer {
   public:
    MessageAnswer() {
      QObject::connect(&timer_, &QTimer::timeout, [this] {
        const HWND open = CMessageDlg::TopOpenDialog();
        if (answered_ || open == 0) return;
        plat::ctl::Control* dialog = plat::ctl::ControlFromHandle(open);
        if (dialog == nullptr || !IsActiveOnScreen(*dialog)) return;
        answered_ = true;
        Type("Return");
      });
      timer_.start(20);
    }
    bool answered() const { return answered_; }

   private:
    QTimer timer_;
    bool answered_ = false;
  };

  std::unique_ptr<testservice::SearchService> search_;
  bool ready_ = false;
};

// The table of pages and events: the action, then where the keys land.
TEST_F(OnDisplaySearchKeysTest, KeysLandWhereEachPageSendsTheFocus) {
  CSearchPalette& palette = StartWithPalette();
  CAddressSearchPage& address = *palette.AddressPage();
  CZipSearchPage& zip = *palette.ZipPage();
  CFacilitySearchPage& facility = *palette.FacilityPage();
  CNearPoiSearchPage& near = *palette.NearPage();
  CStationSearchPage& station = *palette.StationPage();
  CMapCodeSearchPage& mapcode = *palette.MapCodePage();
  CLatLonSearchPage& latlon = *palette.LatLonPage();
  ASSERT_NE(palette.TPNamePage(), nullptr);
  CDodeZezeSearchPage& tpName = *palette.TPNamePage();
  CDodeZezeNearSearchPage& tpNear = *palette.TPNearPage();
  CDodeZezeTelSearchPage& tpTel = *palette.TPTelPage();
  using L = Lands;

  struct Step {
    const char* name;
    std::function<void()> act;
    std::function<plat::ctl::Control*()> target;
    Lands how;
  };
  const std::vector<Step> steps = {
      // A tab click: the shown page's main input.
      {"tab: zip code", [&] { ClickTab(palette, kPageZip); }, [&] { return &Item(zip, zip_ids::kEntry); }, L::Text},
      {"tab: address (list mode)", [&] { ClickTab(palette, kPageAddress); },
       [&] { return &Item(address, kAddressListTreeId); }, L::Tree},
      {"tab: facility (genre mode)", [&] { ClickTab(palette, kPageFacility); },
       [&] { return &Item(facility, facility_ids::kGenreTree); }, L::Tree},
      {"tab: nearby", [&] { ClickTab(palette, kPageNearby); }, [&] { return &Item(near, near_ids::kGenreTree); },
       L::Tree},
      {"tab: station", [&] { ClickTab(palette, kPageStation); },
       [&] { return &Item(station, station_ids::kKeywordCombo); }, L::Text},
      {"tab: MapCode", [&] { ClickTab(palette, kPageMapCode); },
       [&] { return &Item(mapcode, mapcode_ids::kEntry); }, L::Text},
      {"tab: latitude/longitude", [&] { ClickTab(palette, kPageLatLon); }, [&] { return &Item(latlon, latlon_ids::kBoxes[0]); },
       L::Text},
      {"tab: phone directory by name", [&] { ClickTab(palette, kPageTPName); },
       [&] { return &Item(tpName, tpname_ids::kGenreTree); }, L::Tree},
      {"tab: phone directory nearby", [&] { ClickTab(palette, kPageTPNear); },
       [&] { return &Item(tpNear, tpnear_ids::kKindTree); }, L::Tree},
      {"tab: phone directory by number", [&] { ClickTab(palette, kPageTPTel); },
       [&] { return &Item(tpTel, tptel_ids::kNumber); }, L::Text},
      // A mode change: the entry of the new mode, or the tree.
      {"address: by name", [&] {
         ClickTab(palette, kPageAddress);
         ClickControl(address.ModeRadio(0));
       },
       [&] { return &Item(address, address_ids::kKeywordCombo); }, L::Text},
      // The palette closed and opened again by its tool button: the page
      // it shows takes the keys again.
      {"address by name: the palette shown again", [&] {
         for (int click = 0; click < 2; ++click) ClickFrameButton(*app_->MainFrame(), kSearchTool);
         plat::Application::ProcessPendingEvents();
       },
       [&] { return &Item(address, address_ids::kKeywordCombo); }, L::Text},
      {"MapCode: the palette shown again", [&] {
         ClickTab(palette, kPageMapCode);
         for (int click = 0; click < 2; ++click) ClickFrameButton(*app_->MainFrame(), kSearchTool);
         plat::Application::ProcessPendingEvents();
       },
       [&] { return &Item(mapcode, mapcode_ids::kEntry); }, L::Text},
      {"facility: by name", [&] {
         ClickTab(palette, kPageFacility);
         ClickControl(Item(facility, facility_ids::kSkinNameRadio));
       },
       [&] { return &Item(facility, facility_ids::kKeywordCombo); }, L::Text},
      {"facility: by genre", [&] { ClickControl(Item(facility, facility_ids::kSkinGenreRadio)); },
       [&] { return &Item(facility, facility_ids::kGenreTree); }, L::Tree},
      {"station: around, then by name", [&] {
         ClickTab(palette, kPageStation);
         ClickControl(Item(station, station_ids::kSkinAroundRadio));
         ClickControl(Item(station, station_ids::kSkinNameRadio));
       },
       [&] { return &Item(station, station_ids::kKeywordCombo); }, L::Text},
      // An answer: its list or tree, with the first line chosen.
      {"facility: genres answered", [&] {
         ClickTab(palette, kPageFacility);
         ClickControl(Item(facility, facility_ids::kSkinNameRadio));
         facility.SetKeyword("ﾒﾝ"_sj);
         facility.Sync();
         Type("Return");
         ASSERT_TRUE(Until([&] { return !facility.MatchedTree().Empty() && facility.IsBusy() == 0; }));
       },
       [&] { return &Item(facility, facility_ids::kMatchedTree); }, L::Tree},
      {"facility: facilities answered", [&] {
         Type("space");  // ticks the sub-genre chosen by Down
         ASSERT_TRUE(Until([&] { return !facility.Results().empty() && facility.IsBusy() == 0; }));
       },
       [&] { return &Item(facility, facility_ids::kList); }, L::List},
      {"station: answer by name", [&] {
         ClickTab(palette, kPageStation);
         station.SetKeyword("駅"_sj);
         station.Sync();
         Type("Return");
         ASSERT_TRUE(Until([&] { return station.GetView().lines.size() > 1 && station.IsBusy() == 0; }));
       },
       [&] { return &Item(station, station_ids::kList); }, L::List},
      {"station: answer around", [&] {
         ClickControl(Item(station, station_ids::kSkinAroundRadio));
         ClickControl(Item(station, station_ids::kSearchButton));
         ASSERT_TRUE(Until([&] { return !station.GetView().heading.empty() && station.IsBusy() == 0; }));
       },
       [&] { return &Item(station, station_ids::kTree); }, L::Tree},
      {"nearby: answer", [&] {
         ClickTab(palette, kPageNearby);
         auto& genres = dynamic_cast<plat::ctl::TreeView&>(Item(near, near_ids::kGenreTree));
         // The focused tree has an item chosen (the first, when it had
         // none); Up climbs to the first heading, whose first sub-genre
         // (several facilities) is then ticked.
         ASSERT_TRUE(Until([&] { return genres.GetSelectedItem() != 0; }));
         const HTREEITEM heading = genres.GetChildItem(TVI_ROOT);
         for (int left = genres.GetCount(); genres.GetSelectedItem() != heading && left > 0; --left) {
           const HTREEITEM at = genres.GetSelectedItem();
           Type("Up");
           ASSERT_TRUE(Until([&] { return genres.GetSelectedItem() != at; }));
         }
         ASSERT_EQ(genres.GetSelectedItem(), heading);
         genres.Expand(heading, TVE_EXPAND);
         Type("Down");
         ASSERT_TRUE(Until([&] { return genres.GetParentItem(genres.GetSelectedItem()) == heading; }));
         Type("space");
         ASSERT_TRUE(Until([&] { return near.Total() > 1 && near.IsBusy() == 0; }));
       },
       [&] { return &Item(near, near_ids::kResultTree); }, L::Tree},
      {"zip code: a single place answered", [&] {
         ClickTab(palette, kPageZip);
         for (const char* key : {"1", "0", "0", "0", "0", "0", "1"}) Type(key);
         ASSERT_TRUE(Until([&] { return zip.GetView().searchEnabled; }));
         Type("Return");
         ASSERT_TRUE(Until([&] { return !zip.GetView().lines.empty() && zip.IsBusy() == 0; }));
       },
       nullptr, L::MainWindow},
      // A refused MapCode gives the entry the keys once, after its message;
      // they then stay where the user puts them.
      {"MapCode: a code refused", [&] {
         ClickTab(palette, kPageMapCode);
         for (const char* key : {"1", "2", "minus", "3"}) Type(key);
         ASSERT_TRUE(Until([&] { return mapcode.GetView().showEnabled; }));
         MessageAnswer answer;
         Type("Return");
         ASSERT_TRUE(Until([&] { return answer.answered() && CMessageDlg::TopOpenDialog() == 0; }));
       },
       [&] { return &Item(mapcode, mapcode_ids::kEntry); }, L::Text},
      {"station: by name after a refused MapCode", [&] {
         ClickTab(palette, kPageStation);
         ClickControl(Item(station, station_ids::kSkinNameRadio));
       },
       [&] { return &Item(station, station_ids::kKeywordCombo); }, L::Text},
      {"phone directory: business name after a refused MapCode", [&] {
         ClickTab(palette, kPageTPName);
         ClickControl(Item(tpName, tpname_ids::kSkinBusinessRadio));
       },
       [&] { return &Item(tpName, tpname_ids::kBusinessCombo); }, L::Text},
      // A key typed while an entry's list of searched words is open closes
      // the list and lands in the entry.
      {"zip code: a key with the word list open", [&] {
         ClickTab(palette, kPageZip);
         auto& entry = dynamic_cast<plat::ctl::ComboBox&>(Item(zip, zip_ids::kEntry));
         ASSERT_GE(entry.GetCount(), 1);
         Type("Down");
         ASSERT_TRUE(Until([&] { return entry.GetDroppedState(); }));
       },
       [&] { return &Item(zip, zip_ids::kEntry); }, L::Text},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    ExpectKeysIn(step.target ? step.target() : nullptr, step.how);
  }
}

// A sync from the sync button, clicked on the screen while an entry of the
// search palette has the keys: its question (and a failure's message)
// answered by Enter as each comes on the screen, the key typed then lands
// in the entry again, whether the service failed the sync or it ran whole.
TEST_F(OnDisplaySearchKeysTest, ASyncLeavesTheKeysWhereTheyWere) {
  CSearchPalette& palette = StartWithPalette();
  CMainFrame& frame = *app_->MainFrame();
  const std::string failed = "お気に入りのデータの同期に失敗しました。"_sj;
  const struct {
    const char* name;
    bool fails;
    std::function<void()> focus;
    std::function<plat::ctl::Control*()> entry;
  } cases[] = {
      {"zip code, the sync failed", true, [&] { ClickTab(palette, kPageZip); },
       [&] { return &Item(*palette.ZipPage(), zip_ids::kEntry); }},
      {"address by name, the sync ran whole", false,
       [&] {
         ClickTab(palette, kPageAddress);
         ClickControl(palette.AddressPage()->ModeRadio(0));
       },
       [&] { return &Item(*palette.AddressPage(), address_ids::kKeywordCombo); }},
      {"zip code, the sync ran whole", false, [&] { ClickTab(palette, kPageZip); },
       [&] { return &Item(*palette.ZipPage(), zip_ids::kEntry); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.focus();
    {
      SCOPED_TRACE("before the sync");
      ExpectKeysIn(c.entry(), Lands::Text);
    }

    if (c.fails) service_.SetFault("/cgi-bin/synchrochk.cgi", testservice::Fault{.status = 500});
    service_.ClearRequests();
    const auto asked = [&] {
      for (const testservice::RecordedRequest& r : service_.Requests())
        if (r.path == "/cgi-bin/synchrochk.cgi") return true;
      return false;
    };
    MessageAnswers person;
    const std::vector<std::string>& answered = person.Answered();
    const POINT sync = frame.ClientToScreen(FrameButtonCentre(frame, kSyncButton));
    ASSERT_TRUE(pntest::Xdotool(pntest::DisplayEnvironment::Name(),
                                {"mousemove", std::to_string(sync.x), std::to_string(sync.y), "click", "1"}));
    EXPECT_TRUE(Until([&] {
      return asked() && !answered.empty() && (!c.fails || answered.back() == failed) &&
             CMessageDlg::TopOpenDialog() == 0 && !frame.IsSyncRunning();
    })) << testing::PrintToString(answered);
    person.Stop();
    if (c.fails) {
      service_.ClearFault("/cgi-bin/synchrochk.cgi");
    } else {
      EXPECT_EQ(std::count(answered.begin(), answered.end(), failed), 0) << testing::PrintToString(answered);
    }
    ExpectKeysIn(c.entry(), Lands::Text);
  }
}

}  // namespace
}  // namespace frametest
