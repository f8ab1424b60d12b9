// ddfinfo: series of several datasets, windows, and reading them a chunk at a time.
#include "ddfinfo/series.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ddfinfo/ddfinfo_fixture.h"
#include "tests/support/programs.h"

namespace {

using fixture::U;

// Every value of channel k of a series, read through series_reader.
std::vector<double> read_all(const ddfinfo::series& s, int k,
                             std::vector<ddfinfo::read_fault>* faults = nullptr) {
  std::vector<double> v;
  ddfinfo::series_reader r(s);
  while (r.next()) {
    EXPECT_EQ(r.first(), static_cast<long long>(v.size()));
    v.insert(v.end(), r.values(k), r.values(k) + r.count());
  }
  if (faults != nullptr) *faults = r.faults();
  return v;
}

// A one-channel dataset of "f4" values from start, one second apart.
fixture::dataset one(const std::string& start, const std::vector<double>& x) {
  fixture::dataset s;
  s.start = start;
  s.channels = {{"X", "nT", 3, 1, 0, x}};
  return s;
}

// Three datasets given out of time order, overlapping and with a hole between
// them: the series runs from the earliest start to the latest end, the later
// dataset's defined value wins, an undefined one hides nothing, the hole is
// undefined, and the header values are the first dataset's.
TEST(Series, JoinsOverlapsAndHoles) {
  support::run_dir t;
  fixture::dataset a = one("24.03.2023 00:00:10", {10, 11, 12, U, 14, 15});
  a.site = "first";
  fixture::dataset b =
      one("24.03.2023 00:00:05", {5, 6, 7, 8, 9, U, 21, 22});  // before a, overlapping
  b.site = "second";
  fixture::dataset c = one("24.03.2023 00:00:20", {30, U, 32});  // after a hole of 4 s
  fixture::write(t.out() + "a", a);
  fixture::write(t.out() + "b", b);
  fixture::write(t.out() + "c", c);
  ddfinfo::series s;
  ASSERT_EQ(ddfinfo::join({t.out() + "a", t.out() + "b", t.out() + "c"}, s), "");
  EXPECT_EQ(s.site, "first");
  EXPECT_EQ(DT::date(s.start).getstr(0), "24.03.2023 00:00:05");
  EXPECT_EQ(s.length, 18);
  // Index: 0 is 00:00:05. b covers 05..12, a 10..15, c 20..22.
  const std::vector<double> want = {5,  6,  7,  8, 9, 10, 21, 22,  // b, then b over a where defined
                                    U,  14, 15,                    // a; 13 undefined in both
                                    U,  U,  U,  U,                 // the hole
                                    30, U,  32};
  std::vector<double> got = read_all(s, 0);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    if (want[i] == U)
      EXPECT_FALSE(ddfinfo::defined(got[i]));
    else
      EXPECT_EQ(got[i], want[i]);
  }
}

TEST(Series, RefusesDatasetsThatDoNotFit) {
  support::run_dir t;
  const fixture::dataset base = one("24.03.2023 00:00:00", {1, 2, 3});
  fixture::write(t.out() + "base", base);
  struct row {
    const char* what;
    fixture::dataset other;
    const char* reason;  // after "<name>: "
  };
  fixture::dataset slow = base;
  slow.sampling = 2000000;
  fixture::dataset more = base;
  more.channels.push_back({"Y", "nT", 3, 1, 0, {1}});
  fixture::dataset renamed = base;
  renamed.channels[0].name = "Y";
  fixture::dataset unit = base;
  unit.channels[0].unit = "pT";
  fixture::dataset shifted = base;
  shifted.start = "24.03.2023 00:00:00.5";
  const row rows[] = {
      {"sampling", slow, "its sampling 2s differs from the first dataset's 1s"},
      {"channel count", more, "it has 2 channels, the first dataset 1"},
      {"name", renamed, "its channel 1 is \"Y [nT]\", the first dataset's \"X [nT]\""},
      {"unit", unit, "its channel 1 is \"X [pT]\", the first dataset's \"X [nT]\""},
      {"grid", shifted,
       "its grid does not line up with the first dataset's: its start 2023-03-24T00:00:00.5Z "
       "is not a whole number of samplings from 2023-03-24T00:00:00Z"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    fixture::write(t.out() + "other", r.other);
    ddfinfo::series s;
    EXPECT_EQ(ddfinfo::join({t.out() + "base", t.out() + "other"}, s),
              t.out() + "other: " + r.reason);
  }
  ddfinfo::series s;
  EXPECT_EQ(ddfinfo::join({t.out() + "base", t.out() + "none"}, s),
            t.out() + "none: the header file cannot be opened for reading: " +
                std::strerror(ENOENT));
}

// Windows cut the series on its grid and reach past the datasets with
// undefined values.
TEST(Series, Windows) {
  support::run_dir t;
  fixture::write(t.out() + "a", one("24.03.2023 10:00:00", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  struct row {
    const char* from;   // "" for none
    const char* until;  // the exclusive end; "" for none
    const char* start;  // of the window
    long long length;
    double first;       // its first value (U for undefined)
    long long defined;  // defined values in it
  };
  const row rows[] = {
      {"", "", "24.03.2023 10:00:00", 10, 0, 10},
      {"24.03.2023 10:00:03", "24.03.2023 10:00:05", "24.03.2023 10:00:03", 2, 3, 2},
      {"24.03.2023 10:00:02.5", "", "24.03.2023 10:00:03", 7, 3, 7},  // the next grid point
      {"24.03.2023 09:59:58", "24.03.2023 10:00:01", "24.03.2023 09:59:58", 3, U, 1},
      {"24.03.2023 00:00:00", "25.03.2023 00:00:00", "24.03.2023 00:00:00", 86400, U, 10},
      {"24.03.2023 11:00:00", "24.03.2023 11:00:10", "24.03.2023 11:00:00", 10, U, 0},
      {"", "24.03.2023 10:00:00", "24.03.2023 10:00:00", 0, U, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.from) + " .. " + r.until);
    ddfinfo::series s = fixture::series_of(t.out() + "a");
    ASSERT_EQ(ddfinfo::cut(s, *r.from ? DT::date(std::string(r.from)) : DT::date(),
                           *r.until ? DT::date(std::string(r.until)) : DT::date()),
              "");
    EXPECT_EQ(DT::date(s.start).getstr(0), r.start);
    EXPECT_EQ(s.length, r.length);
    const std::vector<double> v = read_all(s, 0);
    ASSERT_EQ(static_cast<long long>(v.size()), r.length);
    if (r.length > 0) {
      if (r.first == U) {
        EXPECT_FALSE(ddfinfo::defined(v[0]));
      } else {
        EXPECT_EQ(v[0], r.first);
      }
    }
    long long n = 0;
    for (double x : v) n += ddfinfo::defined(x);
    EXPECT_EQ(n, r.defined);
  }
}

// A dataset is open only while the chunks pass over it: many datasets of four
// channels read with far fewer file descriptors than they have data files.
TEST(Series, ManyDatasetsWithFewFileDescriptors) {
  support::run_dir t;
  std::vector<std::string> names;
  const int datasets = 120;  // 480 data files
  for (int i = 0; i < datasets; ++i) {
    fixture::dataset s;
    char start[40];
    std::snprintf(start, sizeof start, "24.03.2023 %02d:%02d:00", i / 60, i % 60);
    s.start = start;
    for (const char* name : {"X", "Y", "Z", "T"})
      s.channels.push_back({name, "", 3, 1, 0, std::vector<double>(60, i)});
    names.push_back(t.out() + "d" + std::to_string(i));
    fixture::write(names.back(), s);
  }
  ddfinfo::series s;
  ASSERT_EQ(ddfinfo::join(names, s), "");
  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<ddfinfo::read_fault> faults;
  const std::vector<double> v = read_all(s, 3, &faults);
  setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_TRUE(faults.empty()) << ddfinfo::fault_text(faults.front());
  ASSERT_EQ(v.size(), static_cast<std::size_t>(datasets * 60));
  for (int i = 0; i < datasets * 60; i += 59) EXPECT_EQ(v[static_cast<std::size_t>(i)], i / 60);
}

// A data file that disappears after the join reads as undefined and is named.
TEST(Series, UnreadableDataFileIsAFault) {
  support::run_dir t;
  fixture::write(t.out() + "a", one("24.03.2023 10:00:00", {1, 2, 3}));
  const ddfinfo::series s = fixture::series_of(t.out() + "a");
  std::remove((t.out() + "a.1").c_str());
  std::vector<ddfinfo::read_fault> faults;
  const std::vector<double> v = read_all(s, 0, &faults);
  for (double x : v) EXPECT_FALSE(ddfinfo::defined(x));
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(ddfinfo::fault_text(faults[0]),
            "channel 1 (X): the data file cannot be opened: " + t.out() + "a.1");
}

}  // namespace
