/*
 * Checks the texts made from durations and from whole numbers, with tables of inputs and exact
 * expected strings. The rows concentrate on rounding, unknown codes and the ends of the int range.
 */
#include "app/common/format_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

TEST(FormatTimeTextTest, Table) {
  struct Case {
    double value;
    // 1 is seconds, 2 minutes and 3 hours: 1.5 in unit 2 is 90 seconds, shown as 1 minute 30
    // seconds.
    int unit;
    // 1 shows hours, minutes and seconds, 2 the total minutes, 3 hours and minutes; other styles
    // give an empty text.
    int style;
    const char* expected;
  };
  const Case cases[] = {
      {0.5, 1, 1, "1秒"_sj},  // a positive value under a second is one second
      {0, 1, 1, "0秒"_sj},
      {0, 1, 2, "0分"_sj},
      {0, 1, 3, "0分"_sj},
      {59, 1, 1, "59秒"_sj},
      {61, 1, 1, "1分1秒"_sj},
      {3661, 1, 1, "1時間1分1秒"_sj},
      {3600, 1, 1, "1時間0分0秒"_sj},
      {1.5, 2, 1, "1分30秒"_sj},
      {0.00001, 2, 1, "1秒"_sj},
      {61, 1, 2, "2分"_sj},  // minutes round up
      {60, 1, 2, "1分"_sj},
      {3661, 1, 2, "62分"_sj},
      {2, 3, 2, "120分"_sj},
      {3599, 1, 3, "1時間0分"_sj},  // 59 min 59 s rounds up to a full hour
      {3660, 1, 3, "1時間1分"_sj},
      {120, 1, 3, "2分"_sj},
      {0.001, 3, 3, "1分"_sj},  // 3.6 s
      {5, 9, 1, "1秒"_sj},     // unknown unit
      {0, 9, 2, "0分"_sj},
      {61, 1, 4, ""},
      {61, 1, 0, ""},
      // out of range: held at the largest int, 596523 h 14 min 7 s
      {1e300, 1, 1, "596523時間14分7秒"_sj},
      {std::nan(""), 1, 1, "0秒"_sj},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " unit " << c.unit << " style " << c.style);
    EXPECT_EQ(FormatTimeText(c.value, c.unit, c.style), c.expected);
  }
}

TEST(FormatNumberTextTest, GroupsOfThreeFromTheRight) {
  struct Case {
    int value;
    const char* expected;
  };
  // The minus sign does not count as a digit, so -123456 gets no comma right after it. INT_MIN has
  // no positive counterpart in int, so simply negating the value would overflow.
  const Case cases[] = {
      {1234567, "1,234,567"}, {123, "123"},           {0, "0"},
      {1000, "1,000"},        {999, "999"},           {12345, "12,345"},
      {-1234, "-1,234"},      {-123, "-123"},         {-123456, "-123,456"},
      {INT_MAX, "2,147,483,647"}, {INT_MIN, "-2,147,483,648"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumberText(c.value), c.expected) << c.value;
}

}  // namespace
