#include "ddfinfo/iaga2002.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/ddfinfo/ddfinfo_fixture.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace {

using fixture::U;
using support::lines_of;

// Writes the dataset, opens it and runs the export into a file; returns the
// file's bytes and sets reason to what write_iaga2002 returned. change, when
// given, edits the opened dataset before the export.
std::string export_of(const fixture::dataset& s, const std::string& code, std::string& reason,
                      void (*change)(ddfinfo::series&) = nullptr) {
  support::run_dir t;
  fixture::write(t.work() + "set", s);
  ddfinfo::series d = fixture::series_of(t.work() + "set");
  if (change != nullptr) change(d);
  std::vector<ddfinfo::read_fault> faults;
  return fixture::capture(t.out() + "out.sec", [&](std::FILE* out) {
    reason = ddfinfo::write_iaga2002(out, d, code, faults);
  });
}

// Four "f4" channels as tarvex writes them, 1 s sampling, twelve samples over
// midnight into day 6 of the year; a gap of three samples in every channel and
// one undefined Y sample. Z holds an exact tie (45678.125), which rounds to even.
fixture::dataset tarvex_like() {
  fixture::dataset s;
  s.start = "05.01.2024 23:59:54";
  s.channels = {
      {"X",
       "nT",
       3,
       1,
       0,
       {18234.56, 18234.61, 18234.7, 18234.66, U, U, U, 18235.01, 18235.1, 18235.12, 18235.2,
        18235.25}},
      {"Y",
       "nT",
       3,
       1,
       0,
       {-1234.5, -1234.47, -1234.4, -1234.41, U, U, U, -1234.3, -1234.33, U, -1234.2, -0.001}},
      {"Z",
       "nT",
       3,
       1,
       0,
       {45678.125, 45678.2, 45678.3, 45678.31, U, U, U, 45678.5, 45678.55, 45678.6, 45678.7,
        45678.75}},
      {"T", "", 3, 1, 0, {21.5, 21.5, 21.5, 21.6, U, U, U, 21.6, 21.6, 21.7, 21.7, 21.7}},
  };
  return s;
}

// H, D, Z, F of integer codes with scale and base, one minute sampling over the
// last day of a leap year; a negative longitude, a site beyond the 44-character
// value column with non-ASCII letters, a comment that wraps (a line end, a word
// too long for one record), a duplicate element and a channel that is none.
fixture::dataset observatory() {
  fixture::dataset s;
  s.start = "31.12.2024 23:56:00";
  s.sampling = 60000000;
  s.site = "Observat\xC3\xB3rio Sul, Esta\xC3\xA7\xC3\xA3o Geomagn\xC3\xA9tica de Exemplo";
  s.latitude = " -33.4567 ";
  s.longitude = "-71.5";
  s.height = " 1024 ";
  s.comment =
      "Variometer on pier 2: H, D and Z from the fluxgate, F from the Overhauser sensor; D in "
      "minutes of arc. Provisional values, no baseline applied.\n"
      "Log: https://example.org/observatory/sul/variometer/pier-2/logbook-2024-12.txt";
  s.channels = {
      {"d", "min", 0, 0.01, 0, {250.12, 250.15, 250.2, U, 250.31, 250.3}},
      {" H ", "nT", 2, 0.001, 0, {19876.543, 19876.6, -99999.99, -100000, 19877.001, 19877.2}},
      {"Z", "nT", 2, 0.01, 40000, {45123.45, 45123.4, 1000000, 45123.3, 45123.25, 45123.2}},
      {"F", "nT", 0, 0.1, 50000, {49123.4, 49123.3, 49123.3, 49123.2, 49123.1}, 1},
      {"h", "nT", 2, 0.001, 0, {1, 2, 3, 4, 5, 6}},
      {"Tfg", "C", 3, 1, 0, {8.5, 8.5, 8.5, 8.5, 8.5, 8.5}},
  };
  return s;
}

// Golden files written once by this export and checked by eye: every record 70
// characters, the header values, the wrapped comment, each column of values.
TEST(Iaga2002, GoldenFiles) {
  struct row {
    const char* file;            // golden file under TARVEX_TEST_DIR/golden
    fixture::dataset (*make)();  // the dataset
    const char* code;            // IAGA code given
  };
  const row rows[] = {
      {"iaga_xyzf.sec", tarvex_like, "KRV"},
      {"iaga_hdzf.sec", observatory, "sul"},  // lower case is written in capitals
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.file);
    std::string reason = "not called";
    const std::string got = export_of(r.make(), r.code, reason);
    EXPECT_EQ(reason, "");
    EXPECT_EQ(got, support::read_file(std::string(TARVEX_TEST_DIR "/golden/") + r.file));
  }
}

TEST(Iaga2002, RefusesWithAReasonAndWritesNothing) {
  struct row {
    const char* what;                  // the case
    const char* code;                  // IAGA code given
    void (*change)(ddfinfo::series&);  // edit of the tarvex-like series
    const char* reason;                // expected reason
  };
  const char* const bad_code = "the IAGA code must be three letters";
  const char* const bad_step =
      "the sampling interval is not a positive whole number of milliseconds";
  const row rows[] = {
      {"two letters", "KR", nullptr, bad_code},
      {"four letters", "KRVL", nullptr, bad_code},
      {"a digit", "K1V", nullptr, bad_code},
      {"a blank", "KR ", nullptr, bad_code},
      {"a non-ASCII letter in three bytes", "K\xC3\xB6", nullptr, bad_code},
      {"empty", "", nullptr, bad_code},
      {"undefined start", "KRV", [](ddfinfo::series& d) { d.start = DT::date(); },
       "the dataset start is undefined"},
      {"1.5 ms", "KRV", [](ddfinfo::series& d) { d.sampling = DT::time(1500); }, bad_step},
      {"zero", "KRV", [](ddfinfo::series& d) { d.sampling = DT::time(0); }, bad_step},
      {"negative", "KRV", [](ddfinfo::series& d) { d.sampling = DT::time(-1000000); }, bad_step},
      {"no element among the names", "KRV",
       [](ddfinfo::series& d) {
         const char* names[] = {"XY", "", " Q ", "T"};
         for (int k = 0; k < 4; ++k) d.channels[static_cast<std::size_t>(k)].name = names[k];
       },
       "no channel is named after an IAGA element (X, Y, Z, H, D, E, F, G)"},
      // The date column has four digits of year: 1000-year steps run past 9999.
      {"one minute off whole minutes", "KRV",
       [](ddfinfo::series& d) { d.sampling = DT::time(60000000); },
       "the grid is not on whole minutes, as minute data needs"},
      {"past the year 9999", "KRV",
       [](ddfinfo::series& d) { d.sampling = DT::time(1000LL * 365 * 86400 * 1000000); },
       "the dataset reaches past the year 9999"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string reason;
    const std::string got = export_of(tarvex_like(), r.code, reason, r.change);
    EXPECT_EQ(reason, r.reason);
    EXPECT_EQ(got, "");
  }
}

// The choice of the four elements follows the channel names.
TEST(Iaga2002, ElementsFollowTheChannelNames) {
  struct row {
    std::vector<const char*> names;  // channel names, in channel order
    const char* reported;            // the "Reported" value
    const char* left_out;            // the channels-not-exported record text, "" for none
  };
  const row rows[] = {
      {{"X", "Y", "Z", "T"}, "XYZF", "Channels not exported: T."},
      {{"Z"}, "XYZF", ""},
      {{"G", "z"}, "XYZG", ""},
      {{"F", "G"}, "XYZF", "Channels not exported: G."},
      {{"H", "Z", "X"}, "XYZF", "Channels not exported: H."},
      {{"D", "H"}, "HDZF", ""},
      {{"E", "D", "H", "F"}, "HEZF", "Channels not exported: D."},
      {{"Y", "y", " "}, "XYZF", "Channels not exported: y, (no name)."},
  };
  for (const row& r : rows) {
    fixture::dataset s;
    std::string trace;
    for (const char* n : r.names) {
      s.channels.push_back({n, "nT", 3, 1, 0, {1.0}});
      trace += std::string("'") + n + "' ";
    }
    SCOPED_TRACE(trace);
    std::string reason;
    const std::vector<std::string> lines = lines_of(export_of(s, "KRV", reason));
    ASSERT_EQ(reason, "");
    ASSERT_GT(lines.size(), 14u);
    EXPECT_EQ(lines[7].substr(24, 4), r.reported);
    EXPECT_EQ(lines[8].substr(24, 3), std::string(r.reported, 3));
    bool found = false;
    for (const std::string& l : lines)
      if (l.compare(0, 3, " # ") == 0 && l.find("not exported") != std::string::npos)
        found = l.substr(3, std::string(r.left_out).size()) == r.left_out;
    EXPECT_EQ(found, *r.left_out != '\0');
  }
}

// The sampling gives the Digital Sampling ("second" after every number) and
// the interval type; filtered minutes name the filter and the sampling of
// their source.
TEST(Iaga2002, SamplingAndIntervalType) {
  struct row {
    long long sampling;  // microseconds
    bool filtered;       // filtered one-minute values of one-second samples
    const char* digital;
    const char* interval;
  };
  const row rows[] = {
      {500000, false, "0.5 second", "500-millisecond (instantaneous)"},
      {1000000, false, "1 second", "1-second (instantaneous)"},
      {60000000, false, "60 second", "1-minute (instantaneous)"},
      {60000000, true, "1 second", "Filtered 1-minute (00:15-01:45)"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.interval);
    fixture::dataset s;
    s.start = "24.03.2023 10:00:00";
    s.sampling = r.sampling;
    s.comment = "Pier 2\n\nno baseline.\n";
    if (r.filtered) s.comment += ddfinfo::filtered_minute_mark;
    s.channels = {{"X", "nT", 3, 1, 0, {1.0, 2.0}}};
    std::string reason;
    const std::vector<std::string> lines = lines_of(export_of(s, "KRV", reason));
    ASSERT_EQ(reason, "");
    ASSERT_GT(lines.size(), 15u);
    EXPECT_EQ(lines[9].substr(24, 44),
              (std::string(r.digital) + std::string(44, ' ')).substr(0, 44));
    EXPECT_EQ(lines[10].substr(24, 44),
              (std::string(r.interval) + std::string(44, ' ')).substr(0, 44));
    // Every comment ends with a full stop; empty lines and the mark give no record.
    EXPECT_EQ(lines[12], " # Pier 2.                                                           |");
    EXPECT_EQ(lines[13], " # no baseline.                                                      |");
    EXPECT_EQ(lines[14].substr(0, 4), "DATE");
  }
}

// A day of one-second samples: every line 70 characters, one record per
// sample, and records checked against printf of the stored float values.
TEST(Iaga2002, DayOfSecondsKeepsTheRecordLayout) {
  const int n = 86400;
  fixture::dataset s;
  s.start = "24.03.2023 00:00:00";  // day 083 of the year
  s.channels = {{"X", "nT", 3, 1, 0, {}},
                {"Y", "nT", 3, 1, 0, {}},
                {"Z", "nT", 3, 1, 0, {}},
                {"T", "", 3, 1, 0, {}}};
  for (int i = 0; i < n; ++i) {
    s.channels[0].values.push_back(fixture::field(i, 18234.5, 40));
    s.channels[1].values.push_back(i % 1000 == 7 ? U : fixture::field(i, -1234.25, 25));
    s.channels[2].values.push_back(fixture::field(i, 45678.75, 15));
    s.channels[3].values.push_back(20.5);
  }
  std::string reason;
  const std::vector<std::string> lines = lines_of(export_of(s, "KRV", reason));
  ASSERT_EQ(reason, "");
  for (std::size_t k = 0; k < lines.size(); ++k)
    ASSERT_EQ(lines[k].size(), 70u) << "line " << k + 1;
  std::size_t first = 0;  // the first data record
  while (first < lines.size() && lines[first].compare(0, 4, "DATE") != 0) ++first;
  ++first;
  ASSERT_EQ(lines.size() - first, static_cast<std::size_t>(n));
  for (int i : {0, 1, 7, 3599, 43200, 60007, 86399}) {
    SCOPED_TRACE(i);
    char want[80];
    int len = std::snprintf(want, sizeof want, "2023-03-24 %02d:%02d:%02d.000 083   ", i / 3600,
                            i / 60 % 60, i % 60);
    for (int k = 0; k < 3; ++k) {
      const double v = s.channels[static_cast<std::size_t>(k)].values[static_cast<std::size_t>(i)];
      if (v == U)
        len += std::snprintf(want + len, sizeof want - static_cast<std::size_t>(len), "  99999.00");
      else
        len += std::snprintf(want + len, sizeof want - static_cast<std::size_t>(len), "%10.2f",
                             static_cast<double>(static_cast<float>(v)));
    }
    std::snprintf(want + len, sizeof want - static_cast<std::size_t>(len), "  88888.00");
    EXPECT_EQ(lines[first + static_cast<std::size_t>(i)], want);
  }
}

}  // namespace
