// The palette column's switching between the palettes its modules hand
// over: which window is shown, hidden and placed, and what else a switch
// asks for.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/cmd_window.h"
#include "tests/support/links/recording_frame_links.h"

namespace {

// Host calls and link calls go into the one list in links.calls, so a test can check the order of
// steps across both interfaces, such as "end-edit" coming before "icon-dialog-off".
class ColumnHost : public CCmdWindowHost {
 public:
  linkstest::RecordingFrameLinks links;
  CFrameLinks& ColumnLinks() override { return links; }
  void EndFavoriteEdit() override { links.calls.push_back("end-edit"); }
  POINT MapCentre() override { return POINT{503000000, 128000000}; }
  // With printLayer at -1 the print case expects the column to fall back to layer, which is why
  // its rows end in "layer 2".
  int printLayer = -1, layer = 2;
  void EnableToolButton(int id, int enable) override {
    links.calls.push_back("button " + std::to_string(id) + "=" + std::to_string(enable));
  }
  int LayerIndex(bool print) override { return print ? printLayer : layer; }
  void SetMapLayer(int index) override { links.calls.push_back("layer " + std::to_string(index)); }
};

class CmdWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 400, 600}, WS_VISIBLE));
    host_.links.treeEmpty = true;
    column_.SetHost(&host_);
    ASSERT_TRUE(column_.Create(parent_.Handle(), RECT{0, 0, 300, 500}, WS_CHILD | WS_VISIBLE));
    // The palettes start hidden and small (code 4 is 10 by 14), so a visible palette filling 300
    // by 500 can only be the work of a switch.
    for (int code : {1, 3, 4, 9, 31, 53}) {
      auto palette = std::make_unique<plat::Window>();
      ASSERT_TRUE(palette->Create(column_.Handle(), RECT{0, 0, 10, 10 + code}, WS_CHILD));
      // The links hold plain pointers; palettes_ owns the windows and must keep them alive while
      // the column may use them.
      host_.links.palettes[code] = palette.get();
      palettes_[code] = std::move(palette);
    }
    // Codes 53 and 54 share one window, so going from one to the other changes the code but not
    // the window.
    host_.links.palettes[54] = palettes_[53].get();
  }
  void TearDown() override { parent_.Destroy(); }

  // Only codes created in SetUp may be asked for: operator[] would add a null entry for another
  // one, 54 included, and the call would go through it.
  bool Shown(int code) { return palettes_[code]->IsVisible(); }
  // Takes the column's client origin off the screen rectangle, giving the coordinates Move takes.
  // With the origin at (100, 50), a palette whose screen left is 100 gets left 0.
  RECT Place(int code) {
    const RECT w = palettes_[code]->GetWindowRect();
    const POINT origin = column_.ClientToScreen(POINT{0, 0});
    return RECT{w.left - origin.x, w.top - origin.y, w.right - origin.x, w.bottom - origin.y};
  }
  // Clears the list first, so the result holds the calls of this one switch and nothing from
  // earlier steps.
  std::vector<std::string> Show(int code) {
    host_.links.calls.clear();
    EXPECT_EQ(column_.ShowPalette(code), 1);
    return host_.links.calls;
  }

  plat::Window parent_;
  CCmdWindow column_;
  ColumnHost host_;
  std::map<int, std::unique_ptr<plat::Window>> palettes_;
};

using Calls = std::vector<std::string>;
using Box = std::vector<long>;
Box B(const RECT& r) { return {static_cast<long>(r.left), static_cast<long>(r.top), static_cast<long>(r.right), static_cast<long>(r.bottom)}; }

// The rows run on one column, and each starts from the palette the row before left. Code 4 is in
// twice for that reason: the first time nothing is blanked, the second time it follows 53.
TEST_F(CmdWindowTest, EachCodeShowsItsPaletteOverTheColumn) {
  const struct {
    int code;
    Calls calls;
  } cases[] = {
      {4, {"icon-dialog-off"}},
      {3, {"icon-dialog-off"}},
      {9, {"end-edit", "icon-dialog-off"}},
      {31, {"end-edit"}},  // the icon dialog stays with the register dialog
      {53, {"end-edit", "icon-dialog-off"}},
      {4, {"icon-dialog-off", "blank"}},  // leaving the browser palette blanks it
  };
  int previous = -1;
  for (const auto& c : cases) {
    EXPECT_EQ(Show(c.code), c.calls) << c.code;
    EXPECT_TRUE(Shown(c.code)) << c.code;
    if (previous != -1) EXPECT_FALSE(Shown(previous)) << c.code;
    EXPECT_EQ(B(Place(c.code)), (Box{0, 0, 300, 500})) << c.code;
    EXPECT_EQ(column_.GetCurrentCode(), c.code);
    EXPECT_EQ(column_.GetCurrentWindow(), palettes_[c.code].get());
    previous = c.code;
  }
}

// The windows are changed behind the column's back between the two calls. Asking for the current
// code again shows palette 9, but neither hides 4 nor puts 9 back over the column, and "end-edit"
// is not repeated.
TEST_F(CmdWindowTest, SameCodeReshowsWithoutMovingAnything) {
  Show(9);
  palettes_[9]->Show(false);
  palettes_[9]->Move(RECT{5, 5, 50, 50});
  palettes_[4]->Show(true);
  EXPECT_EQ(Show(9), (Calls{"icon-dialog-off"}));
  EXPECT_TRUE(Shown(9));
  EXPECT_TRUE(Shown(4));
  EXPECT_EQ(B(Place(9)), (Box{5, 5, 50, 50}));
}

TEST_F(CmdWindowTest, CodeWithoutPaletteEmptiesTheColumn) {
  Show(4);
  // Neither code has a window in the links. The code is still taken as current, while the current
  // window becomes null.
  for (int code : {2, 8}) {
    EXPECT_EQ(Show(code), (Calls{"icon-dialog-off"}));
    EXPECT_FALSE(Shown(4));
    EXPECT_EQ(column_.GetCurrentCode(), code);
    EXPECT_EQ(column_.GetCurrentWindow(), nullptr);
  }
  // Entering the browser palette does not blank it; 53 to 54 leaves it.
  EXPECT_EQ(Show(53), (Calls{"end-edit", "icon-dialog-off"}));
  EXPECT_EQ(Show(54), (Calls{"end-edit", "icon-dialog-off", "blank"}));
}

TEST_F(CmdWindowTest, SearchPagesFillOnFirstShowingOnly) {
  EXPECT_EQ(Show(1), (Calls{"latlon 503000000,128000000", "genres", "icon-dialog-off"}));
  // Another palette goes in between so that the second Show(1) is a real switch and not a repeat
  // of the current code.
  Show(4);
  EXPECT_EQ(Show(1), (Calls{"icon-dialog-off"}));
}

// The column is 0 high here, so the expected 420 can only come from palette 1, although it is
// palette 4 that is shown.
TEST_F(CmdWindowTest, ColumnWithoutHeightTakesTheSearchPalettesHeight) {
  column_.Move(RECT{0, 0, 300, 0});
  palettes_[1]->Move(RECT{0, 0, 300, 420});
  Show(4);
  EXPECT_EQ(B(Place(4)), (Box{0, 0, 300, 420}));
}

// The settings travel from row to row: the title typed after row one is read back when row three
// closes the panel, and row four writes it into the panel again as "write Title". Row two finds
// the panel open and so writes nothing.
TEST_F(CmdWindowTest, PrintPanelSwitchesTheMapLayerAndKeepsItsSettings) {
  const struct {
    int printLayer;
    bool show;
    Calls calls;
  } cases[] = {
      // No print colour scheme stored: the map stays on the screen's.
      {-1, true, {"write ", "palette-3-on", "button 52=0", "layer 2"}},
      // Shown again (over another palette): the panel's own settings are
      // kept, the map colour taken afresh.
      {-1, true, {"palette-3-on", "button 52=0", "layer 2"}},
      {-1, false, {"read", "palette-3-off", "button 52=1", "layer 2"}},
      {5, true, {"write Title", "palette-3-on", "button 52=0", "layer 5"}},
      {5, false, {"read", "palette-3-off", "button 52=1", "layer 2"}},
  };
  // Shrunk to one pixel so that the full box checked below proves the opening placed it.
  palettes_[3]->Move(RECT{0, 0, 1, 1});
  for (const auto& c : cases) {
    host_.printLayer = c.printLayer;
    host_.links.calls.clear();
    column_.ShowPrintPanel(c.show);
    EXPECT_EQ(host_.links.calls, c.calls) << c.printLayer << c.show;
    // True for the first row only, since the block fills in the title that it tests for.
    if (c.show && host_.links.printOpen && host_.links.panel.title.empty()) {
      // The first opening: defaults in, the panel over the column; the user
      // types a title and picks a font.
      const PrintSettings& in = host_.links.panel;
      EXPECT_EQ(in.margins[0], -1.0);
      EXPECT_EQ(in.titleFont.height, -13);
      EXPECT_EQ(in.commentFont.face, PrintSettings::DefaultFont().face);
      EXPECT_EQ(B(Place(3)), (Box{0, 0, 300, 500}));
      host_.links.panel.title = "Title";
      host_.links.panel.titleFont.height = -20;
      host_.links.panel.margins[2] = 12.5;
    }
  }
  EXPECT_EQ(column_.KeptPrintSettings().title, "Title");
  EXPECT_EQ(column_.KeptPrintSettings().titleFont.height, -20);
  EXPECT_EQ(column_.KeptPrintSettings().margins[2], 12.5);
}

// Closing clears the current window but leaves the current code, so a set code does not mean that
// there is a window to use.
TEST_F(CmdWindowTest, ClosedPanelOrDialogIsNoLongerTheColumnsWindow) {
  for (const int code : {3, 31}) {
    Show(code);
    ASSERT_EQ(column_.GetCurrentWindow(), palettes_[code].get());
    if (code == 3) column_.ShowPrintPanel(false);
    else column_.ShowRegistDialog(false);
    EXPECT_EQ(column_.GetCurrentWindow(), nullptr) << code;
    EXPECT_EQ(column_.GetCurrentCode(), code);
  }
}

TEST_F(CmdWindowTest, RegistDialogIsMadeOnlyWhenItHasNoWindow) {
  host_.links.calls.clear();
  column_.ShowRegistDialog(true);  // it has one already
  EXPECT_EQ(host_.links.calls, Calls{});
  // Only the links forget the dialog; the window object itself stays in palettes_.
  host_.links.palettes.erase(31);
  column_.ShowRegistDialog(true);
  column_.ShowRegistDialog(false);
  EXPECT_EQ(host_.links.calls, (Calls{"create-regist", "destroy-regist"}));
}

}  // namespace
