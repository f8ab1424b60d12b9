// The IAGA-2002 fields: hand-worked rows (the reserved values, rounding ties,
// what does not fit) and, over random values and points, printf's "%10.2f"
// and the C library's calendar.
#include "text/iaga2002.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <random>
#include <string>

namespace {

const long long usDay = 86400000000LL;
const long long unixDay = 719468;             // day number of 01.01.1970
const long long year10000 = 3652365 * usDay;  // 01.01.10000 00:00:00

std::string value(double v) {
  char out[text::iaga_value_width + 1] = {};
  text::iaga_value(out, v);
  return out;
}

TEST(IagaFields, ValueHandWorkedRows) {
  struct Row {
    double v;
    const char* field;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
      {0, "      0.00"},
      {18234.56, "  18234.56"},
      {45678.125, "  45678.12"},  // an exact tie: to the even digit
      {45678.375, "  45678.38"},
      {-0.001, "     -0.00"},
      {999999.99, " 999999.99"},   // nine characters: the widest that fits
      {999999.995, " 999999.99"},  // 999999.99499999999534...
      {999999.996, "  99999.00"},  // "1000000.00" does not fit
      {-99999.99, " -99999.99"},
      {-99999.996, "  99999.00"},  // "-100000.00"
      {99999.0, "  99999.00"},     // a true value that reads as missing
      {2.0e38, "  99999.00"},      // the undefined marker of a dataset
      {inf, "  99999.00"},
      {-inf, "  99999.00"},
      {std::nan(""), "  99999.00"},
  };
  for (const Row& r : rows) EXPECT_EQ(value(r.v), r.field) << r.v;
  EXPECT_EQ(std::string(text::iaga_missing), "  99999.00");
  EXPECT_EQ(std::string(text::iaga_unrecorded), "  88888.00");
}

TEST(IagaFields, ValueAgreesWithPrintf) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> near_edge(-1.5e6, 1.5e6);
  std::uniform_real_distribution<double> field_values(-70000, 70000);
  for (int i = 0; i < 50000; ++i) {
    const double v = i % 2 ? near_edge(rng) : field_values(rng);
    char want[64];
    const int n = std::snprintf(want, sizeof want, "%10.2f", v);
    // printf widens a text that does not fit the nine characters after 1X.
    ASSERT_EQ(value(v), n == 10 && want[0] == ' ' ? want : "  99999.00") << v;
  }
}

std::string time_field(long long count) {
  char out[text::iaga_time_width + 1] = {};
  if (!text::iaga_time(out, DT::date(count))) return "refused";
  return out;
}

TEST(IagaFields, TimeHandWorkedRows) {
  struct Row {
    long long count;  // microseconds since 01.03.0000
    const char* field;
  };
  const long long unix0 = unixDay * usDay;
  const long long y2024 = unix0 + 19723 * usDay;  // 01.01.2024
  const Row rows[] = {
      {0, "0000-03-01 00:00:00.000 061"},  // year 0 is a leap year
      {unix0, "1970-01-01 00:00:00.000 001"},
      {y2024 + 59 * usDay, "2024-02-29 00:00:00.000 060"},
      {y2024 + 60 * usDay + 1999, "2024-03-01 00:00:00.001 061"},  // milliseconds cut
      {y2024 + 366 * usDay - 1, "2024-12-31 23:59:59.999 366"},
      {y2024 + 366 * usDay, "2025-01-01 00:00:00.000 001"},
      {year10000 - 1, "9999-12-31 23:59:59.999 365"},
      {year10000, "refused"},  // five digits of year
      {LLONG_MAX, "refused"},
      {-1, "refused"},  // undefined
  };
  for (const Row& r : rows) EXPECT_EQ(time_field(r.count), r.field) << r.count;
}

TEST(IagaFields, TimeAgreesWithTheCLibraryCalendar) {
  std::mt19937_64 rng(19);
  std::uniform_int_distribution<long long> points(0, year10000 - 1);
  for (int i = 0; i < 20000; ++i) {
    const long long count = points(rng);
    const std::time_t s = static_cast<std::time_t>(count / 1000000 - unixDay * 86400);
    std::tm tm{};
    ASSERT_NE(gmtime_r(&s, &tm), nullptr);
    char want[64];
    std::snprintf(want, sizeof want, "%04d-%02d-%02d %02d:%02d:%02d.%03lld %03d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  count % 1000000 / 1000, tm.tm_yday + 1);
    ASSERT_EQ(time_field(count), want) << count;
  }
}

TEST(IagaFields, Coordinates) {
  struct Row {
    double degrees;
    const char* latitude;
    const char* longitude;  // degrees east, 0..360
  };
  const Row rows[] = {
      {52.384, "52.384", "52.384"},
      {21.116, "21.116", "21.116"},
      {0.0, "0.000", "0.000"},
      {-0.0, "0.000", "0.000"},
      {-0.0004, "0.000", "360.000"},     // rounds to -0.000; 359.9996 east
      {-52.3845, "-52.385", "307.615"},  // -52.384500000000002728; 307.615499999999997272
      {-179.9999, "-180.000", "180.000"},
      {360.0, "360.000", "360.000"},
      {-361.0, "-361.000", "-1.000"},  // 360 added once
      {1e20, "100000000000000000000.000", "100000000000000000000.000"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.degrees);
    EXPECT_EQ(text::iaga_latitude(r.degrees), r.latitude);
    EXPECT_EQ(text::iaga_longitude(r.degrees), r.longitude);
  }
  // The largest double has 309 digits before the point.
  const double most = std::numeric_limits<double>::max();
  char want[400];
  std::snprintf(want, sizeof want, "%.3f", most);
  EXPECT_EQ(text::iaga_latitude(most), want);
  EXPECT_EQ(text::iaga_longitude(-most), std::string("-") + want);
}

}  // namespace
