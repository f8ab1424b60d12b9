#include "datetime/tt2000.h"

#include <iterator>

#include "datetime/fields.h"

namespace DT {

namespace {

constexpr long long nsUs = tt2000_per_microsecond;
constexpr long long ttMinusTai = 32184000000;  // TT - TAI in nanoseconds, fixed by definition
constexpr long long nsSec = second * nsUs;     // nanoseconds in a second

// TAI-UTC from the first day of a month on, as the IERS announced it: whole
// seconds since 1972-01-01 (10 s then), one more at every leap second.
struct step {
  int year;
  int month;   // 1 (a leap second at the end of December) or 7 (at the end of June)
  int taiUtc;  // seconds
};
const step steps[] = {
    {1972, 1, 10}, {1972, 7, 11}, {1973, 1, 12}, {1974, 1, 13}, {1975, 1, 14}, {1976, 1, 15},
    {1977, 1, 16}, {1978, 1, 17}, {1979, 1, 18}, {1980, 1, 19}, {1981, 7, 20}, {1982, 7, 21},
    {1983, 7, 22}, {1985, 7, 23}, {1988, 1, 24}, {1990, 1, 25}, {1991, 1, 26}, {1992, 7, 27},
    {1993, 7, 28}, {1994, 7, 29}, {1996, 1, 30}, {1997, 7, 31}, {1999, 1, 32}, {2006, 1, 33},
    {2009, 1, 34}, {2012, 7, 35}, {2015, 7, 36}, {2017, 1, 37},
};
constexpr int stepCount = static_cast<int>(std::size(steps));

// The steps as date-time counts, computed once.
struct stepCounts {
  long long at[stepCount];
  stepCounts() {
    for (int k = 0; k < stepCount; ++k) at[k] = absDay(1, steps[k].month, steps[k].year) * day;
  }
};

const stepCounts& stepStarts() {
  static const stepCounts s;
  return s;
}

// 2000-01-01 12:00:00, the date-time count of the TT2000 epoch's clock reading.
long long epochCount() {
  static const long long c = absDay(1, 1, 2000) * day + 12 * hour;
  return c;
}

}  // namespace

bool tt2000(const date& utc, long long& tt2000) {
  if (!utc.good()) return false;
  const long long t = utc.count();
  const stepCounts& s = stepStarts();
  // Recent times are the common case: search from the newest step back.
  int k = stepCount - 1;
  while (k >= 0 && t < s.at[k]) --k;
  if (k < 0) return false;
  long long ns;
  if (__builtin_mul_overflow(t - epochCount(), nsUs, &ns) ||
      __builtin_add_overflow(ns, steps[k].taiUtc * nsSec + ttMinusTai, &ns))
    return false;
  tt2000 = ns;
  return true;
}

}  // namespace DT
