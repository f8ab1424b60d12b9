// The CDF writer: files read back by the independent reader JCDF, faulty
// descriptions and calls, and the system's refusals met for real.
#include "cdf/writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/cdf/helpers.h"
#include "tests/support/jcdf.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/temp_dir.h"

namespace {

using cdf::status;

// TT2000 counts worked out by hand (see the datetime tests).
const long long before_leap = 536500867184000000;   // 2016-12-31T23:59:59 UTC
const long long leap = 536500868184000000;          // 2016-12-31T23:59:60 UTC
const long long after_leap = 536500869184000000;    // 2017-01-01T00:00:00 UTC
const long long tt2000_1972 = -883655957816000000;  // 1972-01-01T00:00:00 UTC

// Two numeric variables with attributes, one without, a time variable, one
// without records; global attributes of every type, one of several entries
// and one of none; an attribute that only some variables have.
cdf::contents sample_contents() {
  cdf::contents c;
  c.globals = {
      {"Text", {cdf::text("one"), cdf::text("two words")}},
      {"Number", {cdf::number(-0.1), cdf::number(1e300)}},
      {"Time", {cdf::time(0), cdf::time(tt2000_1972)}},
      {"Empty", {}},
  };
  c.variables = {
      {"a", cdf::cdf_double, 4, {{"UNITS", cdf::text("nT")}, {"FILLVAL", cdf::number(99999.0)}}},
      {"b", cdf::cdf_double, 2, {{"FILLVAL", cdf::number(-1.5)}}},
      {"t", cdf::cdf_time_tt2000, 3, {{"NOTE", cdf::text("only here")}}},
      {"none", cdf::cdf_double, 0, {}},
      {"plain", cdf::cdf_double, 1, {}},
  };
  return c;
}

using cdf_helpers::file_size;
using cdf_helpers::open_new;

TEST(CdfWriter, JcdfReadsEveryAttributeAndRecord) {
  if (!jcdf::have_java()) GTEST_SKIP() << jcdf::missing_java;
  const support::temp_dir dir;
  const std::string path = dir / "sample.cdf";
  // Whatever stood in the file before is cut away.
  support::write_file(path, std::string(20000, 'x'));
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  cdf::writer w;
  ASSERT_EQ(w.open(fd, sample_contents()), status::ok);
  const double a[] = {0.1, -2.5e-310, 1e308, 123456.789};
  const double b[] = {-0.0, 7.0};
  const long long t[] = {before_leap, leap, after_leap};
  const double plain = 3.25;
  // Values arrive interleaved between the variables, one or several at a time.
  EXPECT_EQ(w.append(0, a, 1), status::ok);
  EXPECT_EQ(w.append(2, t, 1), status::ok);
  EXPECT_EQ(w.append(1, b, 1), status::ok);
  EXPECT_EQ(w.append(0, a + 1, 2), status::ok);
  EXPECT_EQ(w.append(4, &plain, 1), status::ok);
  EXPECT_EQ(w.append(2, t + 1, 2), status::ok);
  EXPECT_EQ(w.append(1, b + 1, 1), status::ok);
  EXPECT_EQ(w.append(3, a, 0), status::ok);
  EXPECT_EQ(w.append(0, a + 3, 1), status::ok);
  EXPECT_EQ(w.finish(), status::ok);
  close(fd);
  EXPECT_EQ(file_size(path), w.size());

  const jcdf::expected want{
      {
          {"Text", {"one", "two words"}},
          {"Number", {-0.1, 1e300}},
          {"Time", {"2000-01-01T11:58:55.816000000", "1972-01-01T00:00:00.000000000"}},
          {"Empty", {}},
      },
      {
          {"a",
           "DOUBLE",
           {{"UNITS", "nT"}, {"FILLVAL", 99999.0}},
           {0.1, -2.5e-310, 1e308, 123456.789}},
          {"b", "DOUBLE", {{"FILLVAL", -1.5}}, {-0.0, 7.0}},
          {"t",
           "TIME_TT2000",
           {{"NOTE", "only here"}},
           {"2016-12-31T23:59:59.000000000", "2016-12-31T23:59:60.000000000",
            "2017-01-01T00:00:00.000000000"}},
          {"none", "DOUBLE", {}, {}},
          {"plain", "DOUBLE", {}, {3.25}},
      },
  };
  jcdf::expect_listing(jcdf::list(path), want);
}

TEST(CdfWriter, InternalRecordsCarryTheFileFacts) {
  if (!jcdf::have_java()) GTEST_SKIP() << jcdf::missing_java;
  const support::temp_dir dir;
  const std::string path = dir / "sample.cdf";
  const int fd = open_new(path);
  cdf::writer w;
  cdf::contents c = sample_contents();
  c.leap_seconds_last_updated = 20170101;
  ASSERT_EQ(w.open(fd, c), status::ok);
  const double v[4] = {1, 2, 3, 4};
  const long long t[3] = {0, 1, 2};
  w.append(0, v, 4);
  w.append(1, v, 2);
  w.append(2, t, 3);
  w.append(4, v, 1);
  ASSERT_EQ(w.finish(), status::ok);
  close(fd);

  const auto records = jcdf::dump(path);
  std::map<std::string, int> kinds;
  for (const auto& r : records) ++kinds[r.first];
  // Seven attributes; two entries each for three globals, one each for the
  // variable attributes; four variables with records, one without.
  EXPECT_EQ(kinds, (std::map<std::string, int>{{"CDR", 1},
                                               {"GDR", 1},
                                               {"ADR", 7},
                                               {"AgrEDR", 6},
                                               {"AzEDR", 4},
                                               {"zVDR", 5},
                                               {"VXR", 4},
                                               {"VVR", 4}}));
  ASSERT_GE(records.size(), 2u);
  const auto& cdr = records[0].second;
  EXPECT_EQ(cdr.at("version"), "3");
  EXPECT_EQ(cdr.at("encoding"), "6");  // IBMPC
  EXPECT_EQ(cdr.at("flags"), "3");     // row major, single file
  const auto& gdr = records[1].second;
  EXPECT_EQ(gdr.at("eof"), std::to_string(file_size(path)));
  EXPECT_EQ(gdr.at("leapSecondLastUpdated"), "20170101");
  EXPECT_EQ(gdr.at("numAttr"), "7");
  EXPECT_EQ(gdr.at("nzVars"), "5");
  EXPECT_EQ(gdr.at("nrVars"), "0");
}

// Values that pass through several flushes of the writer's buffers, appended
// in uneven chunks that interleave.
TEST(CdfWriter, ManyRecordsInUnevenInterleavedChunks) {
  if (!jcdf::have_java()) GTEST_SKIP() << jcdf::missing_java;
  const long long n = 17011;  // past two flushes of a 64 KiB buffer
  cdf::contents c;
  c.variables = {{"x", cdf::cdf_double, n, {}}, {"t", cdf::cdf_time_tt2000, n, {}}};
  const support::temp_dir dir;
  const std::string path = dir / "many.cdf";
  const int fd = open_new(path);
  cdf::writer w;
  ASSERT_EQ(w.open(fd, c), status::ok);
  std::vector<double> x(n);
  std::vector<long long> t(n);
  for (long long i = 0; i < n; ++i) {
    x[i] = static_cast<double>(i) / 8.0 - 1000.0;
    t[i] = after_leap + i * 60000000000LL;
  }
  const std::size_t chunks[] = {1, 8191, 8192, 8193, 5000, 434};
  std::size_t ax = 0, at = 0;
  for (std::size_t k = 0; ax < x.size() || at < t.size(); ++k) {
    const std::size_t mx = std::min(chunks[k % 6], x.size() - ax);
    const std::size_t mt = std::min(chunks[(k + 3) % 6], t.size() - at);
    ASSERT_EQ(w.append(0, x.data() + ax, mx), status::ok);
    ASSERT_EQ(w.append(1, t.data() + at, mt), status::ok);
    ax += mx;
    at += mt;
  }
  ASSERT_EQ(w.finish(), status::ok);
  close(fd);

  const jcdf::listing l = jcdf::list(path);
  ASSERT_EQ(l.variables.size(), 2u);
  ASSERT_EQ(l.variables[0].records.size(), static_cast<std::size_t>(n));
  ASSERT_EQ(l.variables[1].records.size(), static_cast<std::size_t>(n));
  for (long long i = 0; i < n; ++i) {
    jcdf::expect_value(l.variables[0].records[i], x[i]);
    if (::testing::Test::HasFailure()) FAIL() << "at record " << i;
  }
  // One-minute steps from 2017-01-01T00:00:00 UTC, past any leap second.
  const int days = static_cast<int>((n - 1) / 1440);
  char last[64];
  std::snprintf(last, sizeof last, "2017-01-%02dT%02d:%02d:00.000000000", 1 + days,
                static_cast<int>((n - 1) % 1440 / 60), static_cast<int>((n - 1) % 60));
  EXPECT_EQ(l.variables[1].records.front(), "2017-01-01T00:00:00.000000000");
  EXPECT_EQ(l.variables[1].records[60], "2017-01-01T01:00:00.000000000");
  EXPECT_EQ(l.variables[1].records.back(), last);
}

TEST(CdfWriter, RefusesFaultyDescriptionsAndWritesNothing) {
  struct Row {
    const char* what;
    std::function<void(cdf::contents&)> change;
    status expected;
  };
  const std::string long_name(cdf::max_name + 1, 'n');
  const Row rows[] = {
      {"empty global name", [](cdf::contents& c) { c.globals[0].name = ""; }, status::bad_name},
      {"name of 257 bytes", [&](cdf::contents& c) { c.variables[0].name = long_name; },
       status::bad_name},
      {"name with a NUL", [](cdf::contents& c) { c.globals[1].name = std::string("a\0b", 3); },
       status::bad_name},
      {"two globals of one name", [](cdf::contents& c) { c.globals[1].name = "Text"; },
       status::bad_name},
      {"two variables of one name", [](cdf::contents& c) { c.variables[1].name = "a"; },
       status::bad_name},
      {"variable attribute named like a global",
       [](cdf::contents& c) { c.variables[0].attributes[0].attribute = "Time"; }, status::bad_name},
      {"one attribute twice for a variable",
       [](cdf::contents& c) { c.variables[0].attributes[1].attribute = "UNITS"; },
       status::bad_name},
      {"empty text entry", [](cdf::contents& c) { c.globals[0].entries[1] = cdf::text(""); },
       status::bad_entry},
      {"entry bytes that do not fit the type",
       [](cdf::contents& c) { c.variables[1].attributes[0].value.bytes += "x"; },
       status::bad_entry},
      {"text variable", [](cdf::contents& c) { c.variables[0].type = cdf::cdf_char; },
       status::bad_variable},
      {"negative record count", [](cdf::contents& c) { c.variables[2].records = -1; },
       status::bad_variable},
      {"record count past 2^31 - 1",
       [](cdf::contents& c) { c.variables[3].records = cdf::max_records + 1; },
       status::bad_variable},
  };
  const support::temp_dir dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    cdf::contents c = sample_contents();
    r.change(c);
    cdf_helpers::expect_refused<cdf::writer>(dir / "refused.cdf", c, r.expected);
  }
}

TEST(CdfWriter, CallsOutOfOrderOrPastTheRecords) {
  const double v[5] = {1, 2, 3, 4, 5};
  const long long t[4] = {0, 1, 2, 3};
  // Appends the values of every variable of sample_contents(), the time
  // variable getting `times` of them.
  const auto fill = [&](cdf::writer& w, std::size_t times) {
    w.append(0, v, 4);
    w.append(1, v, 2);
    w.append(4, v, 1);
    return w.append(2, t, times);
  };
  struct Row {
    const char* what;
    bool open;                                  // opened on sample_contents() first
    std::function<status(cdf::writer&)> calls;  // the last call's status
    status expected;
  };
  const Row rows[] = {
      {"append before open", false, [&](cdf::writer& w) { return w.append(0, v, 1); },
       status::out_of_order},
      {"finish before open", false, [&](cdf::writer& w) { return w.finish(); },
       status::out_of_order},
      {"open twice", true, [&](cdf::writer& w) { return w.open(-1, sample_contents()); },
       status::out_of_order},
      {"no such variable", true, [&](cdf::writer& w) { return w.append(5, v, 1); },
       status::bad_append},
      {"numbers to the time variable", true, [&](cdf::writer& w) { return w.append(2, v, 1); },
       status::bad_append},
      {"times to a number variable", true, [&](cdf::writer& w) { return w.append(0, t, 1); },
       status::bad_append},
      {"one value past the records", true,
       [&](cdf::writer& w) {
         w.append(0, v, 3);
         return w.append(0, v, 2);
       },
       status::bad_append},
      {"finish with a record missing", true,
       [&](cdf::writer& w) {
         fill(w, 2);
         return w.finish();
       },
       status::records_missing},
      {"append after finish", true,
       [&](cdf::writer& w) {
         fill(w, 3);
         if (w.finish() != status::ok) return status::ok;
         return w.append(0, v, 1);
       },
       status::out_of_order},
  };
  const support::temp_dir dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const int fd = open_new(dir / "calls.cdf");
    cdf::writer w;
    if (r.open) {
      ASSERT_EQ(w.open(fd, sample_contents()), status::ok);
    }
    EXPECT_EQ(r.calls(w), r.expected);
    EXPECT_EQ(w.state(), r.expected);
    EXPECT_EQ(w.append(0, v, 1), r.expected);  // the failure sticks
    close(fd);
  }
}

// What a writer of the sample description meets on fd: the first failing
// call's status and error number, and the status of a call after it.
struct outcome {
  bool opened = false;  // open succeeded
  status first = status::ok;
  int error = 0;
  status after = status::ok;
};

outcome write_sample(int fd, long long records) {
  cdf::contents c;
  c.globals = {{"Text", {cdf::text("one")}}};
  c.variables = {{"x", cdf::cdf_double, records, {}}, {"t", cdf::cdf_time_tt2000, records, {}}};
  cdf::writer w;
  outcome o;
  o.first = w.open(fd, c);
  o.opened = o.first == status::ok;
  const std::vector<double> x(1000, 1.0);
  const std::vector<long long> t(1000, 0);
  for (long long i = 0; o.first == status::ok && i < records; i += 1000) {
    o.first = w.append(0, x.data(), 1000);
    if (o.first == status::ok) o.first = w.append(1, t.data(), 1000);
  }
  if (o.first == status::ok) o.first = w.finish();
  o.error = w.error();
  o.after = w.append(0, x.data(), 1);
  return o;
}

TEST(CdfWriter, SystemRefusalsAreReportedWithTheirErrorNumber) {
  const support::temp_dir dir;
  const std::string plain = dir / "plain.cdf";
  support::write_file(plain, "");
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  struct Row {
    const char* what;
    int fd;
    int error;
  };
  const Row rows[] = {
      {"a full device", ::open("/dev/full", O_WRONLY), ENOSPC},
      {"a file open for reading only", ::open(plain.c_str(), O_RDONLY), EBADF},
      {"a pipe", pipe_ends[1], ESPIPE},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_GE(r.fd, 0);
    const outcome o = write_sample(r.fd, 10000);
    EXPECT_FALSE(o.opened);
    EXPECT_EQ(o.first, status::write_failed);
    EXPECT_EQ(o.error, r.error);
    EXPECT_EQ(o.after, status::write_failed);
    close(r.fd);
  }
  close(pipe_ends[0]);
}

// A file-size limit that the records reach part-way: past the internal
// records of both variables (the second's lie after the first's values) but
// short of the end. The failure shows in a later append or at finish, with
// EFBIG, in a child that has the limit.
TEST(CdfWriter, FileSizeLimitReachedWhileRecordsStream) {
  const support::temp_dir dir;
  const std::string path = dir / "limited.cdf";
  const long long records = 100000;  // 800 kB of values per variable
  const rlim_t limit = 1200000;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the child
    const rlimit l{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &l) != 0) _exit(10);
    const int fd = open_new(path);
    if (fd < 0) _exit(11);
    const outcome o = write_sample(fd, records);
    // 0: failed as expected, the limit reached after open.
    _exit(o.opened && o.first == status::write_failed && o.error == EFBIG &&
                  o.after == status::write_failed
              ? 0
              : 1);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
  EXPECT_LE(file_size(path), static_cast<long long>(limit));
  EXPECT_GT(file_size(path), 0);  // the internal records went in before
}

}  // namespace
