/*
 * Keeps one QGuiApplication alive for the whole test run and builds canvases whose DC paints into
 * a bitmap that the tests read back directly. Pixels lists that bitmap row by row, so two pictures
 * of the same size compare with a plain ==. InkCount works on this list, while InkBox reads the
 * bitmap itself.
 */
#include "draw_test_util.h"

#include <stdlib.h>

#include <QGuiApplication>
#include <algorithm>
#include <climits>

namespace plat::draw::testing {

namespace {

// Fonts need the QGuiApplication; one for the whole test program.
class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The final 0 keeps a platform already set in the environment. Qt reads the variable while the
    // application is constructed, so this comes first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  // QGuiApplication keeps referring to argc and argv, so they are members that outlive app_.
  int argc_ = 1;
  char name_[16] = "draw_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

// googletest takes ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace

Canvas::Canvas(int width, int height, COLORREF fill, bool dib) : dc(DC::CreateMemory()) {
  if (dib) {
    bitmap = Bitmap::CreateDibSection(width, height);
  } else {
    // A compatible colour bitmap: made from a DC that already holds colour.
    auto probe = DC::CreateMemory();
    probe->SelectBitmap(Bitmap::CreateDibSection(1, 1));
    bitmap = Bitmap::CreateCompatible(*probe, width, height);
  }
  dc->SelectBitmap(bitmap);
  RECT all{0, 0, width, height};
  dc->FillRect(all, Brush::Solid(fill));
}

std::vector<COLORREF> Canvas::Pixels() const {
  std::vector<COLORREF> out;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) out.push_back(At(x, y));
  return out;
}

RECT InkBox(const Canvas& c, COLORREF background) {
  // Starts inside out, so the first ink pixel sets all four sides: a lone pixel at (3, 5) gives
  // {3, 5, 4, 6}.
  RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = 0; y < c.bitmap.Height(); ++y) {
    for (int x = 0; x < c.bitmap.Width(); ++x) {
      if (c.At(x, y) == background) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  if (box.left == INT_MAX) return RECT{0, 0, 0, 0};
  return box;
}

int InkCount(const Canvas& c, COLORREF background) {
  int n = 0;
  for (COLORREF p : c.Pixels()) n += p != background;
  return n;
}

}  // namespace plat::draw::testing
