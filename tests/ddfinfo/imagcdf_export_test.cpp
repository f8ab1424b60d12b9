// ddfinfo --imagcdf: every file read back with JCDF and checked against the
// datasets it was made from (every attribute, time stamp and value), the
// same bytes from the same input, and the faults: a missing channel, a
// folder without permission, a full disk, targets that cannot seek.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tests/ddfinfo/ddfinfo_fixture.h"
#include "tests/support/files.h"
#include "tests/support/jcdf.h"
#include "tests/support/programs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/utc.h"

namespace {

using fixture::U;

const double fill = 99999.0;
const char* const epoch = "1700000000";  // SOURCE_DATE_EPOCH of the runs
const char* const epoch_text = "2023-11-14T22:13:20.000000000";

// A UTC time as JCDF prints a TT2000 value, by the C library.
std::string jcdf_time(long long unix_seconds) {
  const auto t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  return std::string(text) + ".000000000";
}

// SOURCE_DATE_EPOCH for the runs of a scope (children inherit it).
struct source_date {
  explicit source_date(const char* value) {
    if (value != nullptr) setenv("SOURCE_DATE_EPOCH", value, 1);
  }
  ~source_date() { unsetenv("SOURCE_DATE_EPOCH"); }
};

// A channel of "f4" samples, stored as given.
fixture::channel f4(const std::string& name, const std::string& unit) {
  return {name, unit, 3, 1, 0, {}};
}

// The value a defined sample holds once stored as "f4"; fill for an undefined one.
double stored(double v) {
  return v == U ? fill : static_cast<double>(static_cast<float>(v));
}

// What a file must hold: the global values, the times and the values.
struct want {
  std::string iaga = "XXX", level = "1", site = "Korvel Observatory";
  std::string institution = "Korvel Observatory", location = "vector sensor";
  double latitude = 52.384, longitude = 21.116, elevation = fill;
  long long first = 0;                      // unix seconds of the first record
  long long step = 1;                       // seconds from record to record
  std::vector<std::vector<double>> values;  // X, Y, Z and T if any; fill where undefined
};

jcdf::expected expected_of(const want& w) {
  jcdf::expected e;
  e.globals = {
      {"FormatDescription", {"INTERMAGNET CDF Format"}},
      {"FormatVersion", {"1.2"}},
      {"Title", {"Geomagnetic time series data"}},
      {"IagaCode", {w.iaga}},
      {"ElementsRecorded", {"XYZ"}},
      {"PublicationLevel", {w.level}},
      {"PublicationDate", {epoch_text}},
      {"ObservatoryName", {w.site}},
      {"Latitude", {w.latitude}},
      {"Longitude", {w.longitude}},
      {"Elevation", {w.elevation}},
      {"Institution", {w.institution}},
      {"VectorSensOrient", {"XYZ"}},
      {"StandardLevel", {"None"}},
      {"Source", {"institute"}},
  };
  const char* const letters[] = {"X", "Y", "Z"};
  for (std::size_t k = 0; k < w.values.size(); ++k) {
    const bool t = k == 3;
    jcdf::expected_variable v{
        t ? "Temperature1" : std::string("GeomagneticField") + letters[k],
        "DOUBLE",
        {{"FIELDNAM",
          t ? "Temperature " + w.location : std::string("Geomagnetic Field Element ") + letters[k]},
         {"UNITS", t ? "Celsius" : "nT"},
         {"FILLVAL", fill},
         {"VALIDMIN", t ? -273.15 : -79999.0},
         {"VALIDMAX", t ? 1000.0 : 79999.0},
         {"DEPEND_0", "DataTimes"},
         {"DISPLAY_TYPE", "time_series"},
         {"LABLAXIS", t ? "T1" : letters[k]}},
        {}};
    for (double x : w.values[k]) v.records.push_back(x);
    e.variables.push_back(v);
  }
  jcdf::expected_variable times{"DataTimes", "TIME_TT2000", {}, {}};
  const std::size_t n = w.values.empty() ? 0 : w.values[0].size();
  for (std::size_t i = 0; i < n; ++i)
    times.records.push_back(jcdf_time(w.first + static_cast<long long>(i) * w.step));
  e.variables.push_back(times);
  return e;
}

// One run of ddfinfo --imagcdf and what it must give.
struct run_case {
  std::string what;
  std::vector<fixture::dataset> datasets;  // d0, d1, ... in the run's folder
  std::string station;                     // station file text; "" for none
  std::vector<std::string> args;           // besides --imagcdf, --config and the datasets
  std::string err;                         // standard error
  want w;
};

// A day of one-second X, Y, Z, T and F from 2023-03-24, with gaps: X misses
// a run of 100 s, the others single seconds here and there.
run_case one_second_day() {
  run_case c{"a day of one-second data with gaps; F left out", {}, "", {"--iaga-code", "krv"},
             "ddfinfo: channels not exported to ImagCDF: F\n", {}};
  fixture::dataset d;
  d.site = "Second Station";  // without a station file, also the Institution
  d.channels = {f4("X", "nT"), f4("Y", "nT"), f4("Z", "nT"), f4("T", ""), f4("F", "nT")};
  for (int i = 0; i < 86400; ++i) {
    d.channels[0].values.push_back(i >= 5000 && i < 5100 ? U : fixture::field(i, 19100, 30));
    d.channels[1].values.push_back(i % 7919 == 3 ? U : fixture::field(i, -1230, 12));
    d.channels[2].values.push_back(i % 6007 == 0 ? U : fixture::field(i, 45600, -9));
    d.channels[3].values.push_back(i % 9973 == 5 ? U : 21.5 + (i % 600) / 64.0);
    d.channels[4].values.push_back(49000 + i % 17);
  }
  c.datasets = {d};
  c.w.iaga = "KRV";
  c.w.site = c.w.institution = d.site;
  c.w.first = support::unix_seconds(2023, 3, 24);
  for (int k = 0; k < 4; ++k) {
    c.w.values.emplace_back();
    for (double v : d.channels[static_cast<std::size_t>(k)].values)
      c.w.values.back().push_back(stored(v));
  }
  return c;
}

// A day of one-minute X, Y, Z, T with values that sum exactly (multiples of
// 1/8), so that any order of summing gives the same means. Hour 05 lacks 7
// minutes, hour 09 lacks 6 and the first minute of hour 12 lacks Y.
fixture::dataset minute_day(const char* names[4]) {
  fixture::dataset d;
  d.sampling = 60000000;
  d.height = "102.5";
  d.channels = {f4(names[0], "nT"), f4(names[1], "nT"), f4(names[2], "nT"), f4(names[3], "")};
  for (int m = 0; m < 1440; ++m) {
    const bool gap = (m >= 300 && m < 307) || (m >= 540 && m < 546);
    d.channels[0].values.push_back(gap ? U : 19000 + (m % 97) / 8.0);
    d.channels[1].values.push_back(gap || m == 720 ? U : -1200 - (m % 31) / 4.0);
    d.channels[2].values.push_back(gap ? U : 45500 + (m % 13) / 2.0);
    d.channels[3].values.push_back(20 + (m % 5) / 8.0);
  }
  return d;
}

const char* plain_names[4] = {"X", "Y", "Z", "T"};

run_case minute_window() {
  const char* names[4] = {"Bx", "By", "Bz", "Temp"};
  run_case c{"one-minute values in a window, the station file's names and keys",
             {minute_day(names)},
             "[station]\nname = \"Korvel Observatory\"\niaga_code = \"KRV\"\n"
             "institution = \"Korvel Geophysical Institute\"\n"
             "[channels.X]\nname = \"Bx\"\n[channels.Y]\nname = \"By\"\n"
             "[channels.Z]\nname = \"Bz\"\n"
             "[channels.T]\nname = \"Temp\"\nlocation = \"electronics box\"\n",
             {"--from", "2023-03-24 06:00", "--to", "2023-03-24 17:59"},
             "",
             {}};
  c.w.iaga = "KRV";
  c.w.institution = "Korvel Geophysical Institute";
  c.w.location = "electronics box";
  c.w.elevation = 102.5;
  c.w.first = support::unix_seconds(2023, 3, 24, 6);
  c.w.step = 60;
  for (const fixture::channel& ch : c.datasets[0].channels) {
    c.w.values.emplace_back();
    for (int m = 360; m < 1080; ++m) c.w.values.back().push_back(stored(ch.values[m]));
  }
  return c;
}

// What ddfinfo says when neither --iaga-code nor the station file gives a code.
const std::string no_code_said =
    "ddfinfo: no IAGA code given (--iaga-code or a station file): \"XXX\" written\n";

// Hourly means worked out here: of the defined minutes of each hour, fill
// with fewer than 54.
run_case hourly_means() {
  run_case c{"hourly means", {minute_day(plain_names)}, "", {"--hour"}, no_code_said, {}};
  c.w.elevation = 102.5;
  c.w.first = support::unix_seconds(2023, 3, 24);
  c.w.step = 3600;
  for (const fixture::channel& ch : c.datasets[0].channels) {
    c.w.values.emplace_back();
    for (int h = 0; h < 24; ++h) {
      double sum = 0;
      int n = 0;
      for (int m = 60 * h; m < 60 * h + 60; ++m) {
        if (ch.values[m] == U) continue;
        sum += stored(ch.values[m]);
        ++n;
      }
      c.w.values.back().push_back(n >= 54 ? sum / n : fill);
    }
  }
  return c;
}

// The station file names the station but no institution. Baseline points 128 minutes apart, so that
// every interpolated offset is exact in binary: before 01:00 the first, after 03:08 the last.
run_case adjusted() {
  run_case c{"adjusted, definitive",
             {minute_day(plain_names)},
             "[station]\nname = \"Korvel Magnetic Observatory\"\n"
             "[[baseline]]\nat = 2023-03-24T01:00:00Z\nX = 10.0\nY = -2.0\nZ = 4.0\n"
             "[[baseline]]\nat = 2023-03-24T03:08:00Z\nX = 20.0\nY = -4.0\nZ = 0.0\n",
             {"--adjusted", "--data-type", "definitive"},
             no_code_said,
             {}};
  c.w.level = "4";
  c.w.institution = "Korvel Magnetic Observatory";  // the station's name; the site is the dataset's
  c.w.elevation = 102.5;
  c.w.first = support::unix_seconds(2023, 3, 24);
  c.w.step = 60;
  const double first[3] = {10, -2, 4}, last[3] = {20, -4, 0};
  for (int k = 0; k < 4; ++k) {
    c.w.values.emplace_back();
    for (int m = 0; m < 1440; ++m) {
      const double v = c.datasets[0].channels[static_cast<std::size_t>(k)].values[m];
      if (v == U || k == 3) {
        c.w.values.back().push_back(stored(v));
        continue;
      }
      const double f = m <= 60 ? 0 : m >= 188 ? 1 : (m - 60) / 128.0;
      c.w.values.back().push_back(stored(v) + first[k] + (last[k] - first[k]) * f);
    }
  }
  return c;
}

// Two datasets, 2016-12-31 23:59:00 to 2017-01-01 00:01:00, one-second
// samples: the stamps step over the leap second, which JCDF's own table places
// between 23:59:59 and 00:00:00.
run_case leap_second() {
  run_case c{"one-second data across the leap second of 2016", {}, "", {}, no_code_said, {}};
  fixture::dataset before, after;
  before.start = "31.12.2016 23:59:00";
  after.start = "01.01.2017 00:00:00";
  for (fixture::dataset* d : {&before, &after})
    d->channels = {f4("X", "nT"), f4("Y", "nT"), f4("Z", "nT"), f4("T", "")};
  for (int i = 0; i < 121; ++i) {
    fixture::dataset& d = i < 60 ? before : after;
    d.channels[0].values.push_back(19000 + i);
    d.channels[1].values.push_back(i == 59 ? U : -1200 - i);
    d.channels[2].values.push_back(i == 60 ? U : 45000 + i / 4.0);
    d.channels[3].values.push_back(-3.5);
  }
  c.datasets = {before, after};
  c.w.first = support::unix_seconds(2016, 12, 31, 23, 59);
  c.w.values.resize(4);
  for (const fixture::dataset& d : c.datasets)
    for (int k = 0; k < 4; ++k)
      for (double v : d.channels[static_cast<std::size_t>(k)].values)
        c.w.values[static_cast<std::size_t>(k)].push_back(stored(v));
  return c;
}

// Writes the datasets and the station file of c into t; the run's arguments
// with --imagcdf target.
std::vector<std::string> prepare(const support::temp_dir& t, const run_case& c,
                                 const std::string& target) {
  std::vector<std::string> args = c.args;
  if (!c.station.empty()) {
    support::write_file(t.path + "/station.toml", c.station);
    args.insert(args.end(), {"--config", t.path + "/station.toml"});
  }
  args.insert(args.end(), {"--imagcdf", target});
  for (std::size_t k = 0; k < c.datasets.size(); ++k) {
    const std::string base = t.path + "/d" + std::to_string(k);
    fixture::write(base, c.datasets[k]);
    args.push_back(base);
  }
  return args;
}

TEST(ImagcdfExport, FilesHoldTheDatasetsAsJcdfReadsThem) {
  if (!jcdf::have_java()) GTEST_SKIP() << jcdf::missing_java;
  const source_date date(epoch);
  for (const run_case& c :
       {one_second_day(), minute_window(), hourly_means(), adjusted(), leap_second()}) {
    SCOPED_TRACE(c.what);
    const support::temp_dir t("tarvex-imagcdf");
    const std::string file = t.path + "/out.cdf";
    const support::result r = support::ddfinfo(t, prepare(t, c, file));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    jcdf::expect_listing(jcdf::list(file), expected_of(c.w));
  }
}

// One-minute values filtered from one-second data: the same minutes and
// values as the CSV export of the same run (which writes each value as the
// shortest text of its single-precision value).
TEST(ImagcdfExport, FilteredMinutesAgreeWithTheCsvExport) {
  if (!jcdf::have_java()) GTEST_SKIP() << jcdf::missing_java;
  const source_date date(epoch);
  const support::temp_dir t("tarvex-imagcdf");
  run_case c = one_second_day();
  c.args = {"--minute", "--csv", t.path + "/minutes.csv"};
  const support::result r = support::ddfinfo(t, prepare(t, c, t.path + "/minutes.cdf"));
  ASSERT_EQ(r.status, 0) << r.err;
  const jcdf::listing l = jcdf::list(t.path + "/minutes.cdf");
  const std::vector<std::string> csv =
      support::lines_of(support::read_file(t.path + "/minutes.csv"));
  ASSERT_EQ(csv.size(), 1441u);  // a title, then the minutes 00:00 to 23:59
  ASSERT_EQ(l.variables.size(), 5u);
  const jcdf::variable& times = l.variables[4];
  ASSERT_EQ(times.records.size(), 1440u);
  int undefined = 0;
  for (std::size_t i = 0; i < 1440; ++i) {
    SCOPED_TRACE(csv[i + 1]);
    std::string stamp = csv[i + 1].substr(0, 19);
    stamp[10] = 'T';
    EXPECT_EQ(times.records[i], stamp + ".000000000");
    std::size_t at = 19;
    for (std::size_t k = 0; k < 4; ++k) {  // X, Y, Z, T; the CSV has F after them
      const std::size_t end = csv[i + 1].find(',', at + 1);
      const std::string field = csv[i + 1].substr(at + 1, end - at - 1);
      at = end;
      ASSERT_EQ(l.variables[k].records.size(), 1440u);
      const double v = std::strtod(l.variables[k].records[i].c_str(), nullptr);
      if (field.empty()) {
        EXPECT_EQ(v, fill);
        ++undefined;
      } else {
        EXPECT_EQ(static_cast<float>(v), std::strtof(field.c_str(), nullptr));
      }
    }
  }
  EXPECT_GT(undefined, 0);  // the first minute, and X's outage
}

// The same input and SOURCE_DATE_EPOCH give the same bytes; without it the
// PublicationDate is the time of the run.
TEST(ImagcdfExport, SourceDateEpochMakesTheBytesReproducible) {
  const support::temp_dir t("tarvex-imagcdf");
  const run_case c = minute_window();
  std::string bytes[2];
  {
    const source_date date(epoch);
    for (std::string& b : bytes) {
      const support::result r = support::ddfinfo(t, prepare(t, c, t.path + "/out.cdf"));
      ASSERT_EQ(r.status, 0) << r.err;
      b = support::read_file(t.path + "/out.cdf");
      if (&b == &bytes[0]) sleep(1);  // a clock would show in the second file
    }
  }
  EXPECT_FALSE(bytes[0].empty());
  EXPECT_TRUE(bytes[0] == bytes[1]);

  if (!jcdf::have_java()) GTEST_SKIP() << jcdf::missing_java;
  const long long before = static_cast<long long>(std::time(nullptr));
  ASSERT_EQ(support::ddfinfo(t, prepare(t, c, t.path + "/now.cdf")).status, 0);
  const long long after = static_cast<long long>(std::time(nullptr));
  const jcdf::listing l = jcdf::list(t.path + "/now.cdf");
  ASSERT_GE(l.globals.size(), 7u);
  ASSERT_EQ(l.globals[6].first, "PublicationDate");
  ASSERT_EQ(l.globals[6].second.size(), 1u);
  const std::string& published = l.globals[6].second[0];
  EXPECT_TRUE(published >= jcdf_time(before) && published <= jcdf_time(after)) << published;
}

// A failed export leaves nothing behind: status 1, a message naming the fault.
TEST(ImagcdfExport, FaultsLeaveNoFile) {
  struct row {
    const char* what;
    const char* station;  // station file text; "" for none
    bool locked;          // the target folder without write permission
    long file_limit;      // RLIMIT_FSIZE of the run; 0 none
    const char* why;      // the end of the message
  };
  const row rows[] = {
      {"no channel is Z", "[channels.Z]\nname = \"Bz\"\n", false, 0,
       "no channel is named Bz, the station's Z"},
      {"folder without permission", "", true, 0, "Permission denied"},
      {"full disk", "", false, 65536, "File too large"},
  };
  const source_date date(epoch);
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const support::temp_dir t("tarvex-imagcdf");
    run_case c = one_second_day();
    c.station = r.station;
    c.args.clear();
    const std::string folder = t.path + "/target";
    mkdir(folder.c_str(), 0755);
    const std::string file = folder + "/out.cdf";
    const std::vector<std::string> args = prepare(t, c, file);
    support::run_options o;
    o.capture_dir = t.path;
    o.file_size_limit = r.file_limit;
    if (r.locked) {
      if (geteuid() == 0) {
        o.run_as = 65534;  // nobody: root writes anywhere
        chmod(t.path.c_str(), 0777);
        for (const std::string& f : support::names(t.path)) chmod((t.path + "/" + f).c_str(), 0755);
      }
      chmod(folder.c_str(), 0555);
    }
    const support::result res = support::run(DDFINFO_BIN, args, o);
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.err, "ddfinfo: cannot export " + t.path + "/d0 as ImagCDF to " + file + ": " +
                           r.why + "\n");
    EXPECT_TRUE(support::names(folder).empty());
  }
}

// Refused before anything is read or written: status 2.
TEST(ImagcdfExport, TargetsThatCannotSeekAndBadEpochsAreUsageErrors) {
  struct row {
    const char* what;
    const char* target;  // in the run's folder; "-" as it is
    const char* epoch;   // SOURCE_DATE_EPOCH; null: not set
    const char* err;     // after "ddfinfo: "; TARGET stands for the target
  };
  const char* const bad_epoch =
      "SOURCE_DATE_EPOCH must be a whole number of seconds since 1970-01-01 00:00:00 UTC, from "
      "1972 on, not ";
  const row rows[] = {
      {"standard output", "-", epoch, "--imagcdf needs a file that can seek, not -"},
      {"a pipe", "fifo", epoch, "--imagcdf needs a file that can seek, not TARGET"},
      {"epoch not a number", "out.cdf", "soon", "\"soon\""},
      {"negative epoch", "out.cdf", "-1", "\"-1\""},
      // TT2000 times begin with whole leap seconds in 1972: 1970 was refused
      // only once the file was being written, naming no cause.
      {"epoch before 1972", "out.cdf", "0", "\"0\""},
      {"empty epoch", "out.cdf", "", "\"\""},
      {"epoch with a sign", "out.cdf", "+1700000000", "\"+1700000000\""},
      {"epoch past the dates", "out.cdf", "99999999999999999", "\"99999999999999999\""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const support::temp_dir t("tarvex-imagcdf");
    const std::string target = r.target[0] == '-' ? r.target : t.path + "/" + r.target;
    ASSERT_EQ(mkfifo((t.path + "/fifo").c_str(), 0644), 0);
    fixture::dataset d = minute_day(plain_names);
    fixture::write(t.path + "/d0", d);
    const source_date date(r.epoch);
    const support::result res = support::ddfinfo(t, {"--imagcdf", target, t.path + "/d0"});
    EXPECT_EQ(res.status, 2);
    std::string err = r.err;
    if (err[0] == '"') err = bad_epoch + err;
    const std::size_t at = err.find("TARGET");
    if (at != std::string::npos) err.replace(at, 6, target);
    EXPECT_EQ(res.err, "ddfinfo: " + err + "\n");
    EXPECT_FALSE(support::exists(t.path + "/out.cdf"));
  }
}

}  // namespace
