// ddfinfo, the program, on series of datasets: windows, one-minute values,
// the table of days and keeping a series as a dataset.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ddfinfo/cli.h"
#include "tests/ddfinfo/ddfinfo_fixture.h"
#include "tests/support/dataset.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace {

using fixture::U;
using support::ddfinfo;
using support::lines_of;

// A day of one-second X, Y, Z, T as tarvex writes it, with a few undefined seconds.
fixture::dataset day(const std::string& date, int seed) {
  fixture::dataset s;
  s.start = date + " 00:00:00";
  s.channels = {{"X", "nT", 3, 1, 0, {}},
                {"Y", "nT", 3, 1, 0, {}},
                {"Z", "nT", 3, 1, 0, {}},
                {"T", "", 3, 1, 0, {}}};
  for (int i = 0; i < 86400; ++i) {
    const bool missing = (i * 7 + seed) % 5000 == 0;
    s.channels[0].values.push_back(missing ? U : fixture::field(i, 19000 + seed, 40));
    s.channels[1].values.push_back(missing ? U : fixture::field(i, -7700, 20));
    s.channels[2].values.push_back(missing ? U : fixture::field(i, 45900, -15));
    s.channels[3].values.push_back(21.5);
  }
  return s;
}

class SeriesProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    days = new support::run_dir;
    const char* dates[] = {"23.03.2023", "24.03.2023", "25.03.2023"};
    for (int d = 0; d < 3; ++d)
      fixture::write(days->out() + "d" + std::to_string(d), day(dates[d], d));
  }
  static void TearDownTestSuite() {
    delete days;
    days = nullptr;
  }
  static std::string d(int k) { return days->out() + "d" + std::to_string(k); }
  static support::run_dir* days;
  support::run_dir t;
};
support::run_dir* SeriesProgram::days = nullptr;

// A day's minute file from three consecutive days: its 1440 minutes, stamped
// hh:mm:00.000, the header of filtered minutes. 00:00 is defined only with
// the previous day given; 23:59 (23:58:15 .. 23:59:45) needs no next day.
TEST_F(SeriesProgram, MinuteIaga2002OfADay) {
  const std::string min = t.path + "/abc20230324vmin.min";
  support::result r = ddfinfo(t, {"--minute", "--iaga2002", min, "--iaga-code", "abc", "--from",
                                  "2023-03-24", "--to", "2023-03-24", d(0), d(1), d(2)});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  std::vector<std::string> lines = lines_of(support::read_file(min));
  ASSERT_EQ(lines.size(), 12u + 2 + 1 + 1440);
  EXPECT_EQ(lines[9], " Digital Sampling       1 second                                     |");
  EXPECT_EQ(lines[10], " Data Interval Type     Filtered 1-minute (00:15-01:45)              |");
  EXPECT_EQ(lines[12], " # QX-317.                                                           |");
  for (std::size_t i = 15; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), 70u);
    const int m = static_cast<int>(i - 15);
    char when[64];
    std::snprintf(when, sizeof when, "2023-03-24 %02d:%02d:00.000 083", m / 60, m % 60);
    ASSERT_EQ(lines[i].substr(0, 27), when);
  }
  EXPECT_EQ(lines[15].find("99999.00"), std::string::npos) << lines[15];
  EXPECT_EQ(lines.back().find("99999.00"), std::string::npos) << lines.back();

  // The day alone: its first minute lacks half its window.
  r = ddfinfo(t, {"--minute", "--iaga2002", min, d(1)});
  ASSERT_EQ(r.status, 0) << r.err;
  lines = lines_of(support::read_file(min));
  ASSERT_EQ(lines.size(), 12u + 2 + 1 + 1440);
  EXPECT_EQ(lines[15].substr(30, 30), "  99999.00  99999.00  99999.00");
  EXPECT_EQ(lines.back().find("99999.00"), std::string::npos) << lines.back();
}

// --ddf keeps the minutes as a dataset: ddfinfo shows it, and its own
// IAGA-2002 export says filtered minutes from one-second samples, with the
// values of the direct export (to the f4 rounding of the stored values).
TEST_F(SeriesProgram, MinuteDatasetAndItsExport) {
  const std::string base = t.out() + "min24";
  const std::vector<std::string> window = {"--from", "2023-03-24", "--to", "2023-03-24",
                                           d(0),     d(1),         d(2)};
  std::vector<std::string> args = {"--minute", "--ddf", base};
  args.insert(args.end(), window.begin(), window.end());
  support::result r = ddfinfo(t, args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(support::names(t.out()),
            (std::vector<std::string>{"min24.1", "min24.2", "min24.3", "min24.4", "min24.ddf"}));
  r = ddfinfo(t, {base});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nstart      2023-03-24 00:00:00\nend        2023-03-24 23:59:00\n"
                       "sampling   1m\nlength     1440 samples\n"),
            std::string::npos)
      << r.out;

  const std::string direct = t.path + "/direct.min", kept = t.path + "/kept.min";
  args = {"--minute", "--iaga2002", direct};
  args.insert(args.end(), window.begin(), window.end());
  ASSERT_EQ(ddfinfo(t, args).status, 0);
  ASSERT_EQ(ddfinfo(t, {"--iaga2002", kept, base}).status, 0);
  const std::vector<std::string> a = lines_of(support::read_file(direct));
  const std::vector<std::string> b = lines_of(support::read_file(kept));
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(a[i], b[i]);
  for (std::size_t i = 15; i < a.size(); ++i)
    for (std::size_t c = 30; c < 60; c += 10)
      ASSERT_NEAR(std::stod(a[i].substr(c, 10)), std::stod(b[i].substr(c, 10)), 0.0100001)
          << a[i] << "\n"
          << b[i];
}

// --ddf never writes over a source; an existing dataset is replaced only by
// a complete one, and nothing of a failed write is left.
TEST_F(SeriesProgram, DdfReplacesOnlyWhenComplete) {
  fixture::dataset small = day("24.03.2023", 5);
  for (auto& c : small.channels) c.values.resize(600);
  fixture::write(t.out() + "src", small);
  const std::string src_bytes = support::read_file(t.out() + "src.1");
  support::result r = ddfinfo(t, {"--ddf", t.out() + "src.ddf", t.out() + "src"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ddfinfo: cannot export " + t.out() + "src as ddf dataset to " + t.out() +
                       "src.ddf: " + t.out() + "src.ddf is a file of a source dataset\n");
  EXPECT_EQ(support::read_file(t.out() + "src.1"), src_bytes);

  const std::string base = t.out() + "kept";
  ASSERT_EQ(ddfinfo(t, {"--ddf", base, t.out() + "src"}).status, 0);
  const std::string header = support::read_file(base + ".ddf"),
                    data = support::read_file(base + ".1");
  ASSERT_EQ(data.size(), 600u * 4);

  // A write that fails half-way (the file size limit): the old dataset stays.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit small_files = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &small_files);
    std::string a0 = "ddfinfo", a1 = "--ddf", a2 = base, a3 = d(1);
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    std::fclose(stderr);
    _exit(ddfinfo::run(4, argv));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(support::read_file(base + ".ddf"), header);
  EXPECT_EQ(support::read_file(base + ".1"), data);
  EXPECT_EQ(support::names(t.out()),
            (std::vector<std::string>{"kept.1", "kept.2", "kept.3", "kept.4", "kept.ddf", "src.1",
                                      "src.2", "src.3", "src.4", "src.ddf"}));

  // A complete one replaces it.
  r = ddfinfo(t, {"--ddf", base, "--to", "2023-03-23 00:00:09", d(0)});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(support::read_file(base + ".1").size(), 10u * 4);
  EXPECT_NE(ddfinfo(t, {base}).out.find("length     10 samples"), std::string::npos);
}

// Replacing a dataset of more channels leaves none of its data files behind;
// a data file that cannot be renamed into place (a folder in the way) puts
// the old dataset back as it was, and the message says so.
TEST_F(SeriesProgram, DdfReplacesEveryFileOfTheOldDataset) {
  fixture::dataset small = day("24.03.2023", 5);
  for (auto& c : small.channels) c.values.resize(60);
  fixture::write(t.out() + "src", small);
  fixture::dataset wide = small;
  wide.channels.push_back(small.channels[0]);
  wide.channels.push_back(small.channels[1]);
  fixture::write(t.out() + "kept", wide);
  ASSERT_TRUE(support::exists(t.out() + "kept.6"));
  const std::string base = t.out() + "kept";
  support::result r = ddfinfo(t, {"--ddf", base, t.out() + "src"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(support::names(t.out()),
            (std::vector<std::string>{"kept.1", "kept.2", "kept.3", "kept.4", "kept.ddf", "src.1",
                                      "src.2", "src.3", "src.4", "src.ddf"}));
  EXPECT_EQ(support::read_file(base + ".4"), support::read_file(t.out() + "src.4"));

  small.channels.resize(2);
  for (double& v : small.channels[0].values) v += 1;  // old data unlike the new
  fixture::write(base, small);
  std::filesystem::remove(base + ".3");
  std::filesystem::remove(base + ".4");
  std::filesystem::create_directories(base + ".3/x");
  const std::vector<std::string> before = support::names(t.out());
  const std::string header = support::read_file(base + ".ddf"), data = support::read_file(base + ".1");
  r = ddfinfo(t, {"--ddf", base, t.out() + "src"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ddfinfo: cannot export " + t.out() + "src as ddf dataset to " + base +
                       ": cannot rename into place " + base +
                       ".3: Is a directory; the dataset at " + base + " is left as it was\n");
  EXPECT_EQ(support::names(t.out()), before);
  EXPECT_EQ(support::read_file(base + ".ddf"), header);
  EXPECT_EQ(support::read_file(base + ".1"), data);
}

// Killed at random moments while it replaces one day with another, --ddf
// leaves the old dataset, the new one, or one without a header: never a
// header over data of the other.
TEST_F(SeriesProgram, DdfKilledAtRandomMomentsNeverMixesDatasets) {
  const std::string base = t.out() + "k";
  std::vector<std::string> made[2];
  const auto begun = std::chrono::steady_clock::now();
  for (int v = 0; v < 2; ++v) {
    ASSERT_EQ(ddfinfo(t, {"--ddf", base, d(v)}).status, 0);
    made[v] = support::dataset_files(t.out(), "k");
  }
  ASSERT_NE(made[0], made[1]);
  // The kills fall anywhere in a run: up to the time a whole one takes.
  const auto run_time = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - begun) /
                        2;
  std::mt19937 random(317);
  support::run_options o;
  o.capture_dir = t.path;
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    const support::started c = support::start(DDFINFO_BIN, {"--ddf", base, d(i % 2)}, o);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (run_time.count() + 1)));
    kill(c.pid, SIGKILL);
    support::finish(c);
    if (support::exists(base + ".ddf")) {
      const std::vector<std::string> found = support::dataset_files(t.out(), "k");
      EXPECT_TRUE(found == made[0] || found == made[1]);
    }
  }
}

// A window makes an outage at either end of a day show as a gap.
TEST_F(SeriesProgram, SummaryOfAWindow) {
  fixture::dataset late = day("24.03.2023", 0);
  late.start = "24.03.2023 03:00:00";
  for (auto& c : late.channels) {
    c.values.resize(75600);
    std::fill(c.values.begin(), c.values.end(), 1.0);
  }
  fixture::write(t.out() + "late", late);
  const support::result r =
      ddfinfo(t, {"--from", "2023-03-24", "--to", "2023-03-24", t.out() + "late"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("start      2023-03-24 00:00:00\nend        2023-03-24 23:59:59\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("75600/86400  87.50"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  2023-03-24 00:00:00 - 2023-03-24 02:59:59       10800 samples  3h\n"),
            std::string::npos)
      << r.out;
}

TEST_F(SeriesProgram, Days) {
  fixture::dataset hours;
  hours.start = "23.03.2023 22:00:00";
  hours.sampling = 3600000000LL;
  hours.channels = {{"X", "nT", 3, 1, 0, {1, U, 3, 4, U, U, 7}},
                    {"Temperature", "", 3, 1, 0, {1, 1, 1, 1, 1, 1, 1}}};
  fixture::write(t.out() + "h", hours);
  support::result r = ddfinfo(t, {"--days", t.out() + "h"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "date           X %  X gaps  Temperature %  Temperature gaps\n"
            "2023-03-23   50.00       1         100.00                 0\n"
            "2023-03-24   60.00       1         100.00                 0\n");
  // The window of two whole days; the 23:00 gap runs on to the end of the first.
  r = ddfinfo(t, {"--days", "--from", "2023-03-23", "--to", "2023-03-24", t.out() + "h"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "date           X %  X gaps  Temperature %  Temperature gaps\n"
            "2023-03-23    4.16       2           8.33                 1\n"
            "2023-03-24   12.50       2          20.83                 1\n");
}

TEST_F(SeriesProgram, RefusalsAndVersion) {
  fixture::dataset other = day("24.03.2023", 0);
  for (auto& c : other.channels) c.values.resize(10);
  other.sampling = 2000000;
  fixture::write(t.out() + "slow", other);
  const std::string csv = t.path + "/x.csv";
  support::result r = ddfinfo(t, {"--csv", csv, d(0), t.out() + "slow"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "ddfinfo: " + t.out() + "slow: its sampling 2s differs from the first dataset's 1s\n");
  EXPECT_FALSE(support::exists(csv));
  r = ddfinfo(t, {"--svg", csv, "--range", "Q=1:2", d(0)});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ddfinfo: --range: no channel is named Q\n");
  EXPECT_FALSE(support::exists(csv));
  r = ddfinfo(t, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ddfinfo, ver. 1.0.0 - looks into ddf datasets and exports them\n");
}

// A data file that cannot be read: the export is written with its samples
// undefined, the file is named, and the status is 1.
TEST_F(SeriesProgram, ExportWithAnUnreadableDataFile) {
  fixture::dataset small = day("24.03.2023", 0);
  for (auto& c : small.channels) c.values.resize(3);
  const std::string a = t.out() + "a";
  fixture::write(a, small);
  std::remove((a + ".2").c_str());
  const std::string csv = t.path + "/a.csv";
  const support::result r = ddfinfo(t, {"--csv", csv, a});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ddfinfo: " + a + ": channel 2 (Y): the data file cannot be opened: " + a +
                       ".2\nddfinfo: " + csv +
                       " written, with the samples of unreadable data files left undefined\n");
  const std::vector<std::string> lines = lines_of(support::read_file(csv));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].substr(0, 20), "2023-03-24 00:00:00,");
  EXPECT_NE(lines[1].find(",,"), std::string::npos) << lines[1];
}

}  // namespace
