// The time texts: hand-worked rows, the UTC text against the C library's
// calendar (gmtime) over random points, and spans read back as seconds.
#include "text/time.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>

namespace {

const long long usDay = 86400000000LL;
const long long unixDay = 719468;             // day number of 01.01.1970
const long long year10000 = 3652365 * usDay;  // 01.01.10000 00:00:00

// `out` is pre-filled, so an undefined date must still write a terminator: the -1 row expects ""
// and not "filled". The returned count must equal the string's length.
std::string date_text(long long count) {
  char out[DT::iso_text_size] = "filled";
  const int n = text::date_text(out, DT::date(count));
  EXPECT_EQ(std::string(out).size(), static_cast<std::size_t>(n));
  return out;
}

TEST(TimeTexts, HandWorkedRows) {
  struct Row {
    long long count;  // microseconds since 01.03.0000
    const char* date;
    const char* utc;
  };
  const long long unix0 = unixDay * usDay;
  const Row rows[] = {
      {0, "0000-03-01", "0000-03-01T00:00:00Z"},
      {unix0, "1970-01-01", "1970-01-01T00:00:00Z"},
      {unix0 + 250000, "1970-01-01", "1970-01-01T00:00:00.25Z"},
      {unix0 + 1, "1970-01-01", "1970-01-01T00:00:00.000001Z"},
      {unix0 + 100000, "1970-01-01", "1970-01-01T00:00:00.1Z"},
      {unix0 + 59999999, "1970-01-01", "1970-01-01T00:00:59.999999Z"},
      {year10000 - 1, "9999-12-31", "9999-12-31T23:59:59.999999Z"},
      {-1, "", ""},
      {LLONG_MIN, "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.utc);
    EXPECT_EQ(date_text(r.count), r.date);
    // Undefined times (-1, `LLONG_MIN`) give empty texts. Otherwise the fraction appears only when
    // non-zero and without trailing zeros, so 250000 µs gives ".25".
    EXPECT_EQ(text::utc_text(DT::date(r.count)), r.utc);
  }
}

TEST(TimeTexts, UtcAgreesWithTheCLibraryCalendar) {
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<long long> points(0, year10000 - 1);
  std::uniform_int_distribution<int> fraction_kind(0, 3);
  for (int i = 0; i < 20000; ++i) {
    long long count = points(rng);
    // Whole seconds and milliseconds as often as any fraction.
    const int kind = fraction_kind(rng);
    // Kinds 0 and 1 cut the count to whole seconds and whole milliseconds; kinds 2 and 3 keep any
    // microsecond.
    if (kind == 0) count -= count % 1000000;
    if (kind == 1) count -= count % 1000;
    // `count / 1000000` counts seconds from 01.03.0000; subtracting the Unix day's seconds gives
    // Unix time, which is negative before 1970. For example, `count = unixDay * usDay` gives 0.
    const std::time_t s = static_cast<std::time_t>(count / 1000000 - unixDay * 86400);
    std::tm tm{};
    ASSERT_NE(gmtime_r(&s, &tm), nullptr);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string want = buf;
    if (count % 1000000 != 0) {
      // Six zero-padded digits with trailing zeros then removed: 250000 gives ".250000" and then
      // ".25".
      std::snprintf(buf, sizeof buf, ".%06lld", count % 1000000);
      std::string frac = buf;
      while (frac.back() == '0') frac.pop_back();
      want += frac;
    }
    want += 'Z';
    ASSERT_EQ(text::utc_text(DT::date(count)), want) << count;
    // The date text must match the first ten characters of the UTC text.
    ASSERT_EQ(date_text(count), want.substr(0, 10)) << count;
  }
}

TEST(TimeTexts, SecondsOfASpan) {
  struct Row {
    long long us;
    const char* text;
  };
  const Row rows[] = {
      {0, "0"},
      {1000000, "1"},
      {60000000, "60"},
      {500000, "0.5"},
      {1, "0.000001"},
      {1250000, "1.25"},
      {-1250000, "-1.25"},
      {86400000000, "86400"},
      {LLONG_MAX, "9223372036854.775807"},
  };
  for (const Row& r : rows) EXPECT_EQ(text::seconds_text(r.us), r.text) << r.us;

  // The span reader takes a number without a unit as seconds: every span
  // that is not negative and whose seconds fit its int reads back.
  std::mt19937_64 rng(13);
  // The largest span is `INT_MAX` whole seconds plus 999999 microseconds.
  std::uniform_int_distribution<long long> spans(0, INT_MAX * 1000000LL + 999999);
  std::uniform_int_distribution<long long> short_spans(0, 100000000);
  for (int i = 0; i < 20000; ++i) {
    const long long us = i % 2 ? spans(rng) : short_spans(rng);
    DT::time back;
    ASSERT_TRUE(back.set(text::seconds_text(us))) << us;
    // Casting the parsed `DT::time` to long long gives its microseconds, which must equal the span
    // written.
    ASSERT_EQ(static_cast<long long>(back), us);
  }
}

}  // namespace
