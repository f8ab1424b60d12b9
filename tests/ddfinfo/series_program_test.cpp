// ddfinfo, the program, on series of datasets: windows, one-minute values,
// the table of days and keeping a series as a dataset.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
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
  const std::string header = support::read_file(base + ".ddf"),
                    data = support::read_file(base + ".1");
  r = ddfinfo(t, {"--ddf", base, t.out() + "src"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ddfinfo: cannot export " + t.out() + "src as ddf dataset to " + base +
                       ": cannot rename into place " + base +
                       ".3: Is a directory; the dataset at " + base + " is left as it was\n");
  EXPECT_EQ(support::names(t.out()), before);
  EXPECT_EQ(support::read_file(base + ".ddf"), header);
  EXPECT_EQ(support::read_file(base + ".1"), data);
}

// The private folders beside the dataset k in folder (k.XXXXXX).
std::vector<std::string> private_folders(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : support::names(folder))
    if (name.size() == 8 && name.rfind("k.", 0) == 0 && name != "k.ddf") found.push_back(name);
  return found;
}

// Killed at random moments while it replaces one day with another, --ddf
// leaves the old dataset, the new one, or one without a header: never a
// header over data of the other. A killed export left its private folder for
// good; the next export removes it, so there is never more than the last
// one's.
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
    EXPECT_LE(private_folders(t.out()).size(), 1u);
  }
  ASSERT_EQ(ddfinfo(t, {"--ddf", base, d(0)}).status, 0);
  EXPECT_EQ(support::dataset_files(t.out(), "k"), made[0]);
  EXPECT_TRUE(private_folders(t.out()).empty());
}

// An export still at work (stopped here) keeps its private folder while
// another export of the same target runs; once it is killed, the next one
// removes the folder.
TEST_F(SeriesProgram, DdfLeavesTheFolderOfAnExportAtWork) {
  const std::string base = t.out() + "k";
  support::run_options o;
  o.capture_dir = t.path;
  std::vector<std::string> seen;
  for (int attempt = 0; attempt < 20 && seen.empty(); ++attempt) {
    const support::started c = support::start(DDFINFO_BIN, {"--ddf", base, d(0), d(1), d(2)}, o);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    siginfo_t info{};
    // Watched without reaping it, so that its process id stays its own.
    while (seen.empty() &&
           waitid(P_PID, static_cast<id_t>(c.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0 && std::chrono::steady_clock::now() < until)
      seen = private_folders(t.out());
    kill(c.pid, SIGSTOP);
    seen = private_folders(t.out());  // the stopped export's, if it got that far
    if (seen.empty()) {
      kill(c.pid, SIGKILL);
      support::finish(c);
      continue;
    }
    ASSERT_EQ(ddfinfo(t, {"--ddf", base, d(1)}).status, 0);
    EXPECT_EQ(private_folders(t.out()), seen);
    kill(c.pid, SIGKILL);
    support::finish(c);
  }
  ASSERT_FALSE(seen.empty()) << "no export was caught at work";
  EXPECT_EQ(private_folders(t.out()), seen);
  const support::result r = ddfinfo(t, {"--ddf", base, d(2)});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(private_folders(t.out()).empty());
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
  // Whole days, with or without a window of them: the hours before 22:00 and
  // after 04:00 are gaps; the 23:00 gap runs on to the end of the first day.
  for (const std::vector<std::string>& window :
       {std::vector<std::string>{},
        std::vector<std::string>{"--from", "2023-03-23", "--to", "2023-03-24"}}) {
    SCOPED_TRACE(window.empty() ? "the series" : "a window of its days");
    std::vector<std::string> args = {"--days", t.out() + "h"};
    args.insert(args.end(), window.begin(), window.end());
    const support::result r = ddfinfo(t, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "date           X %  X gaps  Temperature %  Temperature gaps\n"
              "2023-03-23    4.16       2           8.33                 1\n"
              "2023-03-24   12.50       2          20.83                 1\n");
  }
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

// A data file that cannot be opened, missing or without read permission
// (run as an ordinary user, since root passes every permission check): the
// export is refused, the file and the system's reason named, nothing written.
// It was written with the file's samples undefined, which an export cannot
// tell from a true gap, and a --ddf copy made so replaced a sound dataset:
// such a file is refused as a short one is.
TEST_F(SeriesProgram, ExportWithAnUnreadableDataFileIsRefused) {
  struct row {
    const char* what;
    bool missing;  // else there, mode 000
    int error;     // the system's reason
  };
  const row rows[] = {{"missing", true, ENOENT}, {"no read permission", false, EACCES}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    if (!r.missing && geteuid() != 0) continue;  // only root can run it as another user
    fixture::dataset small = day("24.03.2023", 0);
    for (auto& c : small.channels) c.values.resize(3);
    const std::string a = t.out() + "a";
    fixture::write(a, small);
    support::run_options o;
    o.capture_dir = t.path;
    if (r.missing) {
      std::remove((a + ".2").c_str());
    } else {
      chmod((a + ".2").c_str(), 0);
      o.run_as = 65534;  // nobody
      for (const std::string& p : {t.path, t.out()}) chmod(p.c_str(), 0777);
    }
    for (const char* e : {"--csv", "--ddf"}) {
      SCOPED_TRACE(e);
      const std::string target = t.path + "/copy";
      const std::vector<std::string> before = support::names(t.path);
      const support::result got = support::run(DDFINFO_BIN, {e, target, a}, o);
      EXPECT_EQ(got.status, 1);
      EXPECT_EQ(got.err, "ddfinfo: " + a + ": channel 2 (Y): the data file cannot be opened: " + a +
                             ".2: " + std::strerror(r.error) + "\nddfinfo: nothing exported\n");
      EXPECT_EQ(support::names(t.path), before);
    }
  }
}

// A station file with two baseline points, 2023-03-24 01:00 and 03:00 UT;
// `channels` is TOML placed before them.
std::string station_file(const support::run_dir& t, const std::string& channels = "") {
  const std::string path = t.path + "/station.toml";
  support::write_file(path,
                      channels +
                          "[[baseline]]\nat = 2023-03-24T01:00:00Z\nX = 10.0\nY = -2.0\nZ = 4.0\n"
                          "[[baseline]]\nat = 2023-03-24T04:00:00+01:00\nX = 20.0\nY = -4.0\n"
                          "Z = 0.0\n");
  return path;
}

// The numbers of a CSV line after its time, "" for an empty field.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> v;
  std::size_t at = line.find(',');
  while (at != std::string::npos) {
    const std::size_t end = line.find(',', at + 1);
    v.push_back(line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
    at = end;
  }
  return v;
}

// Adjusted values against offsets worked by hand: before the first point the
// first point's, between the points linear in time, from the last point on the
// last's (the second point is 04:00+01:00, so 03:00 UT); undefined samples stay undefined and T is
// untouched. The station file's channel names pick the channels.
TEST_F(SeriesProgram, AdjustedValuesByHand) {
  fixture::dataset hours;
  hours.start = "24.03.2023 00:00:00";
  hours.sampling = 1800000000LL;  // half-hourly, 00:00 .. 04:00
  hours.channels = {{"N", "nT", 3, 1, 0, {100, 100, 100, 100, 100, 100, 100, 100, 100}},
                    {"E", "nT", 3, 1, 0, {-50, -50, U, -50, -50, -50, -50, -50, -50}},
                    {"V", "nT", 3, 1, 0, {400, 400, 400, 400, 400, 400, 400, 400, U}},
                    {"T", "", 3, 1, 0, {7, 7, 7, 7, 7, 7, 7, 7, 7}}};
  fixture::write(t.out() + "h", hours);
  const std::string config = station_file(
      t, "[channels.X]\nname = \"N\"\n[channels.Y]\nname = \"E\"\n[channels.Z]\nname = \"V\"\n");
  const std::string csv = t.path + "/a.csv";
  const support::result r =
      ddfinfo(t, {"--config", config, "--adjusted", "--csv", csv, t.out() + "h"});
  ASSERT_EQ(r.status, 0) << r.err;
  const struct {
    const char* time;
    std::vector<std::string> values;  // N, E, V, T
  } rows[] = {
      {"2023-03-24 00:00:00", {"110", "-52", "404", "7"}},  // before the first point
      {"2023-03-24 00:30:00", {"110", "-52", "404", "7"}},
      {"2023-03-24 01:00:00", {"110", "", "404", "7"}},  // at it; E undefined
      {"2023-03-24 01:30:00", {"112.5", "-52.5", "403", "7"}},
      {"2023-03-24 02:00:00", {"115", "-53", "402", "7"}},  // half-way
      {"2023-03-24 02:30:00", {"117.5", "-53.5", "401", "7"}},
      {"2023-03-24 03:00:00", {"120", "-54", "400", "7"}},  // at the last point
      {"2023-03-24 03:30:00", {"120", "-54", "400", "7"}},
      {"2023-03-24 04:00:00", {"120", "-54", "", "7"}},  // V undefined
  };
  const std::vector<std::string> lines = lines_of(support::read_file(csv));
  ASSERT_EQ(lines.size(), 10u);
  for (std::size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(rows[i].time);
    EXPECT_EQ(lines[i + 1].substr(0, 19), rows[i].time);
    const std::vector<std::string> got = fields_of(lines[i + 1]);
    ASSERT_EQ(got.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
      if (rows[i].values[k].empty() || got[k].empty()) {
        EXPECT_EQ(got[k], rows[i].values[k]);
        continue;
      }
      EXPECT_NEAR(std::stod(got[k]), std::stod(rows[i].values[k]), 1e-4);
    }
  }
}

// Every refusal of the new options: its status and the line that says why.
TEST_F(SeriesProgram, AdjustedAndMeansRefusals) {
  const std::string config = station_file(t);
  const std::string plain = t.path + "/plain.toml";
  support::write_file(plain, "[station]\niaga_code = \"ABC\"\n");
  fixture::dataset slow = day("24.03.2023", 0);
  for (auto& c : slow.channels) c.values.resize(10);
  slow.sampling = 10000000;
  fixture::write(t.out() + "slow", slow);
  fixture::dataset no_z = slow;
  no_z.sampling = 1000000;
  no_z.channels.erase(no_z.channels.begin() + 2);
  fixture::write(t.out() + "noz", no_z);
  ASSERT_EQ(ddfinfo(t, {"--config", config, "--adjusted", "--ddf", t.out() + "adj", d(1)}).status,
            0);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string first_line;  // of the error output
  } rows[] = {
      {{"--adjusted", d(1)}, 2, "ddfinfo: --adjusted needs --config with a [[baseline]] point"},
      {{"--adjusted", "--config", plain, d(1)},
       2,
       "ddfinfo: --adjusted needs a [[baseline]] point in " + plain},
      {{"--data-type", "definitive", d(1)}, 2, "ddfinfo: --data-type Definitive needs --adjusted"},
      {{"--data-type", "final", "--adjusted", "--config", config, d(1)},
       2,
       "ddfinfo: --data-type needs variation, provisional, quasi-definitive or definitive, not "
       "final"},
      {{"--minute", "--hour", d(1)}, 2, "ddfinfo: --minute, --hour and --day exclude one another"},
      {{"--day", "--hour", d(1)}, 2, "ddfinfo: --minute, --hour and --day exclude one another"},
      {{"--hour", t.out() + "slow"},
       1,
       "ddfinfo: --hour: " + t.out() +
           "slow: means are made from one-minute values, and the sampling is 10s"},
      {{"--adjusted", "--config", config, t.out() + "noz"},
       1,
       "ddfinfo: --adjusted: " + t.out() + "noz: no channel is named Z"},
      {{"--adjusted", "--config", config, "--day", t.out() + "adj"},
       1,
       "ddfinfo: --adjusted: " + t.out() + "adj: the values are adjusted already"},
      // Adjusted and variation values do not join, in either order.
      {{"--adjusted", "--config", config, "--csv", t.path + "/j.csv", d(0), t.out() + "adj"},
       1,
       "ddfinfo: " + t.out() + "adj: its values are adjusted, the first dataset's are not"},
      {{"--csv", t.path + "/j.csv", t.out() + "adj", d(2)},
       1,
       "ddfinfo: " + d(2) + ": its values are not adjusted, the first dataset's are"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first_line);
    const support::result r = ddfinfo(t, row.args);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), row.first_line);
    EXPECT_EQ(r.out, "");
  }
  // Variation is the one type that needs no --adjusted.
  EXPECT_EQ(ddfinfo(t, {"--data-type", "VARIATION", d(1)}).status, 0);
}

// The one-minute values of an adjusted --minute CSV export, by minute.
std::vector<std::vector<double>> minutes_of(const std::string& csv) {
  std::vector<std::vector<double>> v;
  const std::vector<std::string> lines = lines_of(support::read_file(csv));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<double> row;
    for (const std::string& f : fields_of(lines[i])) row.push_back(f.empty() ? NAN : std::stod(f));
    v.push_back(row);
  }
  return v;
}

// IAGA-2002 files of adjusted hourly and daily means of three consecutive
// days: records of 70 characters stamped at the start of each hour (day),
// the headers of means, and values that a plain walk over the adjusted
// one-minute values gives (mean of the defined minutes, 90 % of them needed;
// the means themselves are checked against numpy in means_test).
TEST_F(SeriesProgram, AdjustedMeansInIaga2002) {
  const std::string config = station_file(t);
  const std::string mins = t.path + "/m.csv";
  ASSERT_EQ(
      ddfinfo(t, {"--config", config, "--adjusted", "--minute", "--csv", mins, d(0), d(1), d(2)})
          .status,
      0);
  const std::vector<std::vector<double>> m = minutes_of(mins);
  ASSERT_EQ(m.size(), 3u * 1440);
  const struct {
    const char* option;
    int minutes;  // of a period
    const char* interval;
    const char* comment[2];  // the records that say what a mean covers
  } kinds[] = {
      {"--hour",
       60,
       " Data Interval Type     1-hour (00-59)                               |",
       {" # Hourly means of the 1-minute values of minutes 00-59, centred at  |",
        " # hh:29:30.                                                         |"}},
      {"--day",
       1440,
       " Data Interval Type     1-day (00:00-23:59)                          |",
       {" # Daily means of the 1-minute values of minutes 00:00-23:59 UT,     |",
        " # centred at 11:59:30.                                              |"}},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.option);
    const std::string file = t.path + "/abc20230323p.txt";
    const support::result r =
        ddfinfo(t, {kind.option, "--config", config, "--adjusted", "--iaga2002", file,
                    "--iaga-code", "abc", d(0), d(1), d(2)});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(support::read_file(file));
    const int periods = 3 * 1440 / kind.minutes;
    ASSERT_EQ(lines.size(), 12u + 7 + 1 + periods);
    EXPECT_EQ(lines[9], " Digital Sampling       1 second                                     |");
    EXPECT_EQ(lines[10], kind.interval);
    EXPECT_EQ(lines[11], " Data Type              Provisional                                  |");
    EXPECT_EQ(lines[12], " # QX-317.                                                           |");
    EXPECT_EQ(lines[13], " # Adjusted values, data type Provisional: baseline of 2 points from |");
    EXPECT_EQ(lines[14], " # 2023-03-24T01:00:00Z to 2023-03-24T03:00:00Z, interpolated        |");
    EXPECT_EQ(lines[15], " # linearly in time.                                                 |");
    EXPECT_EQ(lines[16], kind.comment[0]);
    EXPECT_EQ(lines[17], kind.comment[1]);
    EXPECT_EQ(lines[18], " # Channels not exported: T.                                         |");
    EXPECT_EQ(lines[19].substr(0, 29), "DATE       TIME         DOY  ");
    for (int p = 0; p < periods; ++p) {
      const std::string& rec = lines[static_cast<std::size_t>(20 + p)];
      ASSERT_EQ(rec.size(), 70u);
      const int first = p * kind.minutes;  // minute of the three days
      char when[64];
      std::snprintf(when, sizeof when, "2023-03-%02d %02d:00:00.000 %03d", 23 + first / 1440,
                    first % 1440 / 60, 82 + first / 1440);
      ASSERT_EQ(rec.substr(0, 27), when);
      for (int k = 0; k < 3; ++k) {
        double sum = 0;
        int n = 0;
        for (int j = first; j < first + kind.minutes; ++j)
          if (!std::isnan(m[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)])) {
            sum += m[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
            ++n;
          }
        const double got = std::stod(rec.substr(static_cast<std::size_t>(30 + 10 * k), 10));
        if (n * 10 < kind.minutes * 9)
          EXPECT_EQ(got, 99999.0) << rec;
        else
          EXPECT_NEAR(got, sum / n, 0.01) << rec;  // the IAGA and the CSV rounding
      }
      EXPECT_EQ(rec.substr(60), "  88888.00");
    }
  }
  // Another Data Type, in any case.
  const std::string file = t.path + "/q.txt";
  ASSERT_EQ(ddfinfo(t, {"--day", "--config", config, "--adjusted", "--data-type",
                        "Quasi-Definitive", "--iaga2002", file, d(1)})
                .status,
            0);
  EXPECT_EQ(lines_of(support::read_file(file))[11],
            " Data Type              Quasi-definitive                             |");
}

// --ddf keeps adjusted values and means as datasets whose own IAGA-2002
// export, without --adjusted, --hour or --day, has the header of the direct
// export and its values (to the f4 rounding of the stored values).
TEST_F(SeriesProgram, AdjustedAndMeansDatasetsRoundTrip) {
  const std::string config = station_file(t);
  const struct {
    std::vector<std::string> options;
    const char* length;  // the summary of the dataset kept
  } rows[] = {
      {{"--adjusted", "--data-type", "definitive"}, "length     86400 samples"},
      {{"--adjusted", "--hour"}, "length     24 samples"},
      {{"--adjusted", "--day"}, "length     1 samples"},
      {{"--hour"}, "length     24 samples"},
      {{"--minute", "--adjusted"}, "length     1440 samples"},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.options.back());
    const std::string base = t.out() + "kept" + std::to_string(++n);
    const std::string direct = t.path + "/direct.txt", kept = t.path + "/kept.txt";
    std::vector<std::string> args = row.options;
    args.insert(args.end(), {"--config", config, "--iaga2002", direct, "--ddf", base, d(0), d(1),
                             "--from", "2023-03-24", "--to", "2023-03-24"});
    support::result r = ddfinfo(t, args);
    ASSERT_EQ(r.status, 0) << r.err;
    r = ddfinfo(t, {"--iaga2002", kept, base});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ddfinfo(t, {base}).out.find(row.length), std::string::npos);
    const std::vector<std::string> a = lines_of(support::read_file(direct));
    const std::vector<std::string> b = lines_of(support::read_file(kept));
    ASSERT_EQ(a.size(), b.size());
    std::size_t i = 0;
    for (; i < a.size() && a[i].compare(0, 4, "DATE") != 0; ++i) EXPECT_EQ(a[i], b[i]);
    ASSERT_LT(i, a.size());
    EXPECT_EQ(a[i], b[i]);
    for (++i; i < a.size(); ++i) {
      ASSERT_EQ(a[i].substr(0, 30), b[i].substr(0, 30));
      for (std::size_t c = 30; c < 60; c += 10)
        ASSERT_NEAR(std::stod(a[i].substr(c, 10)), std::stod(b[i].substr(c, 10)), 0.0100001)
            << a[i] << "\n"
            << b[i];
    }
  }
}

// Hourly and daily means of one-minute datasets by hand: an hour needs 54 defined
// minutes (X's second hour has 54, Y's first 53), and every hour that
// overlaps the window gets a line, minutes outside it counting as missing.
TEST_F(SeriesProgram, HourlyMeansOfMinutesByHand) {
  fixture::dataset m;
  m.start = "24.03.2023 10:00:00";
  m.sampling = 60000000;
  m.channels = {{"X", "nT", 3, 1, 0, {}}, {"Y", "nT", 3, 1, 0, {}}};
  for (int i = 0; i < 120; ++i) {
    m.channels[0].values.push_back(i < 60 ? i : i < 66 ? U : 100);  // 29.5, then 54 of 100
    m.channels[1].values.push_back(i < 7 ? U : i < 60 ? 3 : 5);     // 53 of 3, then 5
  }
  fixture::write(t.out() + "m", m);
  const struct {
    std::vector<std::string> window;
    std::string csv;
  } rows[] = {
      {{}, "time,X [nT],Y [nT]\n2023-03-24 10:00:00,29.5,\n2023-03-24 11:00:00,100,5\n"},
      {{"--from", "2023-03-24 10:30"},
       "time,X [nT],Y [nT]\n2023-03-24 10:00:00,,\n2023-03-24 11:00:00,100,5\n"},
      {{"--from", "2023-03-24 09:59", "--to", "2023-03-24 11:05"},
       "time,X [nT],Y [nT]\n2023-03-24 09:00:00,,\n2023-03-24 10:00:00,29.5,\n"
       "2023-03-24 11:00:00,,\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.window.empty() ? "no window" : row.window[1]);
    const std::string csv = t.path + "/h.csv";
    std::vector<std::string> args = {"--hour", "--csv", csv, t.out() + "m"};
    args.insert(args.end(), row.window.begin(), row.window.end());
    const support::result r = ddfinfo(t, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(support::read_file(csv), row.csv);
  }
  // A day needs 1296 of its 1440 minutes: X has 1296 defined, Y 1295.
  fixture::dataset d = m;
  d.start = "24.03.2023 00:00:00";
  for (auto& c : d.channels) c.values.assign(1440, 2.0);
  for (int i = 0; i < 144; ++i) d.channels[0].values[static_cast<std::size_t>(i * 10)] = U;
  for (int i = 0; i < 145; ++i) d.channels[1].values[static_cast<std::size_t>(i * 9)] = U;
  fixture::write(t.out() + "d", d);
  const std::string day_csv = t.path + "/d.csv";
  ASSERT_EQ(ddfinfo(t, {"--day", "--csv", day_csv, t.out() + "d"}).status, 0);
  EXPECT_EQ(support::read_file(day_csv), "time,X [nT],Y [nT]\n2023-03-24 00:00:00,2,\n");

  // Its IAGA-2002 header: the source's Digital Sampling, the hourly interval.
  const std::string iaga = t.path + "/h.hor";
  ASSERT_EQ(ddfinfo(t, {"--hour", "--iaga2002", iaga, t.out() + "m"}).status, 0);
  const std::vector<std::string> lines = lines_of(support::read_file(iaga));
  ASSERT_GT(lines.size(), 11u);
  EXPECT_EQ(lines[9], " Digital Sampling       60 second                                    |");
  EXPECT_EQ(lines[10], " Data Interval Type     1-hour (00-59)                               |");
  EXPECT_EQ(lines[11], " Data Type              Variation                                    |");
}

}  // namespace
