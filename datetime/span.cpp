/*
 * Reads and writes durations held as a signed count of microseconds. time::set sums terms such as
 * "1d 2h 30" or ".25s", each a number with an optional unit letter. time::get writes the nonzero
 * units in the same terms, so what it writes can be read back by set. time::rgetstr writes the
 * duration instead as days and a clock reading, rounded to a given number of decimals.
 */
#include <climits>

#include "datetime/ascii.h"
#include "datetime/dts.h"
#include "datetime/fields.h"

namespace DT {

using detail::clock;
using detail::clock_of;
using detail::half_unit;
using detail::hourDay;
using detail::minHour;
using detail::put;
using detail::put_fraction;
using detail::read_digits;
using detail::read_fraction;
using detail::secDay;
using detail::secHour;
using detail::secMin;

bool time::set(const std::string& text) {
  // The count is zeroed first, so every refused text leaves the duration at 0.
  t = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  long long sum = 0;
  bool any = false;  // a term was read
  for (;;) {
    while (p != end && *p == ' ') ++p;
    if (p == end) break;
    const char* const first = p;  // the term's first digit or point
    long long whole = read_digits(p);
    // A negative result with no digit consumed means the term starts with a point, as in ".5s";
    // one with digits consumed is too large to hold.
    if (whole < 0) {
      if (p != first) return false;  // never wrap into another number
      whole = 0;
    }
    bool point = false;
    long long frac = 0;  // [0, 1000000]
    if (p != end && *p == '.') {
      point = true;
      ++p;
      frac = read_fraction(p);
    }
    // A point alone, or a letter with no number before it, is refused.
    if (p - first == (point ? 1 : 0)) return false;  // no digit
    while (p != end && *p == ' ') ++p;
    // In "5 3m" the 5 has no letter and counts as 5 seconds, because the 3 that follows is a
    // digit.
    long long unit = second;  // no letter: seconds, and a digit starts the next term
    if (p != end && !ascii::is_digit(*p)) {
      switch (*p) {
        case 's':
          unit = second;
          break;
        case 'm':
          unit = minute;
          break;
        case 'h':
          unit = hour;
          break;
        case 'd':
          unit = day;
          break;
        default:
          return false;
      }
      ++p;
    }
    // A fraction is allowed only on seconds, so "1.5h" is refused while "1.5s" and "1.5" are read.
    if (point && unit != second) return false;
    // Every step is checked before it can overflow, so a sum past LLONG_MAX fails instead of
    // wrapping.
    if (whole > LLONG_MAX / unit) return false;
    long long term = whole * unit;
    if (term > LLONG_MAX - frac) return false;
    term += frac;
    if (term > LLONG_MAX - sum) return false;
    sum += term;
    any = true;
  }
  if (!any) return false;
  t = sum;
  return true;
}

std::string time::get() const {
  if (t == 0) return "0s";
  char buf[64];
  char* p = buf;
  unsigned long long u = static_cast<unsigned long long>(t);
  if (t < 0) {
    *p++ = '-';
    *p++ = ' ';
    *p++ = ' ';
    // Unsigned negation also gives the magnitude of LLONG_MIN, whose negation as a signed value
    // would overflow.
    u = 0ULL - u;  // the magnitude, also of LLONG_MIN
  }
  const unsigned long long us = u % second;
  u /= second;
  const unsigned long long parts[4] = {u / secDay, u / secHour % hourDay, u / secMin % minHour,
                                       u % secMin};
  const char units[4] = {'d', 'h', 'm', 's'};
  bool first = true;
  for (int i = 0; i < 4; ++i) {
    // Zero units are skipped, except a seconds term that has only a fraction: 250000 microseconds
    // becomes ".25s".
    if (parts[i] == 0 && !(i == 3 && us != 0)) continue;
    if (!first) *p++ = ' ';
    first = false;
    if (parts[i] != 0) p = put(p, static_cast<long long>(parts[i]), 1);
    if (i == 3 && us != 0) {
      char digits[8];
      put(digits, static_cast<long long>(us), max_decimals);
      int n = max_decimals;
      while (digits[n - 1] == '0') --n;
      *p++ = '.';
      for (int k = 0; k < n; ++k) *p++ = digits[k];
    }
    *p++ = units[i];
  }
  return std::string(buf, static_cast<std::size_t>(p - buf));
}

std::string time::rgetstr(int decimals) const {
  char buf[64];
  char* p = buf;
  unsigned long long u = static_cast<unsigned long long>(t);
  if (t < 0) {
    *p++ = '-';
    u = 0ULL - u;
  }
  // The rounding step is added to the magnitude before the sign is applied, so rounding is the
  // same on both sides of zero.
  u += static_cast<unsigned long long>(half_unit(decimals));
  // Every whole day goes into k.day, so hours stay below 24.
  const clock k = clock_of(static_cast<long long>(u / minute));  // u / minute < 2^38
  const unsigned long long r = u % minute;
  p = put(p, k.day, 1);
  *p++ = ' ';
  p = put(p, k.hour, 1);
  *p++ = ':';
  p = put(p, k.minute, 1);
  *p++ = ':';
  p = put(p, static_cast<long long>(r / second), 1);
  p = put_fraction(p, static_cast<long long>(r % second), decimals);
  return std::string(buf, static_cast<std::size_t>(p - buf));
}

}  // namespace DT
