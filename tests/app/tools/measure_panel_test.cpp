// The measuring tool: distances, areas and travel times of clicked points,
// against values computed here from the sphere the program measures on.
#include "app/tools/measure_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/sjis_literal.h"
#include "tests/support/links/tool_hosts_double.h"

using namespace plat::literals;

namespace {

constexpr double kRadius = 6370000.0;
constexpr double kMsPerRadian = 180.0 / M_PI * 3600000.0;
constexpr int32_t kLon0 = 502'920'000, kLat0 = 128'448'000;

// A position metres east and north of (kLon0, kLat0), in ms.
struct Pos {
  int32_t lon, lat;
};
Pos At(double east, double north) {
  const double lat = kLat0 / kMsPerRadian;
  return {kLon0 + static_cast<int32_t>(std::lround(east / (kRadius * std::cos(lat)) * kMsPerRadian)),
          kLat0 + static_cast<int32_t>(std::lround(north / kRadius * kMsPerRadian))};
}
// Great-circle distance (haversine).
double Dist(Pos a, Pos b) {
  const double p1 = a.lat / kMsPerRadian, p2 = b.lat / kMsPerRadian;
  const double dp = p2 - p1, dl = (b.lon - a.lon) / kMsPerRadian;
  const double h = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  return 2 * kRadius * std::asin(std::sqrt(h));
}

using MeasureHost = linkstest::RecordingMeasureHost;
using Rows = std::vector<std::vector<std::string>>;

TEST(MeasurePanel, DistancesAndTravelTimesOfClickedPoints) {
  MeasureHost host;
  CMeasurePanel panel(host);
  panel.Open(3, 30);  // metres, minutes, distance
  EXPECT_EQ(panel.BarText(), "区間を選択して下さい"_sj);
  EXPECT_EQ(panel.Columns().size(), 3u);
  const Pos a = At(0, 0), b = At(0, 1234.3), c = At(0, 1234.7);  // b to c: 0.4 m
  ASSERT_NEAR(Dist(a, b), 1234.3, 0.05);
  ASSERT_LT(Dist(b, c), 1.0);

  EXPECT_TRUE(panel.AddPoint(a.lon, a.lat, false));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"end 0 -1", "begin 1 6553602 65280"}));
  EXPECT_TRUE(panel.IsActive());
  EXPECT_TRUE(panel.IsClearEnabled());
  EXPECT_EQ(panel.BarText(), "区間を選択して下さい"_sj);  // one point: no result yet
  EXPECT_TRUE(panel.AddPoint(b.lon, b.lat, false));
  // 1234 m at 30 km/h: 2.468 minutes, rounded up.
  EXPECT_EQ(panel.BarText(), "距離:1234m"_sj);
  EXPECT_EQ(panel.TimeText(), "所要: 3分 (30km/h)"_sj);
  EXPECT_TRUE(panel.IsTimeTextShown());
  EXPECT_EQ(panel.Rows(), (Rows{{"1", "1234 m", "3分"_sj}}));
  // A section under a metre counts as one.
  EXPECT_TRUE(panel.AddPoint(c.lon, c.lat, false));
  EXPECT_EQ(panel.BarText(), "距離:1235m"_sj);
  EXPECT_EQ(panel.Rows().back(), (std::vector<std::string>{"2", "1 m", "1分"_sj}));

  // Kilometres and hours at 60 km/h.
  panel.SetUnits(1, 1);
  panel.ChooseSpeed(60);
  EXPECT_EQ(panel.BarText(), "距離:1.24km"_sj);
  EXPECT_EQ(panel.TimeText(), "所要: 2分 (60km/h)"_sj);
  EXPECT_EQ(panel.Rows().front(), (std::vector<std::string>{"1", "1.23 km", "2分"_sj}));

  // Removing takes off what the section added, so the total stays the sum
  // of the rows however often a point is added and taken back.
  panel.RemoveLastPoint();
  EXPECT_EQ(panel.TotalDistance(), 1234.0);
  EXPECT_EQ(panel.Rows().size(), 1u);
  panel.SetUnits(0, 0);
  const Pos d = At(0, 1245.0);  // b to d: 10.7 m
  ASSERT_GT(Dist(b, d) - std::trunc(Dist(b, d)), 0.5);
  for (int round = 0; round < 5; ++round) {
    EXPECT_TRUE(panel.AddPoint(d.lon, d.lat, false));
    EXPECT_EQ(panel.BarText(), "距離:1244m"_sj);
    panel.RemoveLastPoint();
    EXPECT_EQ(panel.BarText(), "距離:1234m"_sj) << "round " << round;
  }
  panel.SetUnits(1, 1);
  panel.RemoveLastPoint();
  EXPECT_EQ(panel.TotalDistance(), 0.0);
  EXPECT_TRUE(panel.Rows().empty());
  EXPECT_EQ(panel.BarText(), "区間を選択して下さい"_sj);
  EXPECT_FALSE(panel.IsTimeTextShown());

  // Finishing needs two points; it ends point entry.
  host.calls.clear();
  EXPECT_FALSE(panel.FinishMeasure());
  EXPECT_EQ(host.messages.back(), "距離設定のために計測地点を2点以上設定して下さい。"_sj);
  EXPECT_EQ(panel.PointCount(), 0u);
  EXPECT_FALSE(panel.IsClearEnabled());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"end 0 -1", "cursor 1"}));
  EXPECT_TRUE(panel.AddPoint(a.lon, a.lat, false));
  EXPECT_TRUE(panel.AddPoint(b.lon, b.lat, false));
  EXPECT_TRUE(panel.FinishMeasure());
  EXPECT_EQ(host.calls.back(), "cursor 0");
  EXPECT_FALSE(panel.AddPoint(c.lon, c.lat, false));
  EXPECT_EQ(panel.PointCount(), 2u);
}

TEST(MeasurePanel, AreasOfClickedPolygons) {
  MeasureHost host;
  CMeasurePanel panel(host);
  panel.Open(7, 30);  // metres, minutes, area
  EXPECT_EQ(panel.Columns().size(), 2u);
  EXPECT_EQ(panel.BarText(), "範囲を選択して下さい"_sj);
  const std::vector<Pos> square = {At(0, 0), At(1000, 0), At(1000, 500), At(0, 500)};
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(panel.AddPoint(square[i].lon, square[i].lat, false));
  EXPECT_EQ(host.calls[1], "begin 2 6553602 16711680");
  // Three points: two sections and the closing row; half the rectangle.
  ASSERT_EQ(panel.Rows().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const int metres = static_cast<int>(Dist(square[i], square[(i + 1) % 3]));
    EXPECT_EQ(panel.Rows()[i], (std::vector<std::string>{std::to_string(i + 1), std::to_string(metres) + " m"}));
  }
  EXPECT_NEAR(panel.Area(), 250000, 250000 * 0.002);
  EXPECT_TRUE(panel.AddPoint(square[3].lon, square[3].lat, false));
  EXPECT_NEAR(panel.Area(), 500000, 500000 * 0.002);
  EXPECT_EQ(panel.Rows().size(), 4u);
  const std::string text = panel.BarText();
  ASSERT_EQ(text.rfind("面積:"_sj, 0), 0u);
  EXPECT_NEAR(std::strtod(text.c_str() + std::string("面積:"_sj).size(), nullptr), panel.Area(), 0.006);
  EXPECT_EQ(text.substr(text.size() - std::string("㎡"_sj).size()), "㎡"_sj);
  EXPECT_FALSE(panel.IsTimeTextShown());
  panel.SetUnits(1, 0);
  EXPECT_EQ(panel.BarText(), "面積:0.50k㎡"_sj);
  EXPECT_EQ(panel.Rows()[0][1], "1.00 km");

  // Back to two points: the closing row goes with the last section.
  panel.RemoveLastPoint();
  panel.RemoveLastPoint();
  EXPECT_EQ(panel.Rows().size(), 1u);
  EXPECT_EQ(panel.Area(), -1.0);
  EXPECT_FALSE(panel.FinishMeasure());
  EXPECT_EQ(host.messages.back(), "範囲設定のために計測地点を3点以上設定して下さい。"_sj);

  // The mode button clears and switches the columns.
  for (size_t i = 0; i < 3; ++i) panel.AddPoint(square[i].lon, square[i].lat, false);
  panel.ToggleMode();
  EXPECT_EQ(panel.PointCount(), 0u);
  EXPECT_EQ(panel.GetMode(), CMeasurePanel::kDistance);
  EXPECT_EQ(panel.Columns().size(), 3u);
  EXPECT_EQ(panel.MeasureFlag(), 2);  // kilometres, minutes, distance
}

TEST(MeasurePanel, SpeedInputAndPointLimit) {
  MeasureHost host;
  CMeasurePanel panel(host);
  panel.Open(3, 123456);
  EXPECT_EQ(panel.SpeedText(), "23456");
  panel.TypeSpeed("4a5");
  EXPECT_EQ(panel.SpeedText(), "45");
  panel.TypeSpeed("");
  panel.LeaveSpeed();  // empty: the kept speed comes back
  EXPECT_EQ(panel.SpeedText(), "23456");

  panel.Open(3, 0);  // a speed of 0 becomes 1
  for (int i = 0; i < CMeasurePanel::kMaxPoints; ++i) {
    const Pos p = At(0, i * 10.5);
    ASSERT_TRUE(panel.AddPoint(p.lon, p.lat, false));
  }
  EXPECT_EQ(panel.Speed(), 1);
  EXPECT_EQ(panel.SpeedText(), "1");
  EXPECT_EQ(panel.Rows().size(), 98u);
  const Pos last = At(0, 2000);
  EXPECT_FALSE(panel.AddPoint(last.lon, last.lat, false));
  EXPECT_TRUE(panel.AddPoint(last.lon, last.lat, true));  // a finishing double-click
  EXPECT_EQ(panel.PointCount(), 100u);
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
