// Time spans: the span text both ways and the clock text.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>

#include "datetime/dts.h"

namespace {

using namespace std::string_literals;

TEST(SpanSet, ReadsValidTexts) {
  struct Row {
    std::string text;  // span text
    long long count;   // expected microseconds
  };
  const Row rows[] = {
      {"0s", 0},
      {"1", 1000000},
      {"1s", 1000000},
      {"1 s", 1000000},
      {" 5s ", 5000000},
      {".5", 500000},
      {".5s", 500000},
      {"5.", 5000000},
      {"1d 2h 3m 4.5s", 93784500000},
      {"1h30m", 5400000000},
      {"1h 30m", 5400000000},
      {"30m 1h", 5400000000},
      {"1 2", 3000000},
      {"1m1.25", 61250000},
      {"1h .5s", 3600500000},
      {"1.12345678s", 1123457},
      {"0.00000049", 0},
      {"0.0000005", 1},
      {"0.9999995", 1000000},
      {"2147483647s", 2147483647000000},
      {"2147483647h", 7730941129200000000},
      {"106751991d 4h 54.775807s", LLONG_MAX},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    DT::time span;
    EXPECT_TRUE(span.set(r.text));
    EXPECT_EQ(static_cast<long long>(span), r.count);
  }
}

TEST(SpanSet, FailsToZero) {
  const std::string texts[] = {
      "1.5m",  // a point only goes with seconds
      "5.m",
      "1.d",
      "-5s",  // no sign
      "5x",
      "5S",  // units are lower case
      "",
      "   ",
      "1s,",
      "1 .5",  // the point after a blank is taken as a unit
      "1\ts",  // only blanks are skipped
      "\t1s",
      "1s\t",
      ".",
      "s",
      "1..5",
      "1s\0"s,
      // A whole part beyond an int fails instead of wrapping into another number.
      "2147483648s",
      "4294967297",
      "99999999999999999999",
      // Terms and sums beyond the 64-bit count fail instead of overflowing.
      "2147483647d",
      "2147483647h 2147483647h",
      "106751991d 4h 54.775808s",
      "106751991d 4h 54.7758075",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    DT::time span(5000000);
    EXPECT_FALSE(span.set(text));
    EXPECT_EQ(static_cast<long long>(span), 0);
  }
}

TEST(SpanGet, WritesLargestUnitsFirst) {
  struct Row {
    long long count;   // microseconds
    const char* text;  // expected span text
  };
  const Row rows[] = {
      {0, "0s"},
      {1, ".000001s"},
      {500000, ".5s"},
      {1000000, "1s"},
      {1500000, "1.5s"},
      {60000000, "1m"},
      {3600000000, "1h"},
      {86400000000, "1d"},
      {90061000001, "1d 1h 1m 1.000001s"},
      {3600500000, "1h .5s"},
      {60250000, "1m .25s"},
      {123456789, "2m 3.456789s"},
      {86401000000, "1d 1s"},
      {-1000000, "-  1s"},
      {-500000, "-  .5s"},
      {LLONG_MAX, "106751991d 4h 54.775807s"},
      {LLONG_MIN, "-  106751991d 4h 54.775808s"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.count);
    EXPECT_EQ(DT::time(r.count).get(), r.text);
  }
}

// Every count of 0 or more, up to the largest, reads back from its span text.
TEST(SpanText, RoundTrip) {
  std::mt19937_64 random(88172645463325252u);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t state = random();
    const long long count = static_cast<long long>(state >> (1 + i % 63));  // spread of magnitudes
    const std::string text = DT::time(count).get();
    DT::time back;
    ASSERT_TRUE(back.set(text)) << count << " -> " << text;
    ASSERT_EQ(static_cast<long long>(back), count) << text;
  }
  DT::time back;
  ASSERT_TRUE(back.set(DT::time(LLONG_MAX).get()));
  EXPECT_EQ(static_cast<long long>(back), LLONG_MAX);
}

TEST(SpanRgetstr, RoundsTheClockText) {
  struct Row {
    long long count;   // microseconds
    int decimals;      // decimals asked for
    const char* text;  // expected clock text
  };
  const Row rows[] = {
      {90061234567, -1, "1 1:1:1"},
      {90061234567, 0, "1 1:1:1"},
      {90061234567, 1, "1 1:1:1.2"},
      {90061234567, 3, "1 1:1:1.235"},
      {90061234567, 6, "1 1:1:1.234567"},
      {90061234567, 8, "1 1:1:1.234567"},
      {0, 0, "0 0:0:0"},
      {0, 3, "0 0:0:0.000"},
      {59999999, 0, "0 0:1:0"},
      {86399999999, 2, "1 0:0:0.00"},  // the rounding carries into the day
      {-1500000, 0, "-0 0:0:2"},       // negative: the magnitude, rounded
      {-1500000, 1, "-0 0:0:1.5"},
      {128849018880000000, 0, "1491308 2:8:0"},  // 2^31 minutes
      {LLONG_MAX, 6, "106751991 4:0:54.775807"},
      {LLONG_MAX, 0, "106751991 4:0:55"},
      {LLONG_MIN, 0, "-106751991 4:0:55"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.count << ", " << r.decimals);
    const DT::time span(r.count);
    EXPECT_EQ(span.rgetstr(r.decimals), r.text);
    EXPECT_EQ(static_cast<long long>(span), r.count);
  }
}

}  // namespace
