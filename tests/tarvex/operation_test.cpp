// Runs day after day: the built tarvex over generated day archives, started
// together, killed at random moments, fed broken archives, re-run with
// --update, run with --jobs and --quiet; every dataset is checked against the
// one a clean sequential run writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/dataset.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/recordings.h"

namespace {

using support::dataset_files;
using support::exists;
using support::names;
using support::read_file;
using support::result;
using support::run_dir;
using support::tool_lines;
using support::write_file;

// The date of a day of March 2022.
std::string march(int day) {
  return support::date_text(2022, 3, day);
}

// The CSV text of a generated day: lines every second from 00:00:00 for the
// given number of seconds, values varying with day and second (and with the
// version, for a corrected day).
std::string day_csv(int day, int seconds, int version = 0) {
  std::string csv;
  csv.reserve(static_cast<std::size_t>(seconds) * 64);
  for (int s = 0; s < seconds; ++s) {
    csv += support::csv_line(s,
                             {20000 + day + version + (s % 977) * 0.25, 1500 - (s % 311) * 0.5,
                              45000 + (s % 89) * 0.75, 20 + (s % 7) * 0.5},
                             march(day));
  }
  return csv;
}

std::string base_of(int day) {
  return support::base_name(march(day));
}

// The archive name of a day: 19 bytes before ".zip".
std::string archive_of(int day) {
  return base_of(day) + ".zip";
}

// A run's folders with the archives of days 1..days in in/.
struct days_dir : run_dir {
  days_dir(int days, int seconds, int version = 0) {
    for (int d = 1; d <= days; ++d)
      support::make_zip(*this, archive_of(d), {{"f.csv", day_csv(d, seconds, version)}});
  }
  std::vector<std::string> args(std::vector<std::string> options = {}) const {
    options.insert(options.end(), {in(), work(), out()});
    return options;
  }
};

// Every dataset of a clean sequential run over the same archives, by base name.
std::map<std::string, std::vector<std::string>> clean_datasets(int days, int seconds,
                                                               int version = 0) {
  days_dir t(days, seconds, version);
  const result r = support::tarvex(t, t.args());
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::vector<std::string>> sets;
  for (int d = 1; d <= days; ++d) sets[base_of(d)] = dataset_files(t.out(), base_of(d));
  return sets;
}

// Modification times of every file in a folder, by name.
std::map<std::string, std::pair<long, long>> mtimes(const std::string& folder) {
  std::map<std::string, std::pair<long, long>> m;
  for (const std::string& name : names(folder)) {
    struct stat st;
    if (stat((folder + name).c_str(), &st) == 0) m[name] = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  }
  return m;
}

// Names in a folder that a run would take as an archive, a CSV file or a
// dataset header, or that are its private folders.
bool is_private(const std::string& name) {
  return name.rfind(".tarvex-", 0) == 0;
}

// The last line of a text.
std::string last_line(const std::string& text) {
  const std::size_t end = text.size() > 0 && text.back() == '\n' ? text.size() - 1 : text.size();
  const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1));
}

TEST(TarvexOperation, RunsStartedTogetherTakeTurnsAndLeaveCleanDatasets) {
  const int days = 6, seconds = 20000;
  const auto reference = clean_datasets(days, seconds);
  days_dir t(days, seconds);
  // Old datasets that the runs rewrite, and a shared working folder.
  ASSERT_EQ(support::tarvex(t, t.args()).status, 0);
  const int runs = 4;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<support::started> started;
    support::run_options o;
    o.capture_dir = t.path;
    for (int i = 0; i < runs; ++i)
      started.push_back(support::start(
          TARVEX_BIN,
          t.args(i % 2 ? std::vector<std::string>{"-j", "2"} : std::vector<std::string>{}), o));
    int done = 0;
    for (const support::started& c : started) {
      const result r = support::finish(c);
      ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status;
      if (r.status == 0) {
        ++done;
      } else {
        EXPECT_NE(r.err.find("in use by another run"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");  // it stopped before it did anything
      }
    }
    EXPECT_GE(done, 1);
    for (const auto& [base, files] : reference)
      EXPECT_EQ(dataset_files(t.out(), base), files) << base;
  }
  const result last = support::tarvex(t, t.args());
  EXPECT_EQ(last.status, 0);
  for (const auto& [base, files] : reference)
    EXPECT_EQ(dataset_files(t.out(), base), files) << base;
}

// A folder that another process has locked is left alone; the same folder as
// WORK and OUTPUT is locked once.
TEST(TarvexOperation, FolderInUseStopsTheRunBeforeItTouchesAnything) {
  for (const bool lock_work : {true, false}) {
    SCOPED_TRACE(lock_work ? "working folder" : "output folder");
    days_dir t(1, 10);
    const std::string locked = lock_work ? t.work() : t.out();
    const int fd = open(locked.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    const result r = support::tarvex(t, t.args());
    close(fd);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tarvex: " + locked + (lock_work ? ": working" : ": output") +
                         " folder in use by another run\n");
    EXPECT_TRUE(names(t.work()).empty());
    EXPECT_TRUE(names(t.out()).empty());
  }
  days_dir t(1, 10);
  const result r = support::tarvex(t, {t.in(), t.work(), t.work()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(exists(t.work() + base_of(1) + ".ddf"));
}

// Killed at random moments, a run leaves every dataset old and complete, new
// and complete, or without a header, and no file a later run would take for
// an archive, a CSV file or a dataset; the next run repairs the rest. The
// archives change between two versions every other run, so that a header
// over data of the other version shows.
TEST(TarvexOperation, KilledAtRandomMomentsThenRepaired) {
  const int days = 4, seconds = 20000;
  const std::map<std::string, std::vector<std::string>> reference[] = {
      clean_datasets(days, seconds, 0), clean_datasets(days, seconds, 1)};
  days_dir t(days, seconds);
  const std::string versions[] = {t.path + "/v0/", t.path + "/v1/"};
  for (int v = 0; v < 2; ++v) {
    std::filesystem::create_directory(versions[v]);
    for (int d = 1; d <= days; ++d) {
      if (v == 1) support::make_zip(t, archive_of(d), {{"f.csv", day_csv(d, seconds, 1)}});
      std::filesystem::copy_file(t.in() + archive_of(d), versions[v] + archive_of(d));
    }
  }
  // Puts a version of the archives in INPUT, modified now.
  const auto use = [&](int v) {
    for (int d = 1; d <= days; ++d)
      std::filesystem::copy_file(versions[v] + archive_of(d), t.in() + archive_of(d),
                                 std::filesystem::copy_options::overwrite_existing);
  };
  std::mt19937 random(317);
  const int signals[] = {SIGINT, SIGTERM, SIGKILL};
  support::run_options o;
  o.capture_dir = t.path;
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    const std::vector<std::string> options = i % 3 == 0   ? std::vector<std::string>{"-j", "2"}
                                             : i % 3 == 1 ? std::vector<std::string>{"-u"}
                                                          : std::vector<std::string>{};
    if (i % 5 == 0) std::filesystem::remove(t.out() + base_of(1 + i % days) + ".ddf");
    use(i / 2 % 2);
    const support::started c = support::start(TARVEX_BIN, t.args(options), o);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 300000));
    kill(c.pid, signals[random() % 3]);
    support::finish(c);
    for (const auto& [base, files] : reference[0]) {
      if (!exists(t.out() + base + ".ddf")) continue;
      const std::vector<std::string> found = dataset_files(t.out(), base);
      EXPECT_TRUE(found == files || found == reference[1].at(base)) << base;
    }
    for (const std::string& name : names(t.work())) {
      EXPECT_TRUE(is_private(name) || name.size() == 23) << name;  // no f.csv, no partial CSV
    }
    for (const std::string& name : names(t.out())) {
      EXPECT_TRUE(is_private(name) || name.rfind("QX317_202203", 0) == 0) << name;
    }
  }
  use(0);
  const result r = support::tarvex(t, t.args({"-u"}));
  EXPECT_EQ(r.status, 0) << r.err;
  for (const auto& [base, files] : reference[0])
    EXPECT_EQ(dataset_files(t.out(), base), files) << base;
  for (const std::string& folder : {t.work(), t.out()}) {
    for (const std::string& name : names(folder)) EXPECT_FALSE(is_private(name)) << name;
  }
}

// True when the process has ended (a zombie that nobody has reaped yet has).
bool ended(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || stat.compare(name_end, 3, ") Z") == 0;
}

// The rare failure of the test above: a killed run's unzip went on alone,
// made its private folder afresh after the next run had removed it and
// extracted f.csv into it, up to --max-csv-size bytes left in WORK that no
// run owns. It now ends with its run. A stand-in unzip records its process
// id and waits before it extracts; the run is killed while it waits.
TEST(TarvexOperation, KilledRunTakesItsUnzipAlong) {
  days_dir t(1, 600);
  const std::string bin = t.path + "/bin", pid_file = t.path + "/unzip.pid";
  std::filesystem::create_directory(bin);
  write_file(bin + "/unzip", "#!/bin/sh\nif [ \"$1\" != -l ]; then\n  echo $$ > '" + pid_file +
                                 ".new'\n  mv '" + pid_file + ".new' '" + pid_file +
                                 "'\n  sleep 3\nfi\nexec /usr/bin/unzip \"$@\"\n");
  std::filesystem::permissions(bin + "/unzip", std::filesystem::perms::owner_all);
  support::run_options o;
  o.capture_dir = t.path;
  o.path_env = bin + ":/usr/bin:/bin";
  const support::started c = support::start(TARVEX_BIN, t.args(), o);
  const auto bound = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(20); };
  for (const auto until = bound(); !exists(pid_file) && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  kill(c.pid, SIGKILL);
  support::finish(c);
  ASSERT_TRUE(exists(pid_file)) << "unzip never started";
  const pid_t unzip = std::stoi(read_file(pid_file));
  const result r = support::tarvex(t, t.args());
  EXPECT_EQ(r.status, 0) << r.err;
  for (const auto until = bound(); !ended(unzip) && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(ended(unzip));
  EXPECT_EQ(names(t.work()), std::vector<std::string>{base_of(1) + ".csv"});
}

// Broken archives and a stray CSV file: without -k the run stops at the first
// failure; with -k every other file is done and one last line names the failed ones.
TEST(TarvexOperation, KeepGoingPastBrokenArchivesAndStrayCsv) {
  const int days = 5, seconds = 600;
  const auto reference = clean_datasets(days, seconds);
  for (const bool keep_going : {false, true}) {
    SCOPED_TRACE(keep_going ? "-k" : "no option");
    days_dir t(days, seconds);
    // Day 2 cut short, day 4 with a flipped byte in its compressed data.
    std::string zip = read_file(t.in() + archive_of(2));
    write_file(t.in() + archive_of(2), zip.substr(0, zip.size() / 2));
    zip = read_file(t.in() + archive_of(4));
    zip[zip.size() / 3] = static_cast<char>(zip[zip.size() / 3] ^ 0x5A);
    write_file(t.in() + archive_of(4), zip);
    const std::string stray = "notes_2023_about_the_day.csv";
    write_file(t.work() + stray, "a note, not data\n");
    const result r = support::tarvex(
        t, t.args(keep_going ? std::vector<std::string>{"-k"} : std::vector<std::string>{}));
    EXPECT_EQ(r.status, 1);
    for (const std::string& name : names(t.work())) {
      EXPECT_NE(name, "f.csv");
      EXPECT_FALSE(is_private(name)) << name;
    }
    EXPECT_FALSE(exists(t.work() + base_of(2) + ".csv"));
    if (!keep_going) continue;
    for (int d : {1, 3, 5})
      EXPECT_EQ(dataset_files(t.out(), base_of(d)), reference.at(base_of(d))) << d;
    EXPECT_FALSE(exists(t.out() + base_of(2) + ".ddf"));
    const std::string failed = last_line(r.err);
    EXPECT_EQ(failed.rfind("Failed: ", 0), 0u) << failed;
    for (const std::string& path :
         {t.in() + archive_of(2), t.in() + archive_of(4), t.work() + stray})
      EXPECT_NE(failed.find(path), std::string::npos) << path;
  }
}

// --update takes only what is missing or changed, and says in one line what it passed over.
TEST(TarvexOperation, UpdateTakesOnlyWhatIsMissingOrChanged) {
  const int days = 3, seconds = 600;
  days_dir t(days, seconds);
  ASSERT_EQ(support::tarvex(t, t.args({"-u"})).status, 0);
  const auto reference = clean_datasets(days, seconds);

  // Nothing new: nothing extracted or written.
  auto before = mtimes(t.out());
  result r = support::tarvex(t, t.args({"-u"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Up to date: 3 archives not extracted again, 3 CSV files not converted again\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(mtimes(t.out()), before);

  // One new archive: only it.
  support::make_zip(t, archive_of(4), {{"f.csv", day_csv(4, seconds)}});
  r = support::tarvex(t, t.args({"-u"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tool_lines(r.out),
            "Unziped CSV file -> " + t.work() + base_of(4) + ".csv\n" +
                support::converted(t, base_of(4), seconds, seconds) +
                "Up to date: 3 archives not extracted again, 3 CSV files not converted again\n");
  for (int d = 1; d <= days; ++d)
    EXPECT_EQ(mtimes(t.out())[base_of(d) + ".ddf"], before[base_of(d) + ".ddf"]);

  // A corrected archive under the same name (copied in later than its dataset).
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string corrected = day_csv(2, seconds / 2);
  support::make_zip(t, archive_of(2), {{"f.csv", corrected}});
  r = support::tarvex(t, t.args({"-u"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(t.work() + base_of(2) + ".csv"), corrected);
  EXPECT_NE(dataset_files(t.out(), base_of(2)), reference.at(base_of(2)));
  EXPECT_EQ(tool_lines(r.out).find(base_of(1)), std::string::npos);

  // A removed header: converted again from the CSV file, no extraction.
  std::filesystem::remove(t.out() + base_of(1) + ".ddf");
  r = support::tarvex(t, t.args({"-u"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dataset_files(t.out(), base_of(1)), reference.at(base_of(1)));

  // A CSV file placed by hand.
  write_file(t.work() + "QX317_20220310_0000.csv", day_csv(10, seconds));
  r = support::tarvex(t, t.args({"-u"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tool_lines(r.out),
            support::converted(t, "QX317_20220310_0000", seconds, seconds) +
                "Up to date: 4 archives not extracted again, 4 CSV files not converted again\n");
}

// --jobs gives the datasets and the messages of a sequential run, in its order.
TEST(TarvexOperation, JobsMatchASequentialRunByteForByte) {
  const int days = 6, seconds = 3000;
  struct row {
    const char* what;
    bool failing;   // a broken archive, and -k
    bool namesake;  // a CSV file by hand that makes the dataset of an archive's CSV file too
  };
  const row rows[] = {
      {"all good", false, false},
      {"with a broken archive, -k", true, false},
      // The two go into place in the listing's order, whichever is ready first.
      {"with X.CSV beside the X.csv of an archive", false, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const bool failing = r.failing;
    days_dir seq(days, seconds), par(days, seconds);
    std::vector<std::string> options;
    for (const run_dir* t :
         {static_cast<const run_dir*>(&seq), static_cast<const run_dir*>(&par)}) {
      if (failing) write_file(t->in() + archive_of(3), "not a zip archive");
      if (r.namesake) write_file(t->work() + base_of(2) + ".CSV", day_csv(2, seconds / 2, 7));
    }
    if (failing) options.push_back("-k");
    const result a = support::tarvex(seq, seq.args(options));
    options.insert(options.end(), {"-j", "3"});
    const result b = support::tarvex(par, par.args(options));
    EXPECT_EQ(a.status, failing ? 1 : 0);
    EXPECT_EQ(b.status, a.status);
    auto strip = [](std::string text, const run_dir& t) {
      for (std::size_t at; (at = text.find(t.path)) != std::string::npos;)
        text.replace(at, t.path.size(), "T");
      return text;
    };
    EXPECT_EQ(strip(tool_lines(b.out), par), strip(tool_lines(a.out), seq));
    EXPECT_EQ(strip(b.err, par), strip(a.err, seq));
    for (int d = 1; d <= days; ++d)
      EXPECT_EQ(dataset_files(par.out(), base_of(d)), dataset_files(seq.out(), base_of(d)));
  }
}

// --quiet: nothing but errors on standard error and one line on standard output.
TEST(TarvexOperation, QuietWritesOneSummaryLine) {
  days_dir t(3, 600);
  result r = support::tarvex(t, t.args({"-q"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out,
      "Converted 3 of 3 CSV files (0 up to date); extracted 3 of 3 archives (0 up to date)\n");
  EXPECT_EQ(r.err, "");
  support::make_zip(t, archive_of(4), {{"f.csv", day_csv(4, 600)}});
  r = support::tarvex(t, t.args({"-q", "-u"}));
  EXPECT_EQ(
      r.out,
      "Converted 1 of 4 CSV files (3 up to date); extracted 1 of 4 archives (3 up to date)\n");
  EXPECT_EQ(r.err, "");
  write_file(t.in() + archive_of(5), "not a zip archive");
  r = support::tarvex(t, t.args({"-q", "-u", "-k"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "Converted 0 of 4 CSV files (4 up to date); extracted 0 of 5 archives (4 up to date); "
            "1 failed\n");
  EXPECT_NE(r.err.find("unzip error: unzip " + t.in() + archive_of(5)), std::string::npos);
  EXPECT_EQ(last_line(r.err), "Failed: " + t.in() + archive_of(5));
}

// The help and the version go to standard output with status 0; a member that
// is also in the working folder asks nothing.
TEST(TarvexOperation, HelpVersionAndNoQuestions) {
  days_dir t(0, 0);
  const result help = support::tarvex(t, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("tarvex, ver. 1.0.0 - ", 0), 0u);
  EXPECT_NE(help.out.find("In full: tarvex [OPTION]... INPUT WORK OUTPUT\n"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const result version = support::tarvex(t, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("tarvex, ver. 1.0.0", 0), 0u);
  for (const auto& args :
       {std::vector<std::string>{"-j"}, {"-j", "x", "a", "b", "c"}, {"-j", "-1", "a", "b", "c"}}) {
    const result r = support::tarvex(t, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Usage: tarvex"), std::string::npos);
  }
  // A mistyped option is named, and no folder is touched, though three are given.
  const result typo = support::tarvex(t, t.args({"--quite"}));
  EXPECT_EQ(typo.status, 2);
  EXPECT_EQ(typo.out, "");
  EXPECT_EQ(last_line(typo.err), "tarvex: unknown option --quite");
  EXPECT_TRUE(names(t.work()).empty());
  support::make_zip(t, archive_of(1), {{"f.csv", day_csv(1, 10)}, {"readme.txt", "new"}});
  write_file(t.work() + "readme.txt", "old");
  const result r = support::tarvex(t, t.args());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(t.work() + "readme.txt"), "old");
}

}  // namespace
