// ddfinfo: hourly and daily means, against numbers worked out with numpy on
// days with gaps and against a plain second computation that holds every
// minute in memory, fed in random chunks.
#include "ddfinfo/means.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/ddfinfo/ddfinfo_fixture.h"

namespace {

using ddfinfo::mean_period;
using ddfinfo::minute;
using fixture::U;

const double nan = std::numeric_limits<double>::quiet_NaN();

// Minute i of the fixture counts from here.
const DT::date day1(std::string("01.03.2023 00:00:00"));

// The fixture's values: multiples of 1/8 nT, so every sum of a day is exact
// and a mean is one correctly rounded division, here and in numpy alike.
double x_of(long long i) {
  return 20000 + static_cast<double>((i * 7919) % 1009) * 0.125;
}
double y_of(long long i) {
  return -1000 + static_cast<double>((i * 31) % 97) * 0.5;
}

// The gaps of the fixture: 144 minutes on the first day (1296 left), the same
// and one more on the second (1295 left), six in the first hour of the third.
bool missing(long long i) {
  const long long d = i / 1440, h = i % 1440 / 60, m = i % 60;
  if (d <= 1) {
    if (h == 3 && m >= 10 && m <= 15) return true;  // 54 left
    if (h == 4 && m <= 6) return true;              // 53 left
    if (h == 5 || h == 6) return true;
    if (h == 7 && m >= 49) return true;
    if (d == 1 && h == 8 && m == 30) return true;
  }
  return d == 2 && h == 0 && m <= 5;
}

// The means of the fixture's minutes [first, end), over the periods of
// [from, until), fed `chunk` minutes at a time; a missing minute is NaN or
// the undefined marker in turn.
std::vector<double> fixture_means(const mean_period& period, long long first, long long end,
                                  const DT::date& from, const DT::date& until, int chunk) {
  std::vector<double> x, y, out;
  for (long long i = first; i < end; ++i) {
    const double gap = i % 2 == 0 ? U : nan;
    x.push_back(missing(i) ? gap : x_of(i));
    y.push_back(missing(i) ? gap : y_of(i));
  }
  ddfinfo::mean_accumulator means(period, 2, from);
  for (std::size_t j = 0; j < x.size(); j += static_cast<std::size_t>(chunk)) {
    const double* v[] = {x.data() + j, y.data() + j};
    const int n = static_cast<int>(std::min(x.size() - j, static_cast<std::size_t>(chunk)));
    means.add(day1 + (first + static_cast<long long>(j)) * minute, v, n, out);
  }
  means.finish(until, out);
  return out;
}

struct mean_row {
  std::size_t period;  // its index in the rows
  double x, y;         // numpy's means; U: undefined
};

void expect_rows(const std::vector<double>& got, std::size_t periods,
                 const std::vector<mean_row>& rows) {
  ASSERT_EQ(got.size(), 2 * periods);
  for (const mean_row& r : rows) {
    SCOPED_TRACE(r.period);
    EXPECT_EQ(got[2 * r.period], r.x);
    EXPECT_EQ(got[2 * r.period + 1], r.y);
  }
}

TEST(PeriodStart, HoursAndDaysInUniversalTime) {
  struct Row {
    const char* t;     // a moment
    const char* hour;  // the start of its hour
    const char* day;   // and of its day
  };
  const Row rows[] = {
      {"01.03.2023 00:00:00", "01.03.2023 00:00:00", "01.03.2023 00:00:00"},
      {"28.02.2023 23:59:59.999999", "28.02.2023 23:00:00", "28.02.2023 00:00:00"},
      {"29.02.2024 13:30:00", "29.02.2024 13:00:00", "29.02.2024 00:00:00"},
      {"31.12.1999 23:00:00", "31.12.1999 23:00:00", "31.12.1999 00:00:00"},
      {"01.03.0000 00:59:59", "01.03.0000 00:00:00", "01.03.0000 00:00:00"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.t);
    const DT::date t{std::string(r.t)};
    EXPECT_EQ(ddfinfo::period_start(ddfinfo::hourly, t).count(),
              DT::date(std::string(r.hour)).count());
    EXPECT_EQ(ddfinfo::period_start(ddfinfo::daily, t).count(),
              DT::date(std::string(r.day)).count());
  }
}

// Two and a half days with gaps, chunks of 1000 minutes that end anywhere in
// an hour; the series ends five minutes into the last hour.
TEST(Means, HoursAndDaysWithGapsAsNumpyHasThem) {
  const long long end = 2 * 1440 + 12 * 60 + 5;
  const DT::date until = day1 + end * minute;
  {
    SCOPED_TRACE("hourly");
    expect_rows(fixture_means(ddfinfo::hourly, 0, end, day1, until, 1000), 61,
                {
                    {0, 20062.233333333334, -975.2083333333334},
                    {3, 20063.256944444445, -975.6666666666666},   // 54 minutes
                    {4, U, U},                                     // 53
                    {5, U, U},                                     // none
                    {7, U, U},                                     // 49
                    {32, 20063.938559322032, -975.3644067796611},  // 59
                    {48, 20062.037037037036, -975.6203703703703},  // 54
                    {59, 20063.633333333335, -975.6833333333333},
                    {60, U, U},  // 5 minutes at the end
                });
  }
  {
    SCOPED_TRACE("daily");
    expect_rows(fixture_means(ddfinfo::daily, 0, end, day1, until, 1000), 3,
                {
                    {0, 20062.96122685185, -975.9645061728395},  // 1296 minutes
                    {1, U, U},                                   // 1295
                    {2, U, U},                                   // 719, the day half over
                });
  }
}

// A series that starts or ends inside an hour: the edge hours count the
// minutes outside it as missing. A window wider than the series adds
// undefined hours at both ends.
TEST(Means, PartialHoursAtTheEdges) {
  struct Row {
    const char* what;
    long long first, end;   // the minutes of the series (no gaps)
    long long from, until;  // the window, in minutes from day1
    std::size_t periods;    // rows
    std::vector<mean_row> rows;
  };
  const Row rows[] = {
      {"54 minutes at each end",
       606,
       774,
       606,
       774,
       3,
       {
           {0, 20062.82175925926, -975.2870370370371},
           {1, 20062.74375, -975.475},
           {2, 20064.06712962963, -976.7407407407408},
       }},
      {"53 minutes at each end",
       607,
       773,
       607,
       773,
       3,
       {{0, U, U}, {1, 20062.74375, -975.475}, {2, U, U}}},
      {"a window from 09:30 to 13:30",
       606,
       774,
       570,
       810,
       5,
       {
           {0, U, U},
           {1, 20062.82175925926, -975.2870370370371},
           {2, 20062.74375, -975.475},
           {3, 20064.06712962963, -976.7407407407408},
           {4, U, U},
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    for (const int chunk : {1, 7, 60, 1000}) {
      SCOPED_TRACE(chunk);
      expect_rows(fixture_means(ddfinfo::hourly, r.first, r.end, day1 + r.from * minute,
                                day1 + r.until * minute, chunk),
                  r.periods, r.rows);
    }
  }
}

// The plain way: every fed minute in memory, each period summed on its own.
std::vector<double> plain_means(const mean_period& period, const std::vector<long long>& stamps,
                                const std::vector<std::vector<double>>& values, long long from,
                                long long until) {
  const long long len = period.length;
  long long last = (until - 1) / len;
  if (!stamps.empty()) last = std::max(last, stamps.back() / len);
  std::vector<double> out;
  for (long long p = from / len; p <= last; ++p) {
    for (const std::vector<double>& v : values) {
      double sum = 0;
      int n = 0;
      for (std::size_t i = 0; i < stamps.size(); ++i) {
        if (stamps[i] / len != p || !(std::isfinite(v[i]) && v[i] != U)) continue;
        sum += v[i];
        ++n;
      }
      out.push_back(n >= period.least ? sum / n : U);
    }
  }
  return out;
}

// Random series with runs of gaps, stamps at any microsecond, fed in random
// chunks with minutes passed over between some of them; rows come out as soon
// as the last minute of their period is in.
TEST(Means, AgreeWithAPlainComputationInAnyChunks) {
  std::mt19937_64 random(1296);
  std::uniform_real_distribution<double> value(-50000, 50000);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> run(1, 200);
  std::uniform_int_distribution<int> chunk(0, 200);
  std::uniform_int_distribution<long long> within(0, 2 * ddfinfo::day);
  const int channels = 3;
  for (int trial = 0; trial < 40; ++trial) {
    const mean_period period = trial % 2 == 0 ? ddfinfo::hourly : ddfinfo::daily;
    SCOPED_TRACE(trial);
    const long long from = day1.count() + within(random);
    long long start = from + within(random) / 48;  // up to an hour after
    // On a whole minute, or a microsecond before one: the edges of a period.
    if (trial / 2 % 3 == 1) start = (start / minute + 1) * minute - 1;
    if (trial / 2 % 3 == 2) start = start / minute * minute;
    const long long length = within(random) / minute;  // up to two days of minutes
    std::vector<std::vector<double>> all(channels);
    int gap = 0;
    for (long long i = 0; i < length; ++i) {
      if (gap == 0 && percent(random) == 0) gap = run(random);
      for (auto& v : all) v.push_back(gap > 0 ? (i % 2 ? nan : U) : value(random));
      if (gap > 0) --gap;
    }
    ddfinfo::mean_accumulator means(period, channels, DT::date(from));
    const long long first_start = ddfinfo::period_start(period, DT::date(from)).count();
    std::vector<long long> stamps;
    std::vector<std::vector<double>> fed(channels);
    std::vector<double> out;
    for (long long j = 0; j < length;) {
      if (percent(random) < 10) j += chunk(random);  // passed over: missing
      // Single minutes now and then, so that chunks start on every minute of a period.
      const int size = percent(random) < 30 ? 1 : chunk(random);
      const long long n = std::min<long long>(size, std::max(0LL, length - j));
      if (n <= 0) continue;
      const double* v[channels];
      for (int k = 0; k < channels; ++k) {
        v[k] = all[static_cast<std::size_t>(k)].data() + j;
        fed[static_cast<std::size_t>(k)].insert(fed[static_cast<std::size_t>(k)].end(), v[k],
                                                v[k] + n);
      }
      for (long long i = j; i < j + n; ++i) stamps.push_back(start + i * minute);
      means.add(DT::date(start + j * minute), v, static_cast<int>(n), out);
      j += n;
      // Every period up to that of the next minute is out.
      const long long next =
          ddfinfo::period_start(period, DT::date(stamps.back() + minute)).count();
      ASSERT_EQ(means.next_start().count(), next);
      ASSERT_EQ(out.size(),
                static_cast<std::size_t>(channels * (next - first_start) / period.length));
    }
    // Up to two hours after the last minute, or the window's start: a period
    // that got minutes has its row all the same.
    const long long until = trial % 3 == 0 ? from : start + length * minute + within(random) / 24;
    means.finish(DT::date(until), out);
    const std::vector<double> expected = plain_means(period, stamps, fed, from, until);
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], expected[i]) << "row " << i / channels;
  }
}

}  // namespace
