// The palette column's switching between the palettes its modules hand
// over: which window is shown, hidden and placed, and what else a switch
// asks for.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/cmd_window.h"
#include "app/frame/frame_links.h"

namespace {

class RecordingLinks : public CFrameLinks {
 public:
  std::map<int, plat::Window*> palettes;
  std::vector<std::string> calls;
  bool treeEmpty = true;
  plat::Window* PaletteWindow(int code) override {
    const auto it = palettes.find(code);
    return it != palettes.end() ? it->second : nullptr;
  }
  bool IsSearchGenreTreeEmpty() override { return treeEmpty; }
  void SetLatLonPage(int lon, int lat) override {
    calls.push_back("latlon " + std::to_string(lon) + "," + std::to_string(lat));
  }
  void LoadSearchGenres() override {
    calls.push_back("genres");
    treeEmpty = false;
  }
  void ShowIconDialog(bool show) override { calls.push_back(show ? "icon on" : "icon off"); }
  void BlankBrowserPalette() override { calls.push_back("blank"); }
};

class ColumnHost : public CCmdWindowHost {
 public:
  RecordingLinks links;
  CFrameLinks& ColumnLinks() override { return links; }
  void EndFavoriteEdit() override { links.calls.push_back("end-edit"); }
  POINT MapCentre() override { return POINT{503000000, 128000000}; }
};

class CmdWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 400, 600}, WS_VISIBLE));
    column_.SetHost(&host_);
    ASSERT_TRUE(column_.Create(parent_.Handle(), RECT{0, 0, 300, 500}, WS_CHILD | WS_VISIBLE));
    for (int code : {1, 3, 4, 9, 31, 53}) {
      auto palette = std::make_unique<plat::Window>();
      ASSERT_TRUE(palette->Create(column_.Handle(), RECT{0, 0, 10, 10 + code}, WS_CHILD));
      host_.links.palettes[code] = palette.get();
      palettes_[code] = std::move(palette);
    }
    host_.links.palettes[54] = palettes_[53].get();
  }
  void TearDown() override { parent_.Destroy(); }

  bool Shown(int code) { return palettes_[code]->IsVisible(); }
  RECT Place(int code) {
    const RECT w = palettes_[code]->GetWindowRect();
    const POINT origin = column_.ClientToScreen(POINT{0, 0});
    return RECT{w.left - origin.x, w.top - origin.y, w.right - origin.x, w.bottom - origin.y};
  }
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

TEST_F(CmdWindowTest, EachCodeShowsItsPaletteOverTheColumn) {
  const struct {
    int code;
    Calls calls;
  } cases[] = {
      {4, {"icon off"}},
      {3, {"icon off"}},
      {9, {"end-edit", "icon off"}},
      {31, {"end-edit"}},  // the icon dialog stays with the register dialog
      {53, {"end-edit", "icon off"}},
      {4, {"icon off", "blank"}},  // leaving the browser palette blanks it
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

TEST_F(CmdWindowTest, SameCodeReshowsWithoutMovingAnything) {
  Show(9);
  palettes_[9]->Show(false);
  palettes_[9]->Move(RECT{5, 5, 50, 50});
  palettes_[4]->Show(true);
  EXPECT_EQ(Show(9), (Calls{"icon off"}));
  EXPECT_TRUE(Shown(9));
  EXPECT_TRUE(Shown(4));
  EXPECT_EQ(B(Place(9)), (Box{5, 5, 50, 50}));
}

TEST_F(CmdWindowTest, CodeWithoutPaletteEmptiesTheColumn) {
  Show(4);
  for (int code : {2, 8}) {
    EXPECT_EQ(Show(code), (Calls{"icon off"}));
    EXPECT_FALSE(Shown(4));
    EXPECT_EQ(column_.GetCurrentCode(), code);
    EXPECT_EQ(column_.GetCurrentWindow(), nullptr);
  }
  // Entering the browser palette does not blank it; 53 to 54 leaves it.
  EXPECT_EQ(Show(53), (Calls{"end-edit", "icon off"}));
  EXPECT_EQ(Show(54), (Calls{"end-edit", "icon off", "blank"}));
}

TEST_F(CmdWindowTest, SearchPagesFillOnFirstShowingOnly) {
  EXPECT_EQ(Show(1), (Calls{"latlon 503000000,128000000", "genres", "icon off"}));
  Show(4);
  EXPECT_EQ(Show(1), (Calls{"icon off"}));
}

TEST_F(CmdWindowTest, ColumnWithoutHeightTakesTheSearchPalettesHeight) {
  column_.Move(RECT{0, 0, 300, 0});
  palettes_[1]->Move(RECT{0, 0, 300, 420});
  Show(4);
  EXPECT_EQ(B(Place(4)), (Box{0, 0, 300, 420}));
}

}  // namespace
