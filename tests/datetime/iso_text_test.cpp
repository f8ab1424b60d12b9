// The ISO date-time text DT::iso_text: hand-worked rows and, over many random
// points, the C library's calendar (gmtime) as an independent oracle.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "datetime/dts.h"

namespace {

// Counts are microseconds since 0000-03-01, so a day number times usDay is the count at midnight
// of that day.
const long long usDay = 86400000000LL;
const long long unixDay = 719468;                // day number of 01.01.1970
const long long lastCount = 128849018879999999;  // 24.03.4083 02:07:59.999999
const long long year10000 = 3652365 * usDay;     // 01.01.10000 00:00:00, day 3652365

// Fills the buffer with 'x' first so that a text written short or without its terminator shows up:
// strlen must then equal the length iso_text returns.
std::string iso(long long count, int decimals) {
  char out[DT::iso_text_size];
  std::memset(out, 'x', sizeof out);
  const int n = DT::iso_text(out, DT::date(count), decimals);
  EXPECT_EQ(std::strlen(out), static_cast<std::size_t>(n)) << count;
  return std::string(out);
}

// The text as the C library's calendar and printf give it.
std::string oracle(long long count, int decimals) {
  // Turns the count into Unix seconds by dropping the microseconds and subtracting the seconds
  // between 0000-03-01 and 1970-01-01.
  const std::time_t s = static_cast<std::time_t>(count / 1000000 - unixDay * 86400);
  std::tm tm{};
  if (gmtime_r(&s, &tm) == nullptr) return "gmtime failed";
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                        tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string text(buf, static_cast<std::size_t>(n));
  // The fraction is cut, never rounded, to at most six digits, so 7 decimals gives the same text
  // as 6.
  if (decimals > 0) {
    std::snprintf(buf, sizeof buf, "%06lld", count % 1000000);
    // The unit follows the number of written fraction digits, trailing zeros included: one digit
    // gives 100000, three give 1000 even for .120, and six or more give 1. Digits beyond the sixth
    // round half up, so .0000005 gives 1 and .00000049999 gives 0, and .9999996 at 23:59:59 on 31
    // December carries into the next year. An offset is taken off the local time: 13:05:07+05:30
    // is 07:35:07 UTC, and 23:59:59-23:59 is 23:58:59 on the next day.
    text += '.';
    text += std::string(buf).substr(0, static_cast<std::size_t>(decimals < 6 ? decimals : 6));
  }
  return text;
}

TEST(IsoText, HandWorkedRows) {
  struct Row {
    long long count;
    int decimals;
    const char* text;
  };
  const long long leap2000 = (730425 + 59) * usDay;  // 29.02.2000: day of 01.01.2000 + 59
  // 45296789012 microseconds is 12 * 3600 + 34 * 60 + 56 = 45296 seconds and 789012 microseconds,
  // hence 12:34:56.789012 on each row built from it.
  const Row rows[] = {
      {0, 0, "0000-03-01 00:00:00"},
      {0, 3, "0000-03-01 00:00:00.000"},
      {0, 6, "0000-03-01 00:00:00.000000"},
      {306 * usDay - 1, 6, "0000-12-31 23:59:59.999999"},
      {306 * usDay, 0, "0001-01-01 00:00:00"},
      {1460 * usDay, 0, "0004-02-29 00:00:00"},
      {leap2000 + 45296789012LL, 0, "2000-02-29 12:34:56"},
      {leap2000 + 45296789012LL, 1, "2000-02-29 12:34:56.7"},
      {leap2000 + 45296789012LL, 3, "2000-02-29 12:34:56.789"},
      {leap2000 + 45296789012LL, 6, "2000-02-29 12:34:56.789012"},
      {leap2000 + 45296789012LL, 9, "2000-02-29 12:34:56.789012"},
      {leap2000 + 45296789012LL, -1, "2000-02-29 12:34:56"},
      {leap2000 + 999999, 3, "2000-02-29 00:00:00.999"},  // cut, not rounded
      {unixDay * usDay, 0, "1970-01-01 00:00:00"},
      {year10000 - 1, 6, "9999-12-31 23:59:59.999999"},
      {year10000, 0, "10000-01-01 00:00:00"},
      {lastCount, 6, "4083-03-24 02:07:59.999999"},
      {LLONG_MAX, 6, "292277-03-10 04:00:54.775807"},
  };
  for (const Row& r : rows) EXPECT_EQ(iso(r.count, r.decimals), r.text) << r.count;
}

TEST(IsoText, UndefinedPointGivesEmptyText) {
  for (long long count : {-1LL, -2LL, LLONG_MIN}) {
    for (int decimals : {0, 3, 6}) {
      // The buffer starts non-empty, so an empty result proves iso_text wrote the terminator.
      char out[DT::iso_text_size] = "filled";
      EXPECT_EQ(DT::iso_text(out, DT::date(count), decimals), 0);
      EXPECT_STREQ(out, "");
    }
  }
  char out[DT::iso_text_size] = "filled";
  EXPECT_EQ(DT::iso_text(out, DT::date(), 6), 0);
  EXPECT_STREQ(out, "");
}

TEST(IsoText, AgreesWithTheCLibraryCalendar) {
  std::mt19937_64 rng(20240126);
  std::uniform_int_distribution<long long> years0to9999(0, year10000 - 1);
  std::uniform_int_distribution<long long> anyDefined(0, LLONG_MAX);
  std::uniform_int_distribution<int> decimals(0, 7);
  for (int i = 0; i < 20000; ++i) {
    // Three draws in four stay in years 0 to 9999, where the year has four padded digits; every
    // fourth may be any count up to LLONG_MAX, where the year grows past four digits.
    const long long count = i % 4 == 3 ? anyDefined(rng) : years0to9999(rng);
    const int d = decimals(rng);
    ASSERT_EQ(iso(count, d), oracle(count, d)) << count << " " << d;
  }
}

TEST(IsoText, AgreesWithTheDateTextOfTheSamePoint) {
  // The same fields as getstr, in the other order.
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<long long> points(0, lastCount);
  for (int i = 0; i < 2000; ++i) {
    const DT::date d(points(rng));
    const std::string dot = d.getstr(6);  // DD.MM.YYYY hh:mm:ss.ffffff
    // getstr(6) gives DD.MM.YYYY followed by the time, so characters 6 to 9 are the year, 3 and 4
    // the month, 0 and 1 the day, and everything from 10 on is the space and time; the cut holds
    // because counts up to lastCount keep the year at four digits.
    const std::string want =
        dot.substr(6, 4) + "-" + dot.substr(3, 2) + "-" + dot.substr(0, 2) + dot.substr(10);
    char out[DT::iso_text_size];
    DT::iso_text(out, d, 6);
    ASSERT_EQ(std::string(out), want);
  }
}

}  // namespace
