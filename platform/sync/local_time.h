// The local wall-clock time, replaceable in tests. Any thread.
#pragma once

namespace plat {

struct LocalTime {
  int year = 0, month = 0, day = 0;  // month 1-12
  int hour = 0, minute = 0, second = 0;
};

// The local time: the system's, or the source's while one is set.
LocalTime GetLocalTime();
// nullptr brings back the system's time. Not for use while another thread
// reads the time.
void SetLocalTimeSource(LocalTime (*source)());

}  // namespace plat
