// Date-time points: reading and writing the date text, the range of points,
// and arithmetic on the counts.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>

#include "datetime/dts.h"

namespace {

using namespace std::string_literals;

const long long lastCount = 128849018879999999;  // 24.03.4083 02:07:59.999999
const long long y2000 = 63108720000000000;       // 01.01.2000 00:00:00

TEST(Date, DefaultIsUndefined) {
  const DT::date d;
  EXPECT_FALSE(d.good());
  EXPECT_TRUE(!d);
  EXPECT_EQ(d.count(), DT::undefined_date);
  for (int decimals : {-1, 0, 3, 6, 9}) {
    EXPECT_EQ(d.getstr(decimals), "");
    EXPECT_EQ(d.rgetstr(decimals), "");
  }
}

TEST(DateSet, ValidTextsGiveTheirCount) {
  struct Row {
    std::string text;  // date-time text
    long long count;   // expected microseconds since 01.03.0000
  };
  const Row rows[] = {
      {"1 jan 2000 0:0:0", y2000},
      {"01.01.2000 00:00:00.000", y2000},
      {"31.12.1999 23:59:59.9999996", y2000},  // the fraction carries into the next second
      {"24.03.2023 13:05:07.123456", 63841698307123456},
      {"1.3.0 0:0:0", 0},
      {"24.3.4083 2:7:59.999999", lastCount},
      {"31.02.2001 0:0:0", 63145612800000000},
      {"1.1.2000 0:0:0\0junk"s, y2000},  // read up to the first NUL
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    DT::date d;
    EXPECT_TRUE(d.set(r.text));
    EXPECT_EQ(d.count(), r.count);
    EXPECT_EQ(DT::date(r.text).count(), r.count);
  }
}

TEST(DateSet, FailsOnInvalidAndOutOfRangeTexts) {
  struct Row {
    const char* text;  // date-time text
    bool minusOne;     // the count must be -1 (pre-epoch texts keep their own negative count)
  };
  const Row rows[] = {
      {"", true},
      {"1.1.2000", true},
      {"1.1.2000 0:0:0 x", true},
      {"1.1.0 0:0:0", false},  // valid, but before the epoch
      {"29.2.0 23:59:59", false},
      // After the last point whose minute count fits 32 bits: fail, never wrap.
      {"24.03.4083 02:08:00", true},
      {"25.03.4083 00:00:00", true},
      {"24.03.4083 02:07:59.9999996", true},  // carries past the last point
      {"1.1.4084 0:0:0", true},
      {"1.1.5879611 0:0:0", true},  // beyond the int day numbers
      {"31.12.2147483647 23:59:59.9999999", true},
      {"1.1.4294967296 0:0:0", true},  // year digits beyond an int
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    DT::date d(y2000);
    EXPECT_FALSE(d.set(r.text));
    EXPECT_FALSE(d.good());
    if (r.minusOne) {
      EXPECT_EQ(d.count(), -1);
    }
  }
}

TEST(DateGetstr, CutsAndRounds) {
  struct Row {
    long long count;    // microseconds since 01.03.0000
    int decimals;       // decimals asked for
    const char* cut;    // expected getstr
    const char* round;  // expected rgetstr
  };
  const Row rows[] = {
      {63841698307123456, -1, "24.03.2023 13:05:07", "24.03.2023 13:05:07"},
      {63841698307123456, 0, "24.03.2023 13:05:07", "24.03.2023 13:05:07"},
      {63841698307123456, 1, "24.03.2023 13:05:07.1", "24.03.2023 13:05:07.1"},
      {63841698307123456, 3, "24.03.2023 13:05:07.123", "24.03.2023 13:05:07.123"},
      {63841698307123456, 5, "24.03.2023 13:05:07.12345", "24.03.2023 13:05:07.12346"},
      {63841698307123456, 6, "24.03.2023 13:05:07.123456", "24.03.2023 13:05:07.123456"},
      {63841698307123456, 9, "24.03.2023 13:05:07.123456", "24.03.2023 13:05:07.123456"},
      {y2000, 6, "01.01.2000 00:00:00.000000", "01.01.2000 00:00:00.000000"},
      {63108763200500000, 0, "01.01.2000 12:00:00", "01.01.2000 12:00:01"},
      // The rounding carries through the date up to the year.
      {63108719999999600, 3, "31.12.1999 23:59:59.999", "01.01.2000 00:00:00.000"},
      {63145612800000000, 0, "03.03.2001 00:00:00", "03.03.2001 00:00:00"},
      {0, 6, "01.03.0000 00:00:00.000000", "01.03.0000 00:00:00.000000"},
      {lastCount, 6, "24.03.4083 02:07:59.999999", "24.03.4083 02:07:59.999999"},
      // Beyond the last point the fields are still exact.
      {lastCount, 0, "24.03.4083 02:07:59", "24.03.4083 02:08:00"},
      {lastCount + 1, 6, "24.03.4083 02:08:00.000000", "24.03.4083 02:08:00.000000"},
      {LLONG_MAX, 6, "10.03.292277 04:00:54.775807", "10.03.292277 04:00:54.775807"},
      {LLONG_MAX, 0, "10.03.292277 04:00:54", "10.03.292277 04:00:55"},
      {-1, 6, "", ""},
      {LLONG_MIN, 0, "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.count << ", " << r.decimals);
    const DT::date d(r.count);
    EXPECT_EQ(d.getstr(r.decimals), r.cut);
    EXPECT_EQ(d.rgetstr(r.decimals), r.round);
    EXPECT_EQ(d.count(), r.count);
  }
}

TEST(DateGet, LeavesArgumentsOfAnUndefinedPoint) {
  const DT::date d;
  std::string text = "kept";
  int f[7] = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_FALSE(d.get(text, 6));
  EXPECT_FALSE(d.rget(text, 0));
  EXPECT_FALSE(d.get(f));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(f[0], 1);
  EXPECT_EQ(f[6], 7);

  const DT::date good(63841698307123456);
  EXPECT_TRUE(good.get(text, 3));
  EXPECT_EQ(text, "24.03.2023 13:05:07.123");
  EXPECT_TRUE(good.rget(text, 0));
  EXPECT_EQ(text, "24.03.2023 13:05:07");
  EXPECT_TRUE(good.get(f));
  const int want[7] = {24, 3, 2023, 13, 5, 7, 123456};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f[i], want[i]) << "field " << i;
}

TEST(DateGetnc, NegativeCountsGiveTheTimeBeforeTheEpoch) {
  struct Row {
    long long count;  // microseconds
    int f[7];         // expected fields
  };
  const Row rows[] = {
      {-1, {29, 2, 0, 23, 59, 59, 999999}},
      {-86400000000LL * 60, {1, 1, 0, 0, 0, 0, 0}},
      {LLONG_MIN, {20, 2, -292277, 19, 59, 5, 224192}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.count);
    int f[7] = {};
    DT::date(r.count).getnc(f);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(f[i], r.f[i]) << "field " << i;
  }
}

TEST(DateSetnc, MinuteCountBeyond32BitsIsUndefined) {
  struct Row {
    int f[7];         // fields, unchecked
    long long count;  // expected count
  };
  const Row rows[] = {
      {{24, 3, 4083, 2, 7, 59, 999999}, lastCount},
      {{1, 3, 0, 0, 0, 0, -1}, -1},
      {{1, 3, 0, 0, 0, 90, 0}, 90000000},  // fields are not range checked
      {{24, 3, 4083, 2, 8, 0, 0}, -1},
      {{1, 1, INT_MAX, 0, 0, 0, 0}, -1},
      {{INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX}, -1},
      {{INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN}, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.count);
    DT::date d(y2000);
    d.setnc(r.f);
    EXPECT_EQ(d.count(), r.count);
  }
}

// Every count up to the last point reads back from its 6-decimal date text.
TEST(DateText, RoundTrip) {
  std::mt19937_64 random(88172645463325252u);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t state = random();
    long long c = static_cast<long long>(state % static_cast<std::uint64_t>(lastCount + 1));
    if (i % 4 == 1) c >>= (i % 50);  // also small counts
    if (i == 0) c = 0;
    if (i == 2) c = lastCount;
    const std::string text = DT::date(c).getstr(6);
    DT::date back;
    ASSERT_TRUE(back.set(text)) << c << " -> " << text;
    ASSERT_EQ(back.count(), c) << text;
    ASSERT_EQ(DT::date(c).rgetstr(6), text);
  }
}

TEST(DateArithmetic, WorksOnTheRawCounts) {
  const DT::date a("01.01.2000 00:00:00"), b("31.12.1999 00:00:00");
  EXPECT_EQ(static_cast<long long>(a - b), 86400000000);
  EXPECT_EQ((a - b).get(), "1d");
  EXPECT_EQ(static_cast<long long>(b - a), -86400000000);

  const DT::date undef;
  EXPECT_TRUE(undef <= DT::date(0LL));
  EXPECT_TRUE(DT::date(0LL) >= undef);
  EXPECT_FALSE(undef >= DT::date(0LL));
  EXPECT_TRUE(a <= a);
  EXPECT_TRUE(a >= a);

  EXPECT_EQ((undef + 1).getstr(0), "01.03.0000 00:00:00");  // int adds microseconds
  EXPECT_EQ((b + DT::time(86400000000)).count(), y2000);
  EXPECT_EQ((b + 86400000000LL).count(), y2000);
  DT::date c = b;
  c += DT::time(43200000000);
  c += 43200000000LL;
  c += 7;
  EXPECT_EQ(c.count(), y2000 + 7);
}

// The six comparisons and count() on the raw counts: an undefined point is
// earlier than every defined one, and undefined points order by their counts.
TEST(DateCompare, OrdersByTheRawCounts) {
  struct row {
    DT::date a, b;
    int order;  // -1: a before b, 0: the same point, 1: a after b
  };
  const DT::date undef, epoch(0LL), last(lastCount);
  const row rows[] = {
      {undef, undef, 0},
      {undef, DT::date(-1LL), 0},  // the undefined point is count -1
      {undef, epoch, -1},
      {epoch, undef, 1},
      {undef, last, -1},
      {DT::date(-5LL), undef, -1},  // another negative count
      {DT::date(LLONG_MIN), DT::date(-2LL), -1},
      {epoch, epoch, 0},
      {epoch, DT::date(1LL), -1},
      {DT::date("31.12.1999 23:59:59.999999"), DT::date(y2000), -1},
      {DT::date("1 jan 2000 0:0:0"), DT::date(y2000), 0},
      {last, DT::date(lastCount - 1), 1},
      {DT::date(LLONG_MAX), last, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.a.count()) + " vs " + std::to_string(r.b.count()));
    EXPECT_EQ(r.a == r.b, r.order == 0);
    EXPECT_EQ(r.a != r.b, r.order != 0);
    EXPECT_EQ(r.a < r.b, r.order < 0);
    EXPECT_EQ(r.a > r.b, r.order > 0);
    EXPECT_EQ(r.a <= r.b, r.order <= 0);
    EXPECT_EQ(r.a >= r.b, r.order >= 0);
    EXPECT_EQ(r.b<r.a, r.order> 0);  // the same pair the other way round
  }
  EXPECT_EQ(undef.count(), -1);
  EXPECT_EQ(epoch.count(), 0);
  EXPECT_EQ(DT::date(y2000).count(), y2000);
  EXPECT_EQ(last.count(), DT::last_count);
}

// Sums and differences beyond the 64-bit count are held at its limits
// instead of overflowing.
TEST(DateArithmetic, SaturatesAtThe64BitLimits) {
  const DT::date top(LLONG_MAX), bottom(LLONG_MIN);
  EXPECT_EQ((top + 1).count(), LLONG_MAX);
  EXPECT_EQ((top + LLONG_MAX).count(), LLONG_MAX);
  EXPECT_EQ((top + DT::time(1)).count(), LLONG_MAX);
  EXPECT_EQ((bottom + (-1)).count(), LLONG_MIN);
  EXPECT_EQ((bottom + LLONG_MIN).count(), LLONG_MIN);
  EXPECT_EQ(static_cast<long long>(top - bottom), LLONG_MAX);
  EXPECT_EQ(static_cast<long long>(bottom - top), LLONG_MIN);
  EXPECT_EQ(static_cast<long long>(bottom - DT::date(1LL)), LLONG_MIN);
  DT::date d = top;
  d += 5;
  d += 5LL;
  d += DT::time(5);
  EXPECT_EQ(d.count(), LLONG_MAX);
  d = bottom;
  d += -5;
  EXPECT_EQ(d.count(), LLONG_MIN);
}

}  // namespace
