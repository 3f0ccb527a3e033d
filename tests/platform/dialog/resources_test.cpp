// The table of numbered resources.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/dialog/resources.h"
#include "platform/draw/bitmap.h"
#include "platform/window/message_loop.h"
#include "tests/support/sandbox.h"

namespace plat::testing {
namespace {

// Writes a small resource table and one real bitmap into a sandbox, then looks up numbers and
// checks both what a hit returns and what each kind of miss returns.
TEST(ResourcesTest, NumbersResolveThroughTheTable) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  pntest::Sandbox sandbox;
  ASSERT_TRUE(sandbox.ok());
  Application app;
  ASSERT_TRUE(sandbox.WriteFile("Bin/Res/Resource.ini", "[Bitmap]\r\n130=bar.bmp\r\n131=missing.bmp\r\n"
                                                       "[String]\r\n1001=hello\r\n"));
  draw::Bitmap bar = draw::Bitmap::CreateDibSection(7, 3);
  ASSERT_TRUE(bar.SaveBmp(sandbox.Path("Bin/Res/bar.bmp")));
  const draw::Bitmap loaded = dlg::LoadResourceBitmap(130);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded.Width(), 7);
  // 131 is listed but its file was never written, while 132 has no entry at all; both give an
  // empty bitmap.
  EXPECT_FALSE(dlg::LoadResourceBitmap(131));
  EXPECT_FALSE(dlg::LoadResourceBitmap(132));
  EXPECT_EQ(dlg::LoadResourceString(1001), "hello");
  EXPECT_EQ(dlg::LoadResourceString(1002), "");
  EXPECT_EQ(dlg::LoadResourceIcon(164), 0u);
  EXPECT_EQ(dlg::LoadResourceCursor(200), 0u);
}

}  // namespace
}  // namespace plat::testing
