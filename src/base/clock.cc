/*
 * Reads the local wall-clock time into a LocalTime and formats dates and date-times as fixed-width
 * text.
 */
#include "base/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace mz {

LocalTime LocalTime::Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  LocalTime time;
  time.year = parts.tm_year + 1900;
  time.month = parts.tm_mon + 1;
  time.day = parts.tm_mday;
  time.hour = parts.tm_hour;
  time.minute = parts.tm_min;
  time.second = parts.tm_sec;
  // Milliseconds come from the same time point, as the remainder past the whole second.
  time.millisecond =
      static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return time;
}

std::string FormatDate(const LocalTime& time) {
  char text[16];
  // Each value is reduced modulo its field width so that "yyyy-mm-dd" and its NUL fit the 16-byte
  // buffer.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year % 10000, time.month % 100,
                time.day % 100);
  return text;
}

std::string FormatDateTime(const LocalTime& time) {
  char text[16];
  std::snprintf(text, sizeof text, " %02d:%02d:%02d", time.hour % 100, time.minute % 100,
                time.second % 100);
  return FormatDate(time) + text;
}

}  // namespace mz
