// The ImagCDF layout: files read back by JCDF against the format's table of
// attributes and variables, the worked TT2000 counts in the file, values out
// of range, and the file-name rule.
#include "cdf/imagcdf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/cdf/helpers.h"
#include "tests/support/jcdf.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/temp_dir.h"

namespace {

using cdf::status;
using cdf_helpers::file_size;
using cdf_helpers::open_new;

// NaN and infinities in a column stand for undefined samples; expected_of expects each of them as
// the fill value.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
// The FILLVAL that every data variable is expected to carry, and the record value expected
// wherever a sample is not finite.
const double fill = 99999.0;
// One second in TT2000 counts, which are nanoseconds; one-second records step by this much.
const long long sec = 1000000000;  // nanoseconds

// The dates are written day first, as in 24.03.2023 00:00:00, optionally with a fraction of a
// second.
DT::date at(const char* text) {
  return DT::date(std::string(text));
}

// Writes the ImagCDF file of h with the columns' samples; the status of the
// first call that fails, else of finish.
status write_imagcdf(const std::string& path, const cdf::imagcdf& h,
                     const std::vector<std::vector<double>>& columns) {
  // open_new truncates, so every write starts from an empty file; a file that cannot be opened
  // reports write_failed.
  const int fd = open_new(path);
  if (fd < 0) return status::write_failed;
  cdf::imagcdf_writer w;
  status s = w.open(fd, h);
  // Column k goes whole in one append, in order from 0; the loop stops at the first status that is
  // not ok, and that status is returned.
  for (std::size_t k = 0; s == status::ok && k < columns.size(); ++k)
    s = w.append(k, columns[k].data(), columns[k].size());
  if (s == status::ok) s = w.finish();
  close(fd);
  return s;
}

// An observatory's values, the times and the record count left to each case.
cdf::imagcdf observatory() {
  // With the default elements and this one temperature the data columns are 0 to 3: the first case
  // supplies four columns and no elements, and column 3 is the last temperature in
  // TakesValuesOnlyForItsDataColumns.
  cdf::imagcdf h;
  h.iaga_code = "KRV";
  h.temperatures = {"vector sensor"};
  h.publication_date = at("25.03.2023 12:00:00");
  h.observatory_name = "Observatory Kryve";
  h.latitude = 50.72;
  h.longitude = -30.3;
  h.elevation = 169.5;
  h.institution = "Institute of Geophysics";
  h.first = at("24.03.2023 00:00:00");
  // Microseconds, so 1000000 is one sample per second.
  h.sampling = 1000000;
  return h;
}

struct Case {
  const char* what;
  cdf::imagcdf h;
  std::vector<std::vector<double>> columns;  // elements, then temperatures; NaN or inf: undefined
  const char* published;                     // PublicationDate as JCDF prints it
  std::vector<const char*> times;            // DataTimes as JCDF prints them
  std::vector<long long> counts;  // the same as TT2000 counts worked out by hand; empty: none
};

std::vector<Case> cases() {
  std::vector<Case> v;
  {
    Case c{"one-second data with gaps", observatory(), {}, "2023-03-25T12:00:00.000000000", {}, {}};
    // The record count matches the five samples in each column.
    c.h.records = 5;
    c.columns = {{18234.56, nan, 18234.7, 18234.66, 18234.5},
                 {-1234.5, -1234.47, inf, -1234.41, nan},
                 {45678.125, 45678.2, -inf, 45678.31, nan},
                 {21.5, nan, 21.5, 21.6, 21.625}};
    c.times = {"2023-03-24T00:00:00.000000000", "2023-03-24T00:00:01.000000000",
               "2023-03-24T00:00:02.000000000", "2023-03-24T00:00:03.000000000",
               "2023-03-24T00:00:04.000000000"};
    // 732888069184000000 is the count worked out by hand for 2023-03-24T00:00:00; each later
    // record adds one second, so the fifth is 732888069184000000 + 4 * sec.
    for (int k = 0; k < 5; ++k) c.counts.push_back(732888069184000000 + k * sec);
    v.push_back(c);
  }
  {
    Case c{
        "one-minute values over New Year, four elements, two temperatures, no "
        "elevation, no sensor orientation",
        observatory(),
        {},
        "2025-01-02T03:04:05.678000000",
        {},
        {}};
    c.h.iaga_code = "AB1";
    c.h.elements = "XYZF";
    c.h.temperatures = {"vector sensor", "electronics"};
    c.h.publication_level = 2;
    c.h.publication_date = at("02.01.2025 03:04:05.678");
    // Elevation is still expected as an attribute, holding whatever value unknown_elevation has.
    c.h.elevation = cdf::unknown_elevation;
    // An empty orientation leaves out VectorSensOrient (see expected_of).
    c.h.sensor_orientation = "";
    // With one-minute sampling (60000000 microseconds) the three records fall at 23:58 and 23:59
    // on 31 December and at 00:00 on 1 January.
    c.h.first = at("31.12.2024 23:58:00");
    c.h.sampling = 60000000;
    c.h.records = 3;
    c.columns = {{1, 2, 3},     {-4, -5, -6},        {7, 8, 9},
                 {nan, 10, 11}, {-2.5, -2.5, -2.75}, {30, nan, 31}};
    c.times = {"2024-12-31T23:58:00.000000000", "2024-12-31T23:59:00.000000000",
               "2025-01-01T00:00:00.000000000"};
    v.push_back(c);
  }
  {
    Case c{
        "hourly means of H, D and Z", observatory(), {}, "2023-03-25T12:00:00.000000000", {}, {}};
    c.h.elements = "HDZ";
    // Without temperatures the three element columns are the only data columns.
    c.h.temperatures = {};
    c.h.publication_level = 3;
    c.h.first = at("31.12.2019 22:00:00");
    // 3600000000 microseconds is one hour, so the third record lands at midnight of 2020.
    c.h.sampling = 3600000000LL;
    c.h.records = 3;
    c.columns = {{20001.5, 20002.5, nan}, {5.125, 5.25, 5.5}, {44000, 44001, 44002}};
    c.times = {"2019-12-31T22:00:00.000000000", "2019-12-31T23:00:00.000000000",
               "2020-01-01T00:00:00.000000000"};
    v.push_back(c);
  }
  {
    Case c{"one-second data across the leap second at the end of 2016",
           observatory(),
           {},
           "2023-03-25T12:00:00.000000000",
           {},
           {}};
    c.h.publication_level = 4;
    c.h.first = at("31.12.2016 23:59:57");
    c.h.records = 6;
    c.columns = {{1, 2, 3, 4, 5, 6},
                 {-1, -2, -3, -4, -5, -6},
                 {nan, 2, 3, 4, 5, nan},
                 {20, 20, 20, 20, 20, 20}};
    // No 23:59:60: a UTC series of whole seconds steps over the leap second,
    // which lies between 23:59:59 and 00:00:00 as two SI seconds.
    c.times = {"2016-12-31T23:59:57.000000000", "2016-12-31T23:59:58.000000000",
               "2016-12-31T23:59:59.000000000", "2017-01-01T00:00:00.000000000",
               "2017-01-01T00:00:01.000000000", "2017-01-01T00:00:02.000000000"};
    // The times step by one second, but the counts for 23:59:59 and 00:00:00 differ by 2 * sec
    // (536500867184000000 to 536500869184000000), because the leap second is counted.
    c.counts = {536500865184000000, 536500866184000000, 536500867184000000,
                536500869184000000, 536500870184000000, 536500871184000000};
    v.push_back(c);
  }
  {
    Case c{"no records", observatory(), {}, "2023-03-25T12:00:00.000000000", {}, {}};
    // One empty column for each data column, and no times; counts stays empty, so no bytes are
    // searched.
    c.columns = {{}, {}, {}, {}};
    v.push_back(c);
  }
  return v;
}

// What the format's tables say the file of case c holds.
jcdf::expected expected_of(const Case& c) {
  const cdf::imagcdf& h = c.h;
  jcdf::expected e;
  e.globals = {
      {"FormatDescription", {"INTERMAGNET CDF Format"}},
      {"FormatVersion", {"1.2"}},
      {"Title", {"Geomagnetic time series data"}},
      {"IagaCode", {h.iaga_code}},
      {"ElementsRecorded", {h.elements}},
      {"PublicationLevel", {std::to_string(h.publication_level)}},
      {"PublicationDate", {c.published}},
      {"ObservatoryName", {h.observatory_name}},
      {"Latitude", {h.latitude}},
      {"Longitude", {h.longitude}},
      {"Elevation", {h.elevation}},
      {"Institution", {h.institution}},
  };
  // Only a non-empty orientation gives the attribute, and in these cases it is expected to read
  // XYZ.
  if (!h.sensor_orientation.empty()) e.globals.push_back({"VectorSensOrient", {"XYZ"}});
  e.globals.push_back({"StandardLevel", {"None"}});
  e.globals.push_back({"Source", {"institute"}});

  // Builds a DOUBLE variable with its attribute table and records, with every non-finite sample
  // replaced by the fill value.
  const auto data = [&](const std::string& name, const std::string& fieldnam,
                        const std::string& units, double min, double max, const std::string& label,
                        const std::vector<double>& values) {
    jcdf::expected_variable var{name,
                                "DOUBLE",
                                {{"FIELDNAM", fieldnam},
                                 {"UNITS", units},
                                 {"FILLVAL", fill},
                                 {"VALIDMIN", min},
                                 {"VALIDMAX", max},
                                 {"DEPEND_0", "DataTimes"},
                                 {"DISPLAY_TYPE", "time_series"},
                                 {"LABLAXIS", label}},
                                {}};
    for (double x : values) var.records.push_back(std::isfinite(x) ? x : fill);
    e.variables.push_back(var);
  };
  // k walks the columns in the order that Case lays down: one per element letter, then one per
  // temperature.
  std::size_t k = 0;
  for (char letter : h.elements) {
    const std::string l(1, letter);
    const bool angle = letter == 'D' || letter == 'I';
    data("GeomagneticField" + l, "Geomagnetic Field Element " + l, angle ? "Degrees of arc" : "nT",
         angle ? -360.0 : -79999.0, angle ? 360.0 : 79999.0, l, c.columns[k++]);
  }
  for (std::size_t t = 0; t < h.temperatures.size(); ++t) {
    const std::string n = std::to_string(t + 1);
    // Temperatures are numbered from 1 in the variable name and the label (Temperature1, T1),
    // while FIELDNAM carries the sensor's text.
    data("Temperature" + n, "Temperature " + h.temperatures[t], "Celsius", -273.15, 1000.0, "T" + n,
         c.columns[k++]);
  }
  jcdf::expected_variable times{"DataTimes", "TIME_TT2000", {}, {}};
  for (const char* t : c.times) times.records.push_back(t);
  e.variables.push_back(times);
  return e;
}

// The little-endian bytes of consecutive 64-bit counts.
std::string le_bytes(const std::vector<long long>& counts) {
  // Lowest byte first, eight per count; a count of 1 gives 01 followed by seven zero bytes.
  std::string b;
  for (long long c : counts)
    for (int k = 0; k < 8; ++k)
      b += static_cast<char>(static_cast<unsigned long long>(c) >> (8 * k) & 0xff);
  return b;
}

TEST(Imagcdf, JcdfListsEveryAttributeVariableTimeAndValue) {
  // The listing comes from JCDF, which needs Java; without Java the test is skipped rather than
  // failed.
  if (!jcdf::have_java()) GTEST_SKIP() << jcdf::missing_java;
  const support::temp_dir dir;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / "file.cdf";
    ASSERT_EQ(write_imagcdf(path, c.h, c.columns), status::ok);
    jcdf::expect_listing(jcdf::list(path), expected_of(c));
    const std::string bytes = support::read_file(path);
    // The counts are searched for as one run of bytes, so they must lie one after another in the
    // file.
    if (!c.counts.empty()) {
      EXPECT_NE(bytes.find(le_bytes(c.counts)), std::string::npos) << "the worked TT2000 counts";
    }
    // The same values give the same bytes.
    ASSERT_EQ(write_imagcdf(dir / "again.cdf", c.h, c.columns), status::ok);
    // A second file from the same inputs must match byte for byte, so nothing in the file may
    // depend on when it was written.
    EXPECT_TRUE(support::read_file(dir / "again.cdf") == bytes);
  }
}

TEST(Imagcdf, RefusesValuesOutOfRangeAndWritesNothing) {
  struct Row {
    const char* what;
    std::function<void(cdf::imagcdf&)> change;
    status expected;
  };
  const Row rows[] = {
      {"IAGA code of two letters", [](cdf::imagcdf& h) { h.iaga_code = "KR"; },
       status::bad_imagcdf},
      {"IAGA code with a dash", [](cdf::imagcdf& h) { h.iaga_code = "K-V"; }, status::bad_imagcdf},
      {"no elements", [](cdf::imagcdf& h) { h.elements = ""; }, status::bad_imagcdf},
      {"a lower-case element", [](cdf::imagcdf& h) { h.elements = "xYZ"; }, status::bad_imagcdf},
      {"an element twice", [](cdf::imagcdf& h) { h.elements = "XXZ"; }, status::bad_name},
      {"publication level 0", [](cdf::imagcdf& h) { h.publication_level = 0; },
       status::bad_imagcdf},
      {"publication level 5", [](cdf::imagcdf& h) { h.publication_level = 5; },
       status::bad_imagcdf},
      {"sampling 0", [](cdf::imagcdf& h) { h.sampling = 0; }, status::bad_imagcdf},
      {"negative record count", [](cdf::imagcdf& h) { h.records = -1; }, status::bad_imagcdf},
      {"record count past 2^31 - 1", [](cdf::imagcdf& h) { h.records = cdf::max_records + 1; },
       status::bad_imagcdf},
      {"no publication date", [](cdf::imagcdf& h) { h.publication_date = DT::date(); },
       status::time_not_tt2000},
      {"first time before 1972", [](cdf::imagcdf& h) { h.first = at("31.12.1971 23:59:59"); },
       status::time_not_tt2000},
      {"last time past the TT2000 range",
       [](cdf::imagcdf& h) {
         // 86400000000 microseconds is one day, so 12 records run from 01.04.2292 to 12.04.2292;
         // the 11 records below end on 11.04.2292 and are accepted.
         h.first = at("01.04.2292 00:00:00");
         h.sampling = 86400000000LL;
         h.records = 12;  // the last on 12.04.2292
       },
       status::time_not_tt2000},
      {"no observatory name", [](cdf::imagcdf& h) { h.observatory_name = ""; }, status::bad_entry},
      {"no institution", [](cdf::imagcdf& h) { h.institution = ""; }, status::bad_entry},
  };
  const support::temp_dir dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    cdf::imagcdf h = observatory();
    // Ten records make the description valid, so only the row's change makes it faulty.
    h.records = 10;
    r.change(h);
    // expect_refused also checks that append, finish and state repeat the status, that error stays
    // 0 and that the file stays empty.
    cdf_helpers::expect_refused<cdf::imagcdf_writer>(dir / "refused.cdf", h, r.expected);
  }
  // A last record at midnight of the last day that has TT2000 counts is fine.
  cdf::imagcdf h = observatory();
  h.first = at("01.04.2292 00:00:00");
  h.sampling = 86400000000LL;
  h.records = 11;
  cdf::contents c;
  // imagcdf_contents builds the contents from the description without a file, so this checks the
  // range limit alone.
  EXPECT_EQ(cdf::imagcdf_contents(h, c), status::ok);
}

TEST(Imagcdf, TakesValuesOnlyForItsDataColumns) {
  const double x[2] = {1, 2};
  struct Row {
    const char* what;
    std::size_t column;
    status expected;
  };
  // Columns 0 to 3 are the three default elements and the one temperature; column 4 would be
  // DataTimes, which append must refuse.
  const Row rows[] = {
      {"the last temperature", 3, status::ok},
      {"the time stamps", 4, status::bad_append},
      {"past every variable", 9, status::bad_append},
  };
  const support::temp_dir dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    cdf::imagcdf h = observatory();
    h.records = 2;
    const int fd = open_new(dir / "columns.cdf");
    cdf::imagcdf_writer w;
    ASSERT_EQ(w.open(fd, h), status::ok);
    EXPECT_EQ(w.append(r.column, x, 2), r.expected);
    EXPECT_EQ(w.state(), r.expected);
    close(fd);
  }
  cdf::imagcdf_writer early;
  // An append on a writer that was never opened is out of order.
  EXPECT_EQ(early.append(0, x, 1), status::out_of_order);
  cdf::imagcdf h = observatory();
  h.records = 2;
  const int fd = open_new(dir / "short.cdf");
  cdf::imagcdf_writer w;
  ASSERT_EQ(w.open(fd, h), status::ok);
  // Column 2 gets one sample of its two records, so finish reports records_missing.
  for (std::size_t k = 0; k < 4; ++k) w.append(k, x, k == 2 ? 1 : 2);
  EXPECT_EQ(w.finish(), status::records_missing);
  close(fd);
}

TEST(ImagcdfName, StartToTheResolutionOfTheSampling) {
  struct Row {
    const char* code;
    const char* start;   // date-time text; "" for an undefined start
    long long sampling;  // microseconds
    int level;           // publication level
    const char* name;    // expected; "" for none
  };
  // The start keeps seconds for samplings under a minute (0.5 s, 59 s), hours and minutes for a
  // minute up to under an hour, the hour alone for an hour, and only the date for a day or more;
  // the code is always lower case. A code that is not three letters or digits, an undefined start,
  // sampling 0, or a level outside 1 to 4 gives no name.
  const Row rows[] = {
      {"KRV", "24.03.2023 00:00:00", 1000000, 1, "krv_20230324_000000_1.cdf"},
      {"KRV", "24.03.2023 13:05:07.5", 500000, 2, "krv_20230324_130507_2.cdf"},
      {"krv", "24.03.2023 13:05:07", 59000000, 1, "krv_20230324_130507_1.cdf"},
      {"KRV", "24.03.2023 13:05:00", 60000000, 3, "krv_20230324_1305_3.cdf"},
      {"Ab1", "01.01.0999 09:08:00", 300000000, 4, "ab1_09990101_0908_4.cdf"},
      {"KRV", "24.03.2023 13:00:00", 3600000000LL, 4, "krv_20230324_13_4.cdf"},
      {"KRV", "24.03.2023 00:00:00", 86400000000LL, 1, "krv_20230324_1.cdf"},
      {"KRV", "01.01.2023 00:00:00", 31 * 86400000000LL, 1, "krv_20230101_1.cdf"},
      {"KR", "24.03.2023 00:00:00", 1000000, 1, ""},
      {"KRVX", "24.03.2023 00:00:00", 1000000, 1, ""},
      {"K/V", "24.03.2023 00:00:00", 1000000, 1, ""},
      {"KRV", "", 1000000, 1, ""},
      {"KRV", "24.03.2023 00:00:00", 0, 1, ""},
      {"KRV", "24.03.2023 00:00:00", 1000000, 0, ""},
      {"KRV", "24.03.2023 00:00:00", 1000000, 5, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.code) + " " + r.start);
    // An empty start text is given as a default DT::date, the undefined start.
    const DT::date start = *r.start != '\0' ? at(r.start) : DT::date();
    EXPECT_EQ(cdf::imagcdf_name(r.code, start, r.sampling, r.level), r.name);
  }
}

}  // namespace
