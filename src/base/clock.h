// Local wall-clock time and the text forms books and settings files store.
#pragma once

#include <string>

namespace mz {

struct LocalTime {
  int year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
  int millisecond = 0;

  static LocalTime Now();
};

// "yyyy-mm-dd"
std::string FormatDate(const LocalTime& time);
// "yyyy-mm-dd hh:nn:ss"
std::string FormatDateTime(const LocalTime& time);

}  // namespace mz
