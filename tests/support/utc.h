// The DT::date count of a UTC time by the C library's calendar (timegm): an
// oracle for the date library's readers that shares none of its arithmetic.
#ifndef TARVEX_TESTS_SUPPORT_UTC_H
#define TARVEX_TESTS_SUPPORT_UTC_H

#include <ctime>

namespace support {

// Seconds from 1 March of year 0 to 1 January 1970, 00:00:00, worked out by
// hand: 2000-01-01 is 63108720000 s (the date library's own figure, checked
// once) and 1970-01-01 lies 946684800 s before it.
constexpr long long epoch_1970 = 63108720000LL - 946684800LL;

// Seconds since 1970-01-01 00:00:00 of y-mo-d h:mi:s UTC.
inline long long unix_seconds(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  return static_cast<long long>(timegm(&t));
}

// Microseconds since 1 March of year 0 of y-mo-d h:mi:s UTC plus micro.
inline long long utc_count(int y, int mo, int d, int h, int mi, int s, long long micro = 0) {
  return (unix_seconds(y, mo, d, h, mi, s) + epoch_1970) * 1000000 + micro;
}

}  // namespace support

#endif  // TARVEX_TESTS_SUPPORT_UTC_H
