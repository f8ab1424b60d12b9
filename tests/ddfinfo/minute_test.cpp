// ddfinfo: one-minute values by the Gaussian filter, against values worked
// out independently from the filter's definition and against a plain second
// implementation over a long random series that crosses from one dataset
// into the next.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ddfinfo/minute_filter.h"
#include "ddfinfo/series.h"
#include "tests/ddfinfo/ddfinfo_fixture.h"
#include "tests/support/programs.h"

namespace {

using fixture::U;

TEST(MinuteFilter, Weights) {
  const double* w = ddfinfo::filter_weights();
  double sum = 0;
  for (int k = 0; k < ddfinfo::filter_width; ++k) sum += w[k];
  EXPECT_NEAR(sum, 1.0, 1e-15);
  for (int k = 1; k <= 45; ++k) EXPECT_EQ(w[45 - k], w[45 + k]);
  // exp(-k^2 / (2 * 15.8734^2)) over its sum for k = -45 .. 45.
  EXPECT_NEAR(w[45], 0.025237366313538113, 1e-15);
}

// Minutes worked out by hand from the definition (the sums evaluated
// separately in double precision).
TEST(MinuteFilter, MinutesWorkedByHand) {
  struct row {
    const char* what;
    double (*value)(int k);  // the sample k seconds from the centre
    std::set<int> missing;   // undefined samples, k
    double want;             // U: an undefined minute
  };
  std::set<int> after21, after20, gaps;
  for (int k = 21; k <= 45; ++k) after21.insert(k);
  after20 = after21;
  after20.insert(20);
  gaps = {-3, -2, -1, 30, 31, 32, 33, 34};
  std::set<int> all;
  for (int k = -45; k <= 45; ++k) all.insert(k);
  const row rows[] = {
      {"constant", [](int) { return 5.0; }, {}, 5.0},
      {"ramp, symmetric", [](int k) { return static_cast<double>(k); }, {}, 0.0},
      // 0.9034 of the weight left: defined, pulled to the early side.
      {"ramp, 21..45 missing", [](int k) { return static_cast<double>(k); }, after21,
       -2.9411889060370746},
      // 0.8920 of the weight left: undefined.
      {"ramp, 20..45 missing", [](int k) { return static_cast<double>(k); }, after20, U},
      {"parabola, centre missing", [](int k) { return 100.0 + k * k; }, {0}, 348.73899687342583},
      // 0.9082 left.
      {"two gaps", [](int k) { return 20000 + 0.5 * k; }, gaps, 19999.78979586239},
      {"nothing", [](int) { return 1.0; }, all, U},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    double v[ddfinfo::filter_width];
    for (int k = -45; k <= 45; ++k) v[k + 45] = r.missing.count(k) != 0 ? U : r.value(k);
    const double got = ddfinfo::filtered_minute(v);
    if (r.want == U) {
      EXPECT_FALSE(ddfinfo::defined(got)) << got;
    } else {
      EXPECT_NEAR(got, r.want, 1e-9 * std::max(1.0, std::fabs(r.want)));
    }
  }
}

// The definition, written out plainly in long double: weights recomputed,
// every sample looked up in the whole series.
double oracle(const std::vector<double>& x, long long centre) {
  long double total = 0, sum = 0, weight = 0;
  for (int k = -45; k <= 45; ++k)
    total += std::exp(-static_cast<long double>(k * k) / (2 * 15.8734L * 15.8734L));
  for (int k = -45; k <= 45; ++k) {
    const long long i = centre + k;
    if (i < 0 || i >= static_cast<long long>(x.size()) || x[static_cast<std::size_t>(i)] == U)
      continue;
    const long double w =
        std::exp(-static_cast<long double>(k * k) / (2 * 15.8734L * 15.8734L)) / total;
    sum += w * x[static_cast<std::size_t>(i)];
    weight += w;
  }
  return weight < 0.9L ? U : static_cast<double>(sum / weight);
}

// Three consecutive datasets of two hours of random samples with random gaps;
// a window from 10:30 to 13:29 crosses both boundaries, whose minutes take
// samples from both sides.
TEST(MinuteFilter, LongRandomSeriesAcrossDatasets) {
  std::mt19937 rng(317);
  std::normal_distribution<double> step(0, 0.3);
  const int per = 7200;
  std::vector<double> all;  // 09:00:00 .. 14:59:59, as stored (single precision)
  double level = 20000;
  bool gap = false;
  for (int i = 0; i < 3 * per; ++i) {
    if (rng() % (gap ? 20 : 400) == 0) gap = !gap;
    level += step(rng);
    all.push_back(gap ? U : static_cast<double>(static_cast<float>(level)));
  }
  support::run_dir t;
  std::vector<std::string> names;
  for (int d = 0; d < 3; ++d) {
    fixture::dataset s;
    s.start = "24.03.2023 " + std::to_string(9 + 2 * d) + ":00:00";
    s.channels = {{"X", "nT", 3, 1, 0,
                   std::vector<double>(all.begin() + d * per, all.begin() + (d + 1) * per)}};
    names.push_back(t.out() + "d" + std::to_string(d));
    fixture::write(names.back(), s);
  }
  ddfinfo::series s;
  ASSERT_EQ(ddfinfo::join(names, s), "");
  ASSERT_EQ(ddfinfo::cut(s, DT::date(std::string("24.03.2023 10:30:00")),
                         DT::date(std::string("24.03.2023 13:30:00"))),
            "");
  ASSERT_EQ(ddfinfo::to_minutes(s), "");
  EXPECT_EQ(DT::date(s.start).getstr(0), "24.03.2023 10:30:00");
  ASSERT_EQ(s.length, 180);
  ddfinfo::series_reader r(s);
  long long checked = 0, defined = 0;
  while (r.next()) {
    for (int j = 0; j < r.count(); ++j) {
      const long long m = r.first() + j;
      const double want = oracle(all, 5400 + 60 * m);  // 10:30:00 is second 5400 of the series
      const double got = r.values(0)[j];
      SCOPED_TRACE(m);
      if (want == U) {
        EXPECT_FALSE(ddfinfo::defined(got));
      } else {
        EXPECT_NEAR(got, want, 1e-9);
        ++defined;
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 180);
  EXPECT_GT(defined, 100);
  EXPECT_LT(defined, 180);  // some minutes fall into gaps
}

// Without its neighbours a day's first and last minutes lack half their
// window and are undefined; with them they are defined.
TEST(MinuteFilter, DayEdgesUseTheNeighbours) {
  support::run_dir t;
  std::vector<std::string> names;
  // 23:58:00 .. 23:59:59, 00:00:00 .. 00:02:19 (the last minute lacks 00:02:20 on),
  // 00:02:20 .. 00:04:19.
  const std::pair<const char*, int> parts[] = {
      {"23.03.2023 23:58:00", 120}, {"24.03.2023 00:00:00", 140}, {"24.03.2023 00:02:20", 120}};
  for (const auto& [start, n] : parts) {
    fixture::dataset s;
    s.start = start;
    s.channels = {{"X", "nT", 3, 1, 0, std::vector<double>(static_cast<std::size_t>(n), 7.5)}};
    names.push_back(t.out() + std::to_string(names.size()));
    fixture::write(names.back(), s);
  }
  struct row {
    std::vector<std::string> given;
    std::vector<bool> defined;  // the minutes 00:00, 00:01, 00:02
  };
  const row rows[] = {
      {{names[1]}, {false, true, false}},
      {{names[0], names[1], names[2]}, {true, true, true}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.given.size());
    ddfinfo::series s;
    ASSERT_EQ(ddfinfo::join(r.given, s), "");
    ASSERT_EQ(ddfinfo::cut(s, DT::date(std::string("24.03.2023 00:00:00")),
                           DT::date(std::string("24.03.2023 00:03:00"))),
              "");
    ASSERT_EQ(ddfinfo::to_minutes(s), "");
    ddfinfo::series_reader g(s);
    ASSERT_TRUE(g.next());
    ASSERT_EQ(g.count(), 3);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(ddfinfo::defined(g.values(0)[j]), r.defined[static_cast<std::size_t>(j)]) << j;
      if (r.defined[static_cast<std::size_t>(j)]) {
        EXPECT_DOUBLE_EQ(g.values(0)[j], 7.5);
      }
    }
  }
}

TEST(MinuteFilter, RefusesOtherSeries) {
  support::run_dir t;
  fixture::dataset s;
  s.channels = {{"X", "nT", 3, 1, 0, {1, 2, 3}}};
  s.sampling = 500000;
  fixture::write(t.out() + "half", s);
  s.sampling = 1000000;
  s.start = "24.03.2023 00:00:00.25";
  fixture::write(t.out() + "shifted", s);
  ddfinfo::series a = fixture::series_of(t.out() + "half");
  EXPECT_EQ(ddfinfo::to_minutes(a),
            "one-minute values are filtered from one-second samples, and the sampling is .5s");
  ddfinfo::series b = fixture::series_of(t.out() + "shifted");
  EXPECT_EQ(ddfinfo::to_minutes(b), "the one-second grid is not on whole seconds");
}

}  // namespace
