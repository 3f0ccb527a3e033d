// The route parameter text: built from the conditions and read back.
#include <gtest/gtest.h>

#include <cstring>

#include "app/service/route_request.h"

namespace {

// Fills all kRouteMaxVia slots whatever the count, so a text that took more or fewer points than
// viaCount would show. With 25 the count exceeds the table itself.
tagSROUTECOND CarCond(int vias) {
  tagSROUTECOND c{};
  c.stx = 502920000;
  c.sty = 128448000;
  c.viaCount = vias;
  for (int i = 0; i < kRouteMaxVia; ++i) c.via[i] = {502930000 + i * 1000, 128450000 - i * 1000};
  c.edx = 503000000;
  c.edy = 128500000;
  c.chg = 1;
  c.str = 0;
  c.odt = kRouteOptionNormal;
  c.ost = kRouteOptionSecond;
  c.vt = 3;
  c.gcf = kTrafficCurrent | kTrafficSmartIc;
  std::strcpy(c.tma, "202404011230");  // filled, but not sent without the prediction flag
  c.variant = 1;
  return c;
}

// The mt values alternate, so the text shows both a padded zero (mt1=0000) and a padded value
// (mt2=01a2).
tagSROUTECOND WalkCond(int vias) {
  tagSROUTECOND c{};
  c.stx = 502920000;
  c.sty = 128448000;
  c.stt = 0x1f;
  c.viaCount = vias;
  for (int i = 0; i < kRouteMaxVia; ++i) {
    c.via[i] = {502921000 + i * 100, 128449000 + i * 100};
    c.mt[i] = i % 2 == 0 ? 0 : 0x1a2;
  }
  c.edx = 502925000;
  c.edy = 128452000;
  c.edt = 2;
  c.psc = 5;
  c.otf = 0x60;
  return c;
}

// Counts the occurrences of "&mx" in a text.
int ViaKeys(const std::string& text) {
  int n = 0;
  // Restarting one character past each hit moves on to the next key. The leading ampersand keeps a
  // bare mx elsewhere from being counted.
  for (std::size_t at = text.find("&mx"); at != std::string::npos; at = text.find("&mx", at + 1)) ++n;
  return n;
}

TEST(RouteParam, CarTextHasItsKeysInOrder) {
  EXPECT_EQ(CRouteRequest::MakeParam(nullptr), "");
  const tagSROUTECOND none = CarCond(0);
  EXPECT_EQ(CRouteRequest::MakeParam(&none),
            "stx=502920000&sty=128448000&edx=503000000&edy=128500000&chg=1&str=0&odt=b702&ost=e010&vt=3&gcf=41");
  const tagSROUTECOND two = CarCond(2);
  EXPECT_EQ(CRouteRequest::MakeParam(&two),
            "stx=502920000&sty=128448000&mx1=502930000&my1=128450000&mx2=502931000&my2=128449000"
            "&edx=503000000&edy=128500000&chg=1&str=0&odt=b702&ost=e010&vt=3&gcf=41");

  // With the prediction flag, tma follows gcf as the last key. Without it, the same filled tma
  // stays out of the text, as the two cases above show.
  tagSROUTECOND predicted = CarCond(0);
  predicted.gcf = kTrafficPredicted | kTrafficArrival;
  predicted.odt = kRouteOptionShifted;
  const std::string text = CRouteRequest::MakeParam(&predicted);
  EXPECT_NE(text.find("&odt=8502&"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("&gcf=30&tma=202404011230")) << text;

  // A count of 25 must be cut to the 20 slots. The last key pair comes from index 19: 502930000 +
  // 19 * 1000 = 502949000 and 128450000 - 19 * 1000 = 128431000.
  for (int vias : {20, 25}) {
    const tagSROUTECOND many = CarCond(vias);
    const std::string t = CRouteRequest::MakeParam(&many);
    EXPECT_EQ(ViaKeys(t), 20) << vias;
    EXPECT_NE(t.find("&mx20=502949000&my20=128431000&edx="), std::string::npos) << t;
  }
}

TEST(RouteParam, CarTextReadBackKeepsPointsPriorityAndVehicleOnly) {
  tagSROUTECOND back;
  // The filler bytes prove that the reader clears the whole structure first: a field it left alone
  // would still hold 0x5a and fail the memcmp below.
  std::memset(&back, 0x5a, sizeof back);
  // All 20 slots are in use here because CarCond fills them all. With fewer, the unsent slots
  // would differ from the zeroed ones read back.
  tagSROUTECOND predicted = CarCond(20);
  predicted.gcf = kTrafficPredicted;
  ASSERT_TRUE(CRouteRequest::ParseParam(CRouteRequest::MakeParam(&predicted).c_str(), &back));
  tagSROUTECOND expected = predicted;
  expected.odt = expected.ost = 0;  // not read back
  expected.gcf = 0;
  std::memset(expected.tma, 0, sizeof expected.tma);
  expected.variant = 0;
  EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0);

  // Blanks, tabs and line breaks separate keys just as ampersands do, and keys the car reader does
  // not take are skipped without ending the reading.
  ASSERT_TRUE(CRouteRequest::ParseParam("odt=12 dtf=7\tmx3=500&my3=600\nvt=2&stx", &back));
  EXPECT_EQ(back.odt, 0);
  EXPECT_EQ(back.viaCount, 1);  // the key of via 3 alone raises the count by one
  EXPECT_EQ(back.via[2].lon, 500);
  EXPECT_EQ(back.via[2].lat, 600);
  EXPECT_EQ(back.via[0].lon, 0);
  EXPECT_EQ(back.vt, 2);
  EXPECT_EQ(back.stx, 0);  // a key without a value ends the reading

  std::string repeated;
  // The count goes up for each mx key read, even a repeated one, so 25 copies of mx1 would give 25
  // without the limit.
  for (int i = 0; i < 25; ++i) repeated += "&mx1=" + std::to_string(i);
  ASSERT_TRUE(CRouteRequest::ParseParam(repeated.c_str(), &back));
  EXPECT_EQ(back.viaCount, 20);  // never more than the via table holds

  EXPECT_FALSE(CRouteRequest::ParseParam(nullptr, &back));
  EXPECT_FALSE(CRouteRequest::ParseParam("stx=1", nullptr));
}

TEST(RouteParam, PedestrianTextRoundTrips) {
  const tagSROUTECOND none = WalkCond(0);
  // stt, edt and the mt keys are written as four hex digits, so 0x1f becomes 001f.
  EXPECT_EQ(CPRouteRequest::MakeParam(&none),
            "stx=502920000&sty=128448000&stt=001f&edx=502925000&edy=128452000&edt=0002&psc=5&otf=60");
  const tagSROUTECOND two = WalkCond(2);
  EXPECT_EQ(CPRouteRequest::MakeParam(&two),
            "stx=502920000&sty=128448000&stt=001f&mx1=502921000&my1=128449000&mt1=0000"
            "&mx2=502921100&my2=128449100&mt2=01a2&edx=502925000&edy=128452000&edt=0002&psc=5&otf=60");

  for (int vias : {0, 1, 7, 20}) {
    const tagSROUTECOND walk = WalkCond(vias);
    tagSROUTECOND back{};
    ASSERT_TRUE(CPRouteRequest::ParseParam(CPRouteRequest::MakeParam(&walk).c_str(), &back));
    tagSROUTECOND expected = walk;
    // WalkCond fills the slots past the count too, but they are not sent and so come back as zero.
    for (int i = vias; i < kRouteMaxVia; ++i) {
      expected.via[i] = {0, 0};
      expected.mt[i] = 0;
    }
    EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0) << vias;
    // The text 60 has to be read as hex; a decimal reading would give 0x3c.
    EXPECT_EQ(back.otf, 0x60);
  }
  // A car text read as a pedestrian one keeps only the shared keys.
  const tagSROUTECOND car = CarCond(1);
  tagSROUTECOND back{};
  ASSERT_TRUE(CPRouteRequest::ParseParam(CRouteRequest::MakeParam(&car).c_str(), &back));
  EXPECT_EQ(back.viaCount, 1);
  EXPECT_EQ(back.chg, 0);
  EXPECT_EQ(back.vt, 0);
  EXPECT_EQ(back.edy, car.edy);
}

}  // namespace
