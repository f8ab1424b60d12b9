// TT2000 counts of UTC points: the worked values of the format, every day and
// every leap second since 1972 against the system's time zone database with
// leap seconds, and the points that have no count.
#include "datetime/tt2000.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "datetime/dts.h"

namespace {

const long long sec = 1000000000;  // nanoseconds

DT::date at(const char* text) {
  return DT::date(std::string(text));
}

TEST(Tt2000, WorkedValues) {
  struct Row {
    const char* utc;   // UTC date-time text
    long long tt2000;  // nanoseconds
  };
  const Row rows[] = {
      {"01.01.2000 11:58:55.816", 0},
      {"01.01.2000 12:00:00", 64184000000},
      {"01.01.2017 00:00:00", 536500869184000000},
      {"31.12.2016 23:59:59", 536500867184000000},  // two SI seconds earlier: the leap second
      {"31.12.2016 23:59:59.999999", 536500868183999000},
      {"24.03.2023 00:00:00", 732888069184000000},
      {"01.01.1972 00:00:00", -883655957816000000},  // the first point of the table
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.utc);
    long long t = 0;
    ASSERT_TRUE(DT::tt2000(at(r.utc), t));
    EXPECT_EQ(t, r.tt2000);
  }
}

TEST(Tt2000, RefusesPointsWithoutACount) {
  struct Row {
    const char* why;
    DT::date utc;
  };
  const Row rows[] = {
      {"undefined point", DT::date()},
      {"before the first leap-second entry", at("31.12.1971 23:59:59.999999")},
      {"far before it", at("01.03.0000 00:00:00")},
      {"past the 64-bit count", at("11.04.2292 11:46:07.670776")},
      {"last point of DT::date", at("24.03.4083 02:07:59.999999")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    long long t = 42;
    EXPECT_FALSE(DT::tt2000(r.utc, t));
    EXPECT_EQ(t, 42);
  }
  long long t = 0;
  EXPECT_TRUE(DT::tt2000(at("11.04.2292 11:46:07.670775"), t));  // the last point with a count
  EXPECT_EQ(t, 9223372036854775000);
}

// The seconds since 1970 that the time zone right/UTC gives a UTC clock
// reading: it counts leap seconds, as TAI does (less 10 s).
class RightUtc {
 public:
  RightUtc() {
    const char* tz = std::getenv("TZ");
    had = tz != nullptr;
    if (had) old = tz;
    setenv("TZ", "right/UTC", 1);
    tzset();
  }
  ~RightUtc() {
    if (had)
      setenv("TZ", old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  long long seconds(int year, int month, int day, int hour, int minute, int second) const {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<long long>(std::mktime(&tm));
  }

 private:
  bool had = false;
  std::string old;
};

// TT2000 is TAI-based: between two UTC readings it counts the SI seconds the
// leap-second-aware zone counts. Every midnight and every last second of a
// day from 1972 to 2030 (the leap seconds are last seconds of a day).
TEST(Tt2000, EveryDayAgainstTheLeapSecondTimeZone) {
  if (access("/usr/share/zoneinfo/right/UTC", R_OK) != 0)
    GTEST_SKIP() << "no /usr/share/zoneinfo/right/UTC (package tzdata) to compare with";
  const RightUtc zone;
  // 2000-01-01 11:58:55.816 UTC is TT2000 0.
  const long long zero = zone.seconds(2000, 1, 1, 11, 58, 55) * sec + 816000000;
  int leaps = 0;
  for (int year = 1972; year <= 2030; ++year)
    for (int month = 1; month <= 12; ++month)
      for (int day = 1; day <= DT::lMonth(month, year); ++day) {
        int f[7] = {day, month, year, 0, 0, 0, 0};
        DT::date midnight;
        midnight.setnc(f);
        long long t = 0;
        ASSERT_TRUE(DT::tt2000(midnight, t)) << midnight.getstr(0);
        ASSERT_EQ(t, zone.seconds(year, month, day, 0, 0, 0) * sec - zero) << midnight.getstr(0);
        long long last = 0;
        ASSERT_TRUE(DT::tt2000(midnight + 86399000000LL, last));
        ASSERT_EQ(last, zone.seconds(year, month, day, 23, 59, 59) * sec - zero)
            << midnight.getstr(0);
        long long next = 0;
        ASSERT_TRUE(DT::tt2000(midnight + 86400000000LL, next));
        if (next - last == 2 * sec) ++leaps;
      }
  EXPECT_EQ(leaps, 27);  // the leap seconds from 1972 to 2016
}

}  // namespace
