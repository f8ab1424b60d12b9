#include "datetime/fields.h"

#include <climits>

#include "datetime/ascii.h"
#include "datetime/dts.h"

namespace DT::detail {

namespace {
constexpr long long eraDays = 146097;  // days in 400 years, the cycle of the calendar
// Fraction digits that count: seven, tenths of a microsecond, then rounded.
constexpr int fractionDigits = 7;
}  // namespace

// The counting year starts on 1 March, so the leap day is its last day and the
// months from March repeat the lengths 31 30 31 30 31 in blocks of 153 days.
long long days(long long year, long long month, long long day) {
  long long y = year + floordiv(month - 1, 12);     // months outside 1..12 move the year
  const long long m = floormod(month - 1, 12) + 1;  // [1, 12]
  if (m <= 2) --y;                         // January and February close the previous counting year
  const long long era = floordiv(y, 400);  // 400-year cycles of eraDays
  const long long yoe = y - era * 400;     // [0, 399]
  const long long mp = m > 2 ? m - 3 : m + 9;  // [0, 11], March is 0
  const long long doy = (153 * mp + 2) / 5;    // [0, 337], first day of the month in the year
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // [0, 146068]
  return era * eraDays + doe + day - 1;
}

civil date_of(long long z) {
  const long long era = floordiv(z, eraDays);  // 400-year cycles
  const long long doe = z - era * eraDays;     // [0, 146096]
  // Take out the leap days: one every 1460 days, none at the century years,
  // but one on the last day of the cycle (doe 146096).
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);  // [0, 365], from 1 March
  const long long mp = (5 * doy + 2) / 153;                       // [0, 11], March is 0
  civil c;
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);  // [1, 31]
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);   // [1, 12]
  c.year = era * 400 + yoe + (c.month <= 2 ? 1 : 0);       // day index 306 and up: next year
  return c;
}

char* put_fraction(char* p, long long microseconds, int decimals) {
  if (decimals <= 0) return p;
  const int w = decimals < max_decimals ? decimals : max_decimals;
  *p++ = '.';
  return put(p, microseconds / pwd[w - 1], w);
}

char* put_clock(char* p, const int f[7], int decimals) {
  p = put(p, f[3], 2);
  *p++ = ':';
  p = put(p, f[4], 2);
  *p++ = ':';
  p = put(p, f[5], 2);
  return put_fraction(p, f[6], decimals);
}

int format(char* buf, const int f[7], int decimals) {
  char* p = buf;
  p = put(p, f[0], 2);
  *p++ = '.';
  p = put(p, f[1], 2);
  *p++ = '.';
  p = put(p, f[2], 4);
  *p++ = ' ';
  p = put_clock(p, f, decimals);
  return static_cast<int>(p - buf);
}

int half_unit(int decimals) {
  return decimals >= 0 && decimals < max_decimals ? rnd[decimals] : 0;
}

int read_digits(const char*& p) {
  const char* const start = p;
  int value = 0;
  bool wide = false;  // the digits do not fit an int
  for (; ascii::is_digit(*p); ++p) {
    const int digit = *p - '0';
    if (wide || value > (INT_MAX - digit) / 10)
      wide = true;
    else
      value = value * 10 + digit;
  }
  return (p == start || wide) ? -1 : value;
}

int read_fraction(const char*& p) {
  const char* const first = p;
  while (ascii::is_digit(*p)) ++p;
  return fraction_value(first, p - first);
}

int fraction_value(const char* p, long long n) {
  int tenths = 0;  // the first seven digits: tenths of a microsecond
  int kept = 0;
  for (; kept < fractionDigits && kept < n; ++kept) tenths = tenths * 10 + (p[kept] - '0');
  for (; kept < fractionDigits; ++kept) tenths *= 10;
  return (tenths + 5) / 10;
}

}  // namespace DT::detail
