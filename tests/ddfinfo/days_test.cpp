// ddfinfo --days counts whole UT days: the part of the first and the last day
// outside the series is a gap, so "was the day complete?" has the right answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ddfinfo/ddfinfo_fixture.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace {

using fixture::U;
using support::ddfinfo;

// The lines of a --days table after its title, runs of blanks made one.
std::vector<std::string> day_lines(const std::string& out) {
  std::vector<std::string> lines = support::lines_of(out);
  if (!lines.empty()) lines.erase(lines.begin());
  for (std::string& l : lines) {
    std::string squeezed;
    for (char c : l)
      if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
    l = squeezed;
  }
  return lines;
}

TEST(DdfinfoDays, WholeDaysAtBothEndsOfTheSeries) {
  const long long minute = 60000000;  // microseconds
  struct row {
    const char* what;
    const char* start;               // of the dataset
    long long sampling;              // microseconds
    int length;                      // samples, all defined but those of `undefined`
    std::vector<int> undefined;      // indices
    std::vector<std::string> args;   // more arguments; none: the oracle applies
    std::vector<std::string> lines;  // "date share gaps" per day, worked by hand
  };
  const row rows[] = {
      {"the whole day", "24.03.2023 00:00:00", minute, 1440, {}, {}, {"2023-03-24 100.00 0"}},
      // 1430 of 1440 minutes: 99.305 %, cut.
      {"from 00:10", "24.03.2023 00:10:00", minute, 1430, {}, {}, {"2023-03-24 99.30 1"}},
      // 00:00 .. 23:30 is 1411 minutes: 97.986 %.
      {"to 23:30", "24.03.2023 00:00:00", minute, 1411, {}, {}, {"2023-03-24 97.98 1"}},
      // The undefined first minute runs on from the part before the series.
      {"from 00:10, its first minute undefined",
       "24.03.2023 00:10:00",
       minute,
       1430,
       {0},
       {},
       {"2023-03-24 99.23 1"}},
      // 00:10 .. 23:29 with 23:29 undefined: 1399 minutes; the gap at the end
      // runs on past the series, the one at the start is the second.
      {"both ends, the last minute undefined",
       "24.03.2023 00:10:00",
       minute,
       1400,
       {1399},
       {},
       {"2023-03-24 97.15 2"}},
      {"across midnight",
       "24.03.2023 23:30:00",
       minute,
       60,
       {},
       {},
       {"2023-03-24 2.08 1", "2023-03-25 2.08 1"}},
      // A grid at hh:mm:30 has 1440 points a day too, the first at 00:00:30.
      {"off the full minute", "24.03.2023 00:00:30", minute, 1440, {}, {}, {"2023-03-24 100.00 0"}},
      // One second short of the day: 99.998 % is cut to 99.99, never 100.00.
      {"one second short", "24.03.2023 00:00:00", 1000000, 86399, {}, {}, {"2023-03-24 99.99 1"}},
      // A window inside the day is a series like any other: the day stays whole.
      {"a window of 06:00 to 17:59",
       "24.03.2023 00:00:00",
       minute,
       1440,
       {},
       {"--from", "2023-03-24T06:00:00Z", "--to", "2023-03-24 17:59"},
       {"2023-03-24 50.00 2"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    support::temp_dir t;
    fixture::dataset s;
    s.start = r.start;
    s.sampling = r.sampling;
    std::vector<double> v(static_cast<std::size_t>(r.length), 1.0);
    for (int i : r.undefined) v[static_cast<std::size_t>(i)] = U;
    s.channels = {{"X", "nT", 3, 1, 0, v}};
    fixture::write(t / "s", s);
    std::vector<std::string> args = {"--days", t / "s"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const support::result got = ddfinfo(t, args);
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(day_lines(got.out), r.lines) << got.out;
    if (!r.args.empty()) continue;
    // A second way to the same table: a window of the whole days, which pads
    // the series with undefined samples up to both midnights.
    const std::string first = r.lines.front().substr(0, 10);
    const std::string last = r.lines.back().substr(0, 10);
    const support::result window = ddfinfo(t, {"--days", "--from", first, "--to", last, t / "s"});
    ASSERT_EQ(window.status, 0) << window.err;
    EXPECT_EQ(got.out, window.out);
  }
}

}  // namespace
