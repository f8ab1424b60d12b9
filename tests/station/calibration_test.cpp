// The calibration history: the factors holding at a time, the stretches of a
// file's range, the record in the dataset comment, and the dataset texts that
// tell an out-of-date dataset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "station/station.h"
#include "tests/station/station_file.h"

namespace {

using station::settings;

const long long second = 1000000;
const long long hour = 3600 * second;
const long long day = 24 * hour;

// The widened compiled factors, written out by hand.
const double x1 = 50.189998626708984, y1 = 51.36000061035156, z1 = 56.529998779296875;
// The widened factors 50.2, 51.4 and 56.6.
const double x2 = 50.20000076293945, y2 = 51.400001525878906, z2 = 56.599998474121094;

// The start of the first and of the second period.
const DT::date first_from(std::string("01.01.2022 00:00:00"));
const DT::date second_from(std::string("01.06.2022 12:00:00.5"));

// A history of two periods; the second starts half a second into a minute.
settings recalibrated() {
  settings s;
  std::string error;
  EXPECT_TRUE(
      station_test::load_text("[[calibration]]\n"
                              "from = 2022-01-01T00:00:00Z\n"
                              "X = 50.19\nY = 51.36\nZ = 56.53\n"
                              "[[calibration]]\n"
                              "from = 2022-06-01T12:00:00.5Z\n"
                              "X = 50.2\nY = 51.4\nZ = 56.6\n",
                              s, error))
      << error;
  return s;
}

TEST(FactorsAt, CompiledFactorsHoldAtEveryTimeWithoutPeriods) {
  for (const DT::date t : {DT::date(), DT::date(0LL), first_from}) {
    double f[4] = {};
    ASSERT_TRUE(station::factors_at(settings(), t, f));
    EXPECT_EQ(f[0], x1);
    EXPECT_EQ(f[1], y1);
    EXPECT_EQ(f[2], z1);
    EXPECT_EQ(f[3], 1.0);
  }
}

TEST(FactorsAt, ChangeExactlyAtTheStartOfAPeriod) {
  const settings s = recalibrated();
  struct Row {
    DT::date t;      // the time asked for
    bool holds;      // a period holds at t
    double x, y, z;  // its widened factors
  };
  const Row rows[] = {
      {DT::date(), false, 0, 0, 0},  // undefined: before every period
      {first_from + -1LL, false, 0, 0, 0},
      {first_from, true, x1, y1, z1},
      {first_from + 1LL, true, x1, y1, z1},
      {second_from + -1LL, true, x1, y1, z1},
      {second_from, true, x2, y2, z2},
      {second_from + 1LL, true, x2, y2, z2},
      {second_from + 1000 * day, true, x2, y2, z2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.t.count());
    double f[4] = {-1, -1, -1, -1};
    ASSERT_EQ(station::factors_at(s, r.t, f), r.holds);
    if (!r.holds) {
      EXPECT_EQ(f[0], -1) << "not written";
      continue;
    }
    EXPECT_EQ(f[0], r.x);
    EXPECT_EQ(f[1], r.y);
    EXPECT_EQ(f[2], r.z);
    EXPECT_EQ(f[3], 1.0);
  }
}

TEST(FactorSpans, OneStretchPerPeriodTouched) {
  const settings s = recalibrated();
  struct Row {
    DT::date first, last;         // the file's range
    std::vector<long long> from;  // the stretches' starts
    std::vector<double> x;        // and their factors of X
  };
  const Row rows[] = {
      {first_from + hour, first_from + 2 * hour, {first_from.count() + hour}, {x1}},
      {first_from, second_from, {first_from.count(), second_from.count()}, {x1, x2}},
      {second_from + -second,
       second_from + second,
       {second_from.count() - second, second_from.count()},
       {x1, x2}},
      {second_from + -second, second_from + -1LL, {second_from.count() - second}, {x1}},
      {second_from, second_from + day, {second_from.count()}, {x2}},
      // Starting before the first period: not convertible.
      {first_from + -1LL, second_from + day, {}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(station::utc_text(r.first) + " .. " + station::utc_text(r.last));
    const std::vector<station::factor_span> spans = station::factor_spans(s, r.first, r.last);
    ASSERT_EQ(spans.size(), r.from.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(spans[i].from.count(), r.from[i]);
      EXPECT_EQ(spans[i].factor[0], r.x[i]);
      EXPECT_EQ(spans[i].factor[3], 1.0);
    }
  }
  const auto compiled = station::factor_spans(settings(), first_from, second_from);
  ASSERT_EQ(compiled.size(), 1u);
  EXPECT_EQ(compiled[0].from.count(), first_from.count());
  EXPECT_EQ(compiled[0].factor[2], z1);
}

// The cursor agrees with factors_at at every time of a file whose lines go
// forward, jump back and forward again across the recalibration.
TEST(FactorCursor, AgreesWithTheLookupInAnyOrder) {
  const settings s = recalibrated();
  const DT::date first = second_from + -3 * second;
  const DT::date last = second_from + 3 * second;
  station::factor_cursor cursor(station::factor_spans(s, first, last));
  ASSERT_FALSE(cursor.empty());
  const long long steps[] = {-3 * second, -1, 0,          1,           3 * second, -3 * second,
                             0,           -1, 2 * second, -2 * second, 3 * second};
  for (const long long step : steps) {
    const DT::date t = second_from + step;
    SCOPED_TRACE(step);
    double expected[4];
    ASSERT_TRUE(station::factors_at(s, t, expected));
    const double* got = cursor.at(t);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got[k], expected[k]);
  }
  EXPECT_TRUE(station::factor_cursor(station::factor_spans(s, first_from + -1LL, last)).empty());
}

TEST(DatasetComment, RecordsThePeriodsAFileTouches) {
  const settings s = recalibrated();
  const std::string old_record = "X*50.19 Y*51.36 Z*56.53 from 2022-01-01T00:00:00Z";
  const std::string new_record = "X*50.2 Y*51.4 Z*56.6 from 2022-06-01T12:00:00.5Z";
  struct Row {
    DT::date first, last;  // the file's range
    std::string comment;   // its dataset comment
  };
  const Row rows[] = {
      // A file that spans the recalibration gets both, in time order.
      {second_from + -hour, second_from + hour, "QX-317; " + old_record + "; " + new_record},
      {first_from, first_from + day, "QX-317; " + old_record},
      {second_from + -day, second_from + -1LL, "QX-317; " + old_record},
      {second_from + -day, second_from, "QX-317; " + old_record + "; " + new_record},
      {second_from, second_from + day, "QX-317; " + new_record},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.comment);
    EXPECT_EQ(station::dataset_comment(s, r.first, r.last), r.comment);
  }
  // Without periods, the plain comment of the compiled values.
  EXPECT_EQ(station::dataset_comment(settings(), first_from, second_from), "QX-317");
  settings bare = s;
  bare.comment = "";
  EXPECT_EQ(station::dataset_comment(bare, first_from, first_from + day), old_record);
}

// A factor is recorded as the single-precision value that was applied.
TEST(DatasetComment, FactorTextNamesTheAppliedFloat) {
  settings s;
  std::string error;
  ASSERT_TRUE(
      station_test::load_text("[[calibration]]\nfrom = 2000-01-01\n"
                              "X = 50.123456789\nY = 1e-3\nZ = 100000\n",
                              s, error))
      << error;
  const DT::date y2000(63108720000000000LL);
  EXPECT_EQ(station::dataset_comment(s, y2000, y2000 + day),
            "QX-317; X*50.123455 Y*0.001 Z*100000 from 2000-01-01T00:00:00Z");
}

TEST(Texts, MomentsAndTheFirstPeriod) {
  struct Row {
    DT::date t;        // a moment
    const char* text;  // its UTC text
  };
  const Row rows[] = {
      {DT::date(0LL), "0000-03-01T00:00:00Z"},
      {DT::date(63108720000000000LL), "2000-01-01T00:00:00Z"},
      {DT::date(63108720000000001LL), "2000-01-01T00:00:00.000001Z"},
      {DT::date(63108720000000000LL + 100000), "2000-01-01T00:00:00.1Z"},
      {DT::date(std::string("24.03.4083 02:07:59.999999")), "4083-03-24T02:07:59.999999Z"},
      {DT::date(), ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(station::utc_text(r.t), r.text);
  }
  EXPECT_EQ(station::first_period_text(recalibrated()), "from 2022-01-01T00:00:00Z");
  EXPECT_EQ(station::first_period_text(settings()), "");
}

// What --update compares: appending a period changes the texts of the days it
// touches only; a changed station value changes every day's.
TEST(DatasetHeader, ChangesOnlyWhereTheSettingsDo) {
  const settings before = recalibrated();
  settings after = before;
  std::string error;
  ASSERT_TRUE(
      station_test::load_text("[[calibration]]\nfrom = 2022-01-01T00:00:00Z\n"
                              "X = 50.19\nY = 51.36\nZ = 56.53\n"
                              "[[calibration]]\nfrom = 2022-06-01T12:00:00.5Z\n"
                              "X = 50.2\nY = 51.4\nZ = 56.6\n"
                              "[[calibration]]\nfrom = 2024-06-01\n"
                              "X = 50.3\nY = 51.5\nZ = 56.7\n",
                              after, error))
      << error;
  const DT::date recalibration(std::string("01.06.2024 00:00:00"));
  struct Row {
    DT::date first;  // a day from here
    bool changed;    // its dataset texts differ
  };
  const Row rows[] = {
      {first_from, false},
      {recalibration + -day, false},          // ends the second before
      {recalibration + -day + second, true},  // its last second is under the new period
      {recalibration, true},
      {recalibration + 30 * day, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(station::utc_text(r.first));
    const DT::date last = r.first + (day - second);
    EXPECT_EQ(station::dataset_header(before, r.first, last) !=
                  station::dataset_header(after, r.first, last),
              r.changed);
  }
  settings moved = before;
  moved.height = "103";
  EXPECT_NE(station::dataset_header(before, first_from, first_from + day),
            station::dataset_header(moved, first_from, first_from + day));
  settings renamed = before;
  renamed.channels[3].unit = "degC";
  EXPECT_NE(station::dataset_header(before, first_from, first_from + day),
            station::dataset_header(renamed, first_from, first_from + day));
}

}  // namespace
