// Calendar day arithmetic: number and fraction reading, the date text both
// ways, and day numbers checked against independent calendar computations.
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>

#include "datetime/dts.h"

namespace {

// The test's own calendar: the leap rule and a month-length table.
bool leap(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}
int monthLength(int month, int year) {
  static const int len[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : len[month - 1];
}

TEST(Ird, ReadsDigitRuns) {
  struct Row {
    const char* text;  // input, read from position 0
    bool skipws;       // skip white space first
    int value;         // expected result
    int pos;           // expected position afterwards
  };
  const Row rows[] = {
      {"12x", false, 12, 2},
      {"  12x", true, 12, 4},
      {" \t\n\v\f\r7", true, 7, 7},
      {"  12", false, -1, 0},  // white space not skipped: no digit here
      {"  x", true, -1, 2},    // position stays after the skipped white space
      {"-5", true, -1, 0},     // no sign
      {"", true, -1, 0},
      {"007", false, 7, 3},
      {"2147483647", false, INT_MAX, 10},
      // Digit runs beyond an int fail instead of wrapping; the digits are consumed.
      {"2147483648", false, -1, 10},
      {"4294967297:", false, -1, 10},
      {"99999999999999999999999 ", false, -1, 23},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    int pos = 0;
    EXPECT_EQ(DT::ird(pos, r.text, r.skipws), r.value);
    EXPECT_EQ(pos, r.pos);
  }
}

TEST(Frd, RoundsSevenDigitsToMicroseconds) {
  struct Row {
    const char* text;  // starts at the decimal point
    int value;         // microseconds
    int pos;           // position after the digits
  };
  const Row rows[] = {
      {".1234567", 123457, 8},
      {".12345678", 123457, 9},
      {".00000049", 0, 9},
      {".0000005", 1, 8},
      {".9999995", 1000000, 8},
      {".9999994", 999999, 8},
      {".5x", 500000, 2},
      {".", 0, 1},
      {". 5", 0, 1},
      {".000001999999999999999999", 2, 25},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    int pos = 0;
    EXPECT_EQ(DT::frd(pos, r.text), r.value);
    EXPECT_EQ(pos, r.pos);
  }
}

TEST(SetDate, ReadsBothForms) {
  struct Row {
    const char* text;  // date-time text
    int f[7];          // expected fields: day, month, year, hour, minute, second, microsecond
  };
  const Row rows[] = {
      {"1 jan 2000 0:0:0", {1, 1, 2000, 0, 0, 0, 0}},
      {"  5 MAR 1999 1:2:3.5  ", {5, 3, 1999, 1, 2, 3, 500000}},
      {"5  mar1999 1:2:3", {5, 3, 1999, 1, 2, 3, 0}},
      {"7 dEc 12 1:2:3", {7, 12, 12, 1, 2, 3, 0}},
      {"24.03.2023 13:05:07.123", {24, 3, 2023, 13, 5, 7, 123000}},
      {"1.1.2000\t0:0:0", {1, 1, 2000, 0, 0, 0, 0}},
      {"1.1.2000 0:0:0.", {1, 1, 2000, 0, 0, 0, 0}},
      {"1.1.2000 0:0:0.1234567", {1, 1, 2000, 0, 0, 0, 123457}},
      {"31.12.1999 23:59:59.9999996", {31, 12, 1999, 23, 59, 59, 1000000}},
      {"31.02.2001 0:0:0", {31, 2, 2001, 0, 0, 0, 0}},  // the day is checked against 1..31 only
      {"1.3.0 0:0:0\n", {1, 3, 0, 0, 0, 0, 0}},
      {"01.01.99 00:00:00", {1, 1, 99, 0, 0, 0, 0}},
      {"1.1.2147483647 0:0:0", {1, 1, INT_MAX, 0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    int f[7] = {-9, -9, -9, -9, -9, -9, -9};
    ASSERT_TRUE(DT::setDate(f, r.text));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(f[i], r.f[i]) << "field " << i;
  }
}

TEST(SetDate, RejectsInvalidTexts) {
  const char* const texts[] = {
      "",
      "   ",
      "5 March 1999 1:2:3",  // full month name
      "5\tmar 1999 1:2:3",   // tab after the day
      "5 xyz 1999 1:2:3",    // no such month
      "5 ma",                // text ends inside the month
      "01.02.2000",          // no time
      "01.02.2000 12:00",    // no seconds
      "1.1.2000 0: 0:0",     // white space before the minute
      "1.1.2000 0:0: 0",     // white space before the second
      "0.1.2000 0:0:0",      // day 0
      "32.1.2000 0:0:0",     // day 32
      "1.0.2000 0:0:0",      // month 0
      "1.13.2000 0:0:0",     // month 13
      "1.1.2000 24:0:0",     // hour 24
      "1.1.2000 0:60:0",     // minute 60
      "1.1.2000 0:0:60",     // leap second
      "1-1-2000 0:0:0",      // hyphens
      "1.1.2000 0:0:0 x",    // trailing character
      "1.1.2000 0:0:0,5",
      "1.1. 2000 0:0:0",  // white space before the numeric year
      "1.1.2000 -1:0:0",
      "1.1.2000 0:0:0.5.",
      "4294967297.1.2000 0:0:0",  // day that would wrap to 1
      "1.4294967297.2000 0:0:0",  // month that would wrap to 1
      "1.1.4294967296 0:0:0",     // year that would wrap to 0
      "1.1.2000 4294967296:0:0",  // hour that would wrap to 0
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    int f[7];
    EXPECT_FALSE(DT::setDate(f, text));
  }
}

TEST(GetDate, WritesPaddedFieldsAndCutFraction) {
  struct Row {
    int f[7];          // fields
    int decimals;      // number of decimals asked for
    const char* text;  // expected date text
  };
  const Row rows[] = {
      {{24, 3, 2023, 13, 5, 7, 123456}, 0, "24.03.2023 13:05:07"},
      {{24, 3, 2023, 13, 5, 7, 123456}, -1, "24.03.2023 13:05:07"},
      {{24, 3, 2023, 13, 5, 7, 123456}, 1, "24.03.2023 13:05:07.1"},
      {{24, 3, 2023, 13, 5, 7, 123456}, 3, "24.03.2023 13:05:07.123"},
      {{24, 3, 2023, 13, 5, 7, 123456}, 6, "24.03.2023 13:05:07.123456"},
      {{24, 3, 2023, 13, 5, 7, 123456}, 9, "24.03.2023 13:05:07.123456"},
      {{24, 3, 2023, 13, 5, 7, 999999}, 2, "24.03.2023 13:05:07.99"},
      {{1, 1, 99, 0, 0, 0, 5}, 6, "01.01.0099 00:00:00.000005"},
      {{1, 1, 12345, 0, 0, 0, 0}, 0, "01.01.12345 00:00:00"},
      {{31, 12, -1, 0, 0, 0, 0}, 0, "31.12.-0001 00:00:00"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(DT::getDate(r.f, r.decimals), r.text);
  }
}

TEST(AbsDay, KnownDayNumbers) {
  struct Row {
    int day, month, year;  // date
    int number;            // expected day number
  };
  const Row rows[] = {
      {1, 3, 0, 0},
      {29, 2, 0, -1},
      {1, 1, 0, -60},
      {1, 1, 1970, 719468},
      {1, 1, 2000, 730425},
      {31, 4, 2000, 730546},
      {1, 5, 2000, 730546},
      {0, 3, 0, -1},
      {1, 13, 1999, 730425},
      {1, 0, 2000, 730425 - 31},  // month 0 is December of the previous year
      {1, 1, INT_MAX, INT_MAX},   // clamped instead of overflowing
      {1, 1, INT_MIN, INT_MIN},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.day << "." << r.month << "." << r.year);
    EXPECT_EQ(DT::absDay(r.day, r.month, r.year), r.number);
    const int f[7] = {r.day, r.month, r.year, 0, 0, 0, 0};
    EXPECT_EQ(DT::absDay(f), r.number);
  }
}

TEST(DmyDate, KnownDates) {
  struct Row {
    int number;            // day number
    int day, month, year;  // expected date
  };
  const Row rows[] = {
      {0, 1, 3, 0},          {730425, 1, 1, 2000},     {719468, 1, 1, 1970},
      {-1, 29, 2, 0},        {-60, 1, 1, 0},           {-61, 31, 12, -1},
      {-146097, 1, 3, -400}, {INT_MAX, 9, 9, 5879610}, {INT_MIN, 21, 8, -5879611},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.number);
    int f[7] = {0, 0, 0, 11, 22, 33, 44};
    DT::dmyDate(f, r.number);
    EXPECT_EQ(f[0], r.day);
    EXPECT_EQ(f[1], r.month);
    EXPECT_EQ(f[2], r.year);
    EXPECT_EQ(f[3], 11);  // the time fields are not touched
    EXPECT_EQ(f[6], 44);
    EXPECT_EQ(DT::absDay(f), r.number);
  }
}

// Walks every day from 1 March of year 0 to 31 December 4083 with the test's
// own month table: dmyDate gives the walked date and absDay gives it back.
TEST(DayNumber, EveryDayMatchesANaiveCalendarWalk) {
  int day = 1, month = 3, year = 0;
  const int last = DT::absDay(31, 12, 4083);
  for (int n = 0; n <= last; ++n) {
    int f[7] = {};
    DT::dmyDate(f, n);
    if (f[0] != day || f[1] != month || f[2] != year || DT::absDay(f) != n) {
      FAIL() << "day number " << n << ": " << f[0] << "." << f[1] << "." << f[2] << ", walk " << day
             << "." << month << "." << year << ", absDay " << DT::absDay(f);
    }
    if (++day > monthLength(month, year)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  EXPECT_EQ(day, 1);
  EXPECT_EQ(month, 1);
  EXPECT_EQ(year, 4084);
}

// The C library's timegm normalises days and months the same way, so it is an
// oracle also for days past the month's end and months outside 1..12.
TEST(AbsDay, MatchesTimegm) {
  const int days[] = {-40, 0, 1, 15, 28, 29, 30, 31, 70};
  const int months[] = {-13, 0, 1, 2, 3, 4, 6, 9, 11, 12, 13, 25};
  for (int year = 0; year <= 4100; year += 7) {
    for (int month : months) {
      for (int day : days) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        const long long secs = static_cast<long long>(timegm(&tm));
        const long long oracle = (secs - (secs % 86400 + 86400) % 86400) / 86400 + 719468;
        if (DT::absDay(day, month, year) != oracle)
          FAIL() << day << "." << month << "." << year << ": " << DT::absDay(day, month, year)
                 << ", timegm " << oracle;
      }
    }
  }
}

TEST(RelDay, DayOfTheYear) {
  struct Row {
    int day, month, year;  // date
    int yday;              // expected day of the year
  };
  const Row rows[] = {
      {1, 1, 2000, 1},     {31, 12, 2000, 366}, {31, 12, 2001, 365}, {1, 3, 2001, 60},
      {1, 3, 2000, 61},    {29, 2, 0, 60},      {1, 13, 2000, 367},  // month 13: next January
      {31, 12, 1900, 365},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.day << "." << r.month << "." << r.year);
    EXPECT_EQ(DT::relDay(r.day, r.month, r.year), r.yday);
  }
}

TEST(DmDate, DayAndMonthOfADayOfTheYear) {
  struct Row {
    int yday, year;  // day of the year and year
    int day, month;  // expected date
  };
  const Row rows[] = {
      {60, 2000, 29, 2},   {60, 2001, 1, 3}, {1, 2001, 1, 1},   {366, 2000, 31, 12},
      {365, 2001, 31, 12}, {60, 1900, 1, 3}, {0, 2001, 31, 12},  // counts back into the previous
                                                                 // year
      {366, 2001, 1, 1},                                         // and on into the next
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.yday << " of " << r.year);
    int day = 0, month = 0;
    DT::dmDate(r.yday, r.year, day, month);
    EXPECT_EQ(day, r.day);
    EXPECT_EQ(month, r.month);
  }
}

TEST(DmDate, InvertsRelDayOverFourHundredYears) {
  for (int year = 1600; year < 2000; ++year) {
    const int length = leap(year) ? 366 : 365;
    for (int yday = 1; yday <= length; ++yday) {
      int day = 0, month = 0;
      DT::dmDate(yday, year, day, month);
      if (DT::relDay(day, month, year) != yday || day > monthLength(month, year))
        FAIL() << yday << " of " << year << " gave " << day << "." << month;
    }
  }
}

TEST(LMonth, MonthLengths) {
  struct Row {
    int month, year;  // month, possibly outside 1..12
    int length;       // expected days
  };
  const Row rows[] = {
      {2, 1900, 28},          {2, 2000, 29}, {2, 2001, 28},  {4, 2001, 30},
      {7, 2001, 31},          {8, 2001, 31}, {13, 2000, 31}, {14, 2003, 29},
      {14, 2004, 28},         {0, 2001, 31},  // December 2000
      {-10, 2001, 29},                        // February 2000
      {INT_MAX, INT_MAX, 31},                 // July
      {INT_MIN, INT_MIN, 30},                 // April
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.month << "/" << r.year);
    EXPECT_EQ(DT::lMonth(r.month, r.year), r.length);
  }
  for (int year = 1890; year < 2110; ++year)
    for (int month = 1; month <= 12; ++month)
      ASSERT_EQ(DT::lMonth(month, year), monthLength(month, year)) << month << "/" << year;
}

}  // namespace
