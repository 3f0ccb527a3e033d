// Display texts for durations and numbers (CP932).
//
// The application object forwards its FormatTimeText and FormatNumberText
// to these functions. They keep no state and are thread-safe.
#pragma once

#include <string>

// A duration as text. value is given in unit: 1 seconds, 2 minutes,
// 3 hours (any other unit: one second for a value above 0, else zero).
// The value is cut to whole seconds; a positive value under one second
// counts as one second.
//   style 1: "%d時間%d分%d秒", "%d分%d秒" under an hour, "%d秒" under a minute
//   style 2: whole minutes rounded up, "%d分" (hours included in the minutes)
//   style 3: minutes rounded up, "%d時間%d分", "%d分" under an hour
// Zero gives "0秒" in style 1 and "0分" in styles 2 and 3; any other style
// gives an empty text.
std::string FormatTimeText(double value, int unit, int style);

// The decimal text of value with "," between groups of three digits from
// the right; a minus sign stays in front ("-1,234").
std::string FormatNumberText(int value);
