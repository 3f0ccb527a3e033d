// Reading traffic data files: the records and points of a good file, the
// empty cases, and files whose counts or starts reach past their end.
#include "mapctrl/overlays/traffic/vics_data_file.h"

#include <gtest/gtest.h>

#include "mapctrl/overlays/traffic/offset_line.h"
#include "mapctrl/overlays/traffic/vics_manager.h"
#include "tests/service/traffic_service.h"

namespace {

using testservice::TrafficData;
using testservice::TrafficFileBytes;

bool Same(const std::vector<POINT>& a, const std::vector<POINT>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

void Set32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

class VicsDataFileTest : public testing::Test {
 protected:
  CVicsManager manager_;
  CVicsDataFile file_{manager_};
};

TEST_F(VicsDataFileTest, ReadsRecordsAndPoints) {
  const TrafficData& world = testservice::WorldTraffic();
  ASSERT_EQ(0, file_.Parse(TrafficFileBytes(world)));
  ASSERT_EQ(world.lines.size(), file_.Links().size());
  ASSERT_EQ(1u, file_.Items().size());
  for (std::size_t i = 0; i < world.lines.size(); ++i) {
    EXPECT_EQ(world.lines[i].level, static_cast<int>((file_.Links()[i].head >> 12) & 3));
    EXPECT_TRUE(Same(world.lines[i].polylines[0], file_.Links()[i].polylines[0].points)) << i;
  }
  const VicsItem& item = file_.Items()[0];
  EXPECT_EQ(testservice::kWorldEventClass, item.EventClass());
  EXPECT_EQ(testservice::kWorldRestrictionCode, item.RestrictionCode());
  ASSERT_TRUE(item.period.has_value());
  EXPECT_EQ(0xCC, (*item.period)[1]);
  EXPECT_TRUE(Same(world.items[0].polylines[0], item.polylines[0].points));

  // An item without a period block: its polylines follow the head, and the
  // next item (with a period) is read from where they end.
  TrafficData mixed = world;
  testservice::TrafficItem open = world.items[0];
  open.hasPeriod = false;
  open.polylines = {{POINT{10, 20}, POINT{30, 40}}};
  mixed.items.insert(mixed.items.begin(), open);
  ASSERT_EQ(0, file_.Parse(TrafficFileBytes(mixed)));
  ASSERT_EQ(2u, file_.Items().size());
  EXPECT_FALSE(file_.Items()[0].period.has_value());
  EXPECT_TRUE(Same(open.polylines[0], file_.Items()[0].polylines[0].points));
  ASSERT_TRUE(file_.Items()[1].period.has_value());
  EXPECT_TRUE(Same(world.items[0].polylines[0], file_.Items()[1].polylines[0].points));

  // No sections, or an empty file: valid and empty.
  TrafficData none;
  none.noLinks = none.noItems = true;
  EXPECT_EQ(0, file_.Parse(TrafficFileBytes(none)));
  EXPECT_TRUE(file_.Links().empty());
  EXPECT_EQ(0, file_.Parse(""));
  // A polyline count word of 0: the first point only.
  TrafficData one;
  one.lines.push_back({1, 2, {{POINT{100, 200}}}, false});
  ASSERT_EQ(0, file_.Parse(TrafficFileBytes(one)));
  EXPECT_TRUE(Same({POINT{100, 200}}, file_.Links()[0].polylines[0].points));
}

TEST_F(VicsDataFileTest, RefusesWhatReachesPastTheEnd) {
  const std::string good = TrafficFileBytes(testservice::WorldTraffic());
  auto with = [&](std::size_t at, std::uint32_t v) {
    std::string b = good;
    Set32(b, at, v);
    return b;
  };
  const std::size_t firstPolyline = 38 + 4;  // after the first link's head
  std::string hugePolyline = good;
  Set32(hugePolyline, firstPolyline, 0x3FFFFFFF);
  std::string headOnly = good;
  headOnly[6] = 1;  // a link head shorter than its 32-bit head
  const std::string cases[] = {
      good.substr(0, 33),           // shorter than the header
      good.substr(0, good.size() - 1),  // the last polyline cut
      with(8, 0xFFFFFFF0u),         // a link count beyond the bytes
      with(22, 1000),               // an item count beyond the bytes
      with(12, 0x7FFFFFFF),         // a link start past the end
      with(26, static_cast<std::uint32_t>(good.size() / 2 + 1)),
      hugePolyline,                 // a point count beyond the bytes
      headOnly,
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(kVicsFileBad, file_.Parse(bytes)) << bytes.size();
    EXPECT_TRUE(file_.Links().empty());
    EXPECT_TRUE(file_.Items().empty());
  }
  EXPECT_EQ(kVicsFileNoPath, file_.Load(nullptr));
  EXPECT_EQ(kVicsFileMissing, file_.Load("/nonexistent/vics.dat"));
}

TEST(OffsetLine, ShiftsLeftAndJoinsBends) {
  // East, then north on the screen: moved 5 to the left of travel, the
  // moved segments cross on the inside of the bend and meet there.
  const auto inner = COffsetLine::MakeOffsetLine({{0, 0}, {100, 0}, {100, -100}}, 5, 0);
  ASSERT_EQ(3u, inner.size());
  EXPECT_EQ((VicsPointD{0, -5}), inner[0]);
  EXPECT_EQ((VicsPointD{95, -5}), inner[1]);
  EXPECT_EQ((VicsPointD{95, -100}), inner[2]);
  // East, then south: the outside of the bend keeps both ends.
  const auto outer = COffsetLine::MakeOffsetLine({{0, 0}, {100, 0}, {100, 100}}, 5, 0);
  ASSERT_EQ(4u, outer.size());
  EXPECT_EQ((VicsPointD{100, -5}), outer[1]);
  EXPECT_EQ((VicsPointD{105, 0}), outer[2]);
  EXPECT_TRUE(COffsetLine::MakeOffsetLine({{1, 1}}, 5, 0).empty());
  EXPECT_EQ((VicsPointD{}), COffsetLine::SideVector({3, 3}, {3, 3}, 5, 0));
}

}  // namespace
