// The render_view tool, run as a program: a view from a cache of the
// synthetic world offline, and the same view fetched from the local test
// service into an empty cache.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mapctrl/engine/threads/engine_frames.h"
#include "platform/fs/fs.h"
#include "tests/mapctrl/engine/engine_test_world.h"
#include "tests/service/map_data_service.h"

using namespace enginetest;

namespace {

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  COLORREF At(int x, int y) const {
    const uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    return RGB(p[0], p[1], p[2]);
  }
};

bool ReadPng(const std::string& path, Png& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

int RunTool(const std::string& args) {
  const std::string command = std::string("'") + PN_RENDER_VIEW + "' " + args + " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The park, 600 m west and 650 m north of the world's centre, at 1:10,000.
constexpr int kParkX = 312, kParkY = 173;

TEST(RenderView, DrawsAViewFromTheCacheOffline) {
  WorldSandbox world;  // its program folder holds the world's definitions
  ASSERT_TRUE(world.ok());
  world.WriteFrames(ViewFrames(View{}, 'h'));
  const std::string out = world.box().Path("view.png");
  ASSERT_EQ(0, RunTool("--cache '" + world.cache() + "' --out '" + out + "' --scale 10000 --size 1024x768"));
  Png png;
  ASSERT_TRUE(ReadPng(out, png));
  EXPECT_EQ(1024, png.width);
  EXPECT_EQ(768, png.height);
  EXPECT_EQ(pntest::kWorldParkColor, png.At(kParkX, kParkY));

  // A smaller image of the same centre: the park keeps its offset from the centre.
  ASSERT_EQ(0, RunTool("--cache '" + world.cache() + "' --out '" + out + "' --size 600x500"));
  ASSERT_TRUE(ReadPng(out, png));
  EXPECT_EQ(600, png.width);
  EXPECT_EQ(pntest::kWorldParkColor, png.At(kParkX - 512 + 300, kParkY - 384 + 250));
}

TEST(RenderView, FetchesTheViewFromAServerIntoAnEmptyCache) {
  WorldSandbox world;
  ASSERT_TRUE(world.ok());
  testservice::TestService service;
  ASSERT_TRUE(service.Start());
  testservice::MapDataService mapData(service);
  const std::string out = world.box().Path("view.png");
  ASSERT_EQ(0, RunTool("--cache '" + world.cache() + "' --out '" + out +
                       "' --server 127.0.0.1:" + std::to_string(service.Port())));
  Png png;
  ASSERT_TRUE(ReadPng(out, png));
  EXPECT_EQ(pntest::kWorldParkColor, png.At(kParkX, kParkY));
  const tagSFRAMEREQ centre = FrameAt('h', pntest::kWorldCentreLon, pntest::kWorldCentreLat);
  EXPECT_TRUE(plat::fs::IsFile(CachedFramePath(world.cache(), centre)));
}

TEST(RenderView, BadArgumentsAreRefused) {
  EXPECT_EQ(2, RunTool(""));
  EXPECT_EQ(2, RunTool("--cache /tmp --out x.png --size 0x10"));
  EXPECT_EQ(2, RunTool("--cache /tmp --out x.png --lon 12abc"));
}

}  // namespace
