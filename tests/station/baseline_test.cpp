// The baseline: the offsets at a time against a table worked out by hand, the
// cursor against the plain lookup, and the datasets that baselines leave alone.
#include "station/baseline.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "station/station.h"
#include "tests/station/station_file.h"

namespace {

using station::baseline_point;

const long long hour = 3600000000LL;  // microseconds
const long long day = 24 * hour;

const DT::date p1(std::string("01.03.2023 10:30:00"));
const DT::date p2(std::string("05.03.2023 10:30:00"));  // four days after p1
const DT::date p3(std::string("05.03.2023 16:30:00"));  // six hours after p2

// Three measurements: X stays put from the second on, Y turns, Z changes pace.
const std::vector<baseline_point> points = {
    {p1, {21.5, -3.25, 7.0}},
    {p2, {23.5, -1.25, 5.0}},
    {p3, {23.5, -4.25, 5.5}},
};

TEST(BaselineAt, HandWorkedTable) {
  struct Row {
    const char* what;
    DT::date t;      // the time asked for
    double x, y, z;  // the offsets, worked out in exact fractions and rounded once
  };
  const Row rows[] = {
      {"undefined", DT::date(), 21.5, -3.25, 7.0},
      {"a year before", p1 + -365 * day, 21.5, -3.25, 7.0},
      {"1 us before the first", p1 + -1LL, 21.5, -3.25, 7.0},
      {"at the first", p1, 21.5, -3.25, 7.0},
      // 2 nT over four days: 2/345600000000 nT per microsecond.
      {"1 us after the first", p1 + 1LL, 21.500000000005787, -3.249999999994213, 6.999999999994213},
      {"a quarter of the way", p1 + day, 22.0, -2.75, 6.5},
      {"half way", p1 + 2 * day, 22.5, -2.25, 6.0},
      {"1 us before the second", p2 + -1LL, 23.499999999994213, -1.250000000005787,
       5.000000000005787},
      {"at the second", p2, 23.5, -1.25, 5.0},
      // -3 and +0.5 nT over six hours.
      {"1 us after the second", p2 + 1LL, 23.5, -1.250000000138889, 5.000000000023148},
      {"a third of the way", p2 + 2 * hour, 23.5, -2.25, 5.166666666666667},
      {"1 us before the last", p3 + -1LL, 23.5, -4.249999999861111, 5.499999999976852},
      {"at the last", p3, 23.5, -4.25, 5.5},
      {"1 us after the last", p3 + 1LL, 23.5, -4.25, 5.5},
      {"ten years after", p3 + 3652 * day, 23.5, -4.25, 5.5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    double got[3] = {};
    ASSERT_TRUE(station::baseline_at(points, r.t, got));
    EXPECT_DOUBLE_EQ(got[0], r.x);
    EXPECT_DOUBLE_EQ(got[1], r.y);
    EXPECT_DOUBLE_EQ(got[2], r.z);
  }
}

TEST(BaselineAt, OnePointHoldsEverywhereAndNoPointGivesNothing) {
  const std::vector<baseline_point> one = {{p2, {1.5, -2.0, 0.0}}};
  for (const DT::date t : {DT::date(), p1, p2, p3}) {
    double got[3] = {};
    ASSERT_TRUE(station::baseline_at(one, t, got));
    EXPECT_EQ(got[0], 1.5);
    EXPECT_EQ(got[1], -2.0);
    EXPECT_EQ(got[2], 0.0);
  }
  double untouched[3] = {7, 7, 7};
  EXPECT_FALSE(station::baseline_at({}, p1, untouched));
  EXPECT_EQ(untouched[0], 7);
  EXPECT_TRUE(station::baseline_cursor({}).empty());
}

// The cursor gives the plain lookup's offsets bit for bit on a walk of times
// that mostly goes forward, as a series does, but also stands still, jumps
// back and lands on the points and a microsecond either side of them.
TEST(BaselineCursor, AgreesWithTheLookupOnRandomWalks) {
  std::mt19937_64 random(17);
  std::uniform_int_distribution<long long> forward(0, 3 * hour);
  std::uniform_int_distribution<long long> anywhere(p1.count() - day, p3.count() + day);
  std::uniform_int_distribution<int> choice(0, 19);
  std::uniform_int_distribution<int> which(0, 2);
  std::uniform_int_distribution<long long> beside(-1, 1);
  station::baseline_cursor cursor(points);
  ASSERT_FALSE(cursor.empty());
  long long t = p1.count() - day;
  for (int i = 0; i < 20000; ++i) {
    const int c = choice(random);
    if (c == 0)
      t = anywhere(random);
    else if (c == 1)
      t = points[static_cast<std::size_t>(which(random))].at.count() + beside(random);
    else
      t += forward(random);
    SCOPED_TRACE(t);
    double expected[3];
    ASSERT_TRUE(station::baseline_at(points, DT::date(t), expected));
    const double* got = cursor.at(DT::date(t));
    for (int k = 0; k < 3; ++k) ASSERT_EQ(got[k], expected[k]);
  }
}

// The converter's datasets hold variation values: the header texts and the
// factors of a file do not change with baselines, so --update, which compares
// header texts, redoes no day for a new absolute measurement.
TEST(Baselines, LeaveTheDatasetsAlone) {
  station::settings plain;
  std::string error;
  const std::string calibration = "[[calibration]]\nfrom = 2023-01-01\nX = 50.2\nY = 51\nZ = 56\n";
  ASSERT_TRUE(station_test::load_text(calibration, plain, error)) << error;
  station::settings with = plain;
  ASSERT_TRUE(station_test::load_text(
      calibration + "[[baseline]]\nat = 2023-03-01T10:30:00Z\nX = 21.5\nY = -3.25\nZ = 7.0\n", with,
      error))
      << error;
  ASSERT_EQ(with.baselines.size(), 1u);
  const DT::date first = p1 + -hour, last = p1 + hour;
  EXPECT_EQ(station::dataset_header(with, first, last),
            station::dataset_header(plain, first, last));
  const auto spans = station::factor_spans(with, first, last);
  const auto plain_spans = station::factor_spans(plain, first, last);
  ASSERT_EQ(spans.size(), plain_spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    EXPECT_EQ(spans[i].from.count(), plain_spans[i].from.count());
    for (int k = 0; k < station::channel_count; ++k)
      EXPECT_EQ(spans[i].factor[k], plain_spans[i].factor[k]);
  }
}

}  // namespace
