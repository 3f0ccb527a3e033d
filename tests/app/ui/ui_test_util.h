// Shared pieces of the skinned UI tests: an Application and a sandbox per
// test, the application's skin object, and writers for generated skins.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/ui/skin/skin_access.h"
#include "app/ui/skin/skin_data.h"
#include "platform/controls/list_view.h"
#include "platform/draw/bitmap.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_image.h"
#include "tests/support/sandbox.h"

namespace uitest {

inline bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Writes a 24-bit BMP whose pixel (x, y) is color(x, y).
bool WriteBmp(const std::string& path, int width, int height, const std::function<COLORREF(int, int)>& color);
inline bool WriteSolidBmp(const std::string& path, int width, int height, COLORREF color) {
  return WriteBmp(path, width, height, [color](int, int) { return color; });
}
// Writes "Vn-XML.xml" into the folder: a document element around `body`
// (UTF-8 text).
bool WriteSkinXml(const std::string& folder, std::u8string_view body);
// The "Vn_BGImageList" of `count` frame images frame0.bmp ... (written into
// the folder with the sizes of FrameSize).
std::u8string FrameImages(const std::string& folder, int count);
// Sizes of the generated frame images, part by part.
plat::draw::Size FrameSize(int part);

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    sandbox_ = std::make_unique<pntest::Sandbox>();
    ASSERT_TRUE(sandbox_->ok());
    app_ = std::make_unique<plat::Application>();
    SetAppSkin(&skin_);
  }
  void TearDown() override {
    SetAppSkin(nullptr);
    app_.reset();
    sandbox_.reset();
  }
  // A folder below the sandbox (made when missing).
  std::string Folder(std::string_view relative);

  std::unique_ptr<pntest::Sandbox> sandbox_;
  std::unique_ptr<plat::Application> app_;
  CSkinData skin_;
};

// Renders a window and returns its image (asserting it could).
plat::WindowImage Render(HWND hwnd);

// Whether a report list shows its grid lines: the right edge of its first
// column and the line under its last row place are drawn in the button
// face colour, below its rows as well.
bool ShowsGridLines(const plat::ctl::ListView& list);

}  // namespace uitest
