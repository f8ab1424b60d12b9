// The ISO 8601 reader DT::read_iso: hand-worked texts, refused texts, and
// random instants with fractions and offsets against the C library's timegm.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "datetime/iso.h"
#include "tests/support/utc.h"

namespace {

using DT::iso_status;

using support::utc_count;

const long long sec = 1000000;  // microseconds
const long long min = 60 * sec;
const long long day = 1440 * min;

TEST(ReadIso, ReadsEveryForm) {
  struct row {
    const char* text;
    long long count;  // microseconds since 0000-03-01, UTC
    long long unit;   // the span the text names
    char separator;   // between date and time
    bool zoned;       // Z or an offset
    int offset;       // minutes east of UTC
  };
  const row rows[] = {
      {"2023-03-24", utc_count(2023, 3, 24, 0, 0, 0), day, '\0', false, 0},
      {"2023-03-24 13:05", utc_count(2023, 3, 24, 13, 5, 0), min, ' ', false, 0},
      {"2023-03-24T13:05", utc_count(2023, 3, 24, 13, 5, 0), min, 'T', false, 0},
      {"2023-03-24 13:05:07", utc_count(2023, 3, 24, 13, 5, 7), sec, ' ', false, 0},
      {"2023-03-24T13:05:07Z", utc_count(2023, 3, 24, 13, 5, 7), sec, 'T', true, 0},
      {"2023-03-24T13:05Z", utc_count(2023, 3, 24, 13, 5, 0), min, 'T', true, 0},
      {"2023-03-24T13:05:07.1", utc_count(2023, 3, 24, 13, 5, 7, 100000), 100000, 'T', false, 0},
      {"2023-03-24T13:05:07.120", utc_count(2023, 3, 24, 13, 5, 7, 120000), 1000, 'T', false, 0},
      {"2023-03-24T13:05:07.123456", utc_count(2023, 3, 24, 13, 5, 7, 123456), 1, 'T', false, 0},
      {"2023-03-24T13:05:07.1234567", utc_count(2023, 3, 24, 13, 5, 7, 123457), 1, 'T', false, 0},
      {"2023-03-24T13:05:07.0000005", utc_count(2023, 3, 24, 13, 5, 7, 1), 1, 'T', false, 0},
      {"2023-03-24T13:05:07.00000049999", utc_count(2023, 3, 24, 13, 5, 7), 1, 'T', false, 0},
      {"1999-12-31T23:59:59.9999996Z", utc_count(2000, 1, 1, 0, 0, 0), 1, 'T', true, 0},
      {"2023-03-24T13:05:07+05:30", utc_count(2023, 3, 24, 7, 35, 7), sec, 'T', true, 330},
      {"2023-03-24 00:15-01:00", utc_count(2023, 3, 24, 1, 15, 0), min, ' ', true, -60},
      {"2023-03-24T00:30+01:00", utc_count(2023, 3, 23, 23, 30, 0), min, 'T', true, 60},
      {"2023-03-24T13:05:07.5-00:00", utc_count(2023, 3, 24, 13, 5, 7, 500000), 100000, 'T', true,
       0},
      {"2023-03-24T23:59:59-23:59", utc_count(2023, 3, 25, 23, 58, 59), sec, 'T', true, -1439},
      {"2024-02-29", utc_count(2024, 2, 29, 0, 0, 0), day, '\0', false, 0},
      {"2000-02-29", utc_count(2000, 2, 29, 0, 0, 0), day, '\0', false, 0},
      {"1900-02-28", utc_count(1900, 2, 28, 0, 0, 0), day, '\0', false, 0},
      {"0000-03-01", 0, day, '\0', false, 0},  // the epoch
      {"0000-03-01T01:00+01:00", 0, min, 'T', true, 60},
      {"4083-03-24T02:07:59.999999Z", DT::last_count, 1, 'T', true, 0},  // the last point
      {"4083-03-24T03:07:59+01:00", DT::last_count - 999999, sec, 'T', true, 60},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const DT::iso_reading got = DT::read_iso(r.text);
    // ASSERT rather than EXPECT, so a refused text does not go on to compare the fields of the
    // failed reading.
    ASSERT_EQ(got.status, iso_status::ok);
    EXPECT_EQ(got.at.count(), r.count);
    EXPECT_EQ(got.unit, r.unit);
    EXPECT_EQ(got.separator, r.separator);
    EXPECT_EQ(got.zoned, r.zoned);
    EXPECT_EQ(got.offset, r.offset);
  }
}

// The status tells three refusals apart: malformed for text not in one of the accepted shapes,
// bad_field for a well-shaped field out of its calendar range, and outside for a valid instant
// before the epoch or after DT::last_count once the offset and rounding are applied; for example
// 0000-03-01T00:59+01:00 is 23:59 UTC on 29 February of year 0.
TEST(ReadIso, RefusesWithTheReason) {
  struct row {
    std::string text;
    iso_status status;
  };
  const iso_status malformed = iso_status::malformed, bad = iso_status::bad_field,
                   outside = iso_status::outside;
  // The two std::string rows keep a NUL inside the text's length, so the reader sees one more
  // character after a complete form and must refuse it rather than stop at the NUL.
  const row rows[] = {
      {"", malformed},
      {"2023-3-24", malformed},
      {"23-03-24", malformed},
      {"+2023-03-24", malformed},
      {"2023/03/24", malformed},
      {"20230324", malformed},
      {" 2023-03-24", malformed},
      {"2023-03-24 ", malformed},
      {"2023-03-24T", malformed},
      {"2023-03-24t13:05", malformed},
      {"2023-03-24  13:05", malformed},
      {"2023-03-24\t13:05", malformed},
      {"2023-03-24T13", malformed},
      {"2023-03-24T1305", malformed},
      {"2023-03-24T13:5", malformed},
      {"2023-03-24T13:05:", malformed},
      {"2023-03-24T13:05:7", malformed},
      {"2023-03-24T13:05:07.", malformed},
      {"2023-03-24T13:05:07,5", malformed},
      {"2023-03-24T13:05.5", malformed},  // a fraction only after the seconds
      {"2023-03-24Z", malformed},         // a zone only after a time
      {"2023-03-24T13:05z", malformed},
      {"2023-03-24T13:05+01", malformed},
      {"2023-03-24T13:05+0100", malformed},
      {"2023-03-24T13:05+1:00", malformed},
      {"2023-03-24T13:05Z+01:00", malformed},
      {"2023-03-24T13:05:07Z ", malformed},
      {std::string("2023-03-24\0", 11), malformed},
      {std::string("2023-03-24T13:05\0", 17), malformed},
      {"2023-03-24T13:05:07.5x", malformed},
      {"2023-00-24", bad},
      {"2023-13-24", bad},
      {"2023-03-00", bad},
      {"2023-03-32", bad},
      {"2023-02-29", bad},  // not a leap year
      {"1900-02-29", bad},
      {"2023-04-31", bad},
      {"2023-03-24T24:00", bad},
      {"2023-03-24T23:60", bad},
      {"2023-03-24T23:59:60Z", bad},  // no leap second
      {"2023-03-24T13:05+24:00", bad},
      {"2023-03-24T13:05-00:60", bad},
      {"0000-01-01", outside},  // before the epoch
      {"0000-02-29T23:59:59.999999Z", outside},
      {"0000-03-01T00:59+01:00", outside},
      {"4083-03-24T02:08", outside},
      {"4083-03-24T02:07:59.9999995Z", outside},  // rounds up past the last point
      {"4083-03-24T02:07-00:01", outside},
      {"9999-12-31T23:59:59", outside},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const DT::iso_reading got = DT::read_iso(r.text);
    EXPECT_EQ(got.status, r.status);
    // Every refusal must also leave the reading's instant not good.
    EXPECT_FALSE(got.at.good());
  }
}

// Random instants of every form: the reading against timegm of the same
// fields, the offset taken off and the fraction rounded half up exactly.
TEST(ReadIso, RandomInstantsAgreeWithTimegm) {
  // A fixed seed makes every run draw the same 100000 texts.
  std::mt19937_64 rng(8601);
  int outside = 0;
  for (int i = 0; i < 100000; ++i) {
    // Days stop at 28 so that every drawn date exists in every month and year, and years run 0 to
    // 4083 so that only the range check can refuse a text.
    const int y = static_cast<int>(rng() % 4084), mo = 1 + static_cast<int>(rng() % 12);
    const int d = 1 + static_cast<int>(rng() % 28), h = static_cast<int>(rng() % 24);
    const int mi = static_cast<int>(rng() % 60), s = static_cast<int>(rng() % 60);
    const int form = static_cast<int>(rng() % 4);  // date alone, minute, second, fraction
    char text[64];
    int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, mo, d);
    long long want = utc_count(y, mo, d, 0, 0, 0);
    if (form > 0) {
      n += std::snprintf(text + n, sizeof text - n, "%c%02d:%02d", rng() % 2 ? 'T' : ' ', h, mi);
      want += h * 3600LL * sec + mi * min;
    }
    if (form > 1) {
      n += std::snprintf(text + n, sizeof text - n, ":%02d", s);
      want += s * sec;
    }
    if (form > 2) {
      const int digits = 1 + static_cast<int>(rng() % 9);
      long long scale = 1;
      for (int k = 0; k < digits; ++k) scale *= 10;
      const long long fraction =
          static_cast<long long>(rng() % static_cast<unsigned long long>(scale));
      n += std::snprintf(text + n, sizeof text - n, ".%0*lld", digits, fraction);
      // Rounds half up in exact integer arithmetic: for .0000005, digits 7 and scale 10000000 give
      // (5 * 1000000 * 2 + 10000000) / 20000000 = 1, while for .0000004 they give 18000000 /
      // 20000000 = 0.
      want += (fraction * sec * 2 + scale) / (2 * scale);  // half up
    }
    // A zone is added only after a time, since a date alone with a zone is malformed; nothing
    // follows it, so n is not advanced.
    if (form > 0 && rng() % 2) {
      const int zone = static_cast<int>(rng() % 3);
      if (zone == 0) {
        std::snprintf(text + n, sizeof text - n, "Z");
      } else {
        const int oh = static_cast<int>(rng() % 24), om = static_cast<int>(rng() % 60);
        std::snprintf(text + n, sizeof text - n, "%c%02d:%02d", zone == 1 ? '+' : '-', oh, om);
        // An offset east is taken off: +01:30 subtracts 90 minutes, and -01:30 adds them.
        want -= (zone == 1 ? 1 : -1) * (oh * 60LL + om) * min;
      }
    }
    SCOPED_TRACE(text);
    const DT::iso_reading got = DT::read_iso(text);
    // The expected count alone decides the status: January and February of year 0, a late date in
    // 4083, or an offset that pushes the instant past either end must give outside.
    if (want < 0 || want > DT::last_count) {
      ++outside;
      ASSERT_EQ(got.status, iso_status::outside);
    } else {
      ASSERT_EQ(got.status, iso_status::ok);
      ASSERT_EQ(got.at.count(), want);
    }
  }
  // Checks that the random draws did reach past the ends, so the outside branch was exercised at
  // all.
  EXPECT_GT(outside, 0);  // the ends of the range came up
}

}  // namespace
