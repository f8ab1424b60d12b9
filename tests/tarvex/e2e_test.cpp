// End-to-end tests: the built tarvex runs on temporary folders; its standard
// output and error, its exit status and the bytes of every file it writes are
// checked. Data files are compared with bytes built here from the float of
// value * factor, and missing samples with the marker bytes 99 76 16 7F.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/dataset.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/recordings.h"

namespace {

using support::channel_bytes;
using support::converted;
using support::csv_line;
using support::exists;
using support::names;
using support::read_file;
using support::result;
using support::run_dir;
using support::run_options;
using support::times;
using support::tool_lines;
using support::write_file;
using raw = std::vector<std::optional<double>>;

const std::string name = "QX317_20220126_0000";  // 19 bytes before the ending
// Raw values per position for the lines csv_line(s, x) of a list of (s, x).
raw grid_of(int n, const std::vector<std::pair<int, double>>& placed) {
  raw r(static_cast<std::size_t>(n));
  for (const auto& [s, x] : placed) r[static_cast<std::size_t>(s)] = x;
  return r;
}

// Compares two data files and names the first sample that differs.
void expect_bytes(const std::string& got, const std::string& want) {
  EXPECT_EQ(got.size(), want.size());
  const auto diff = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  if (diff.first != got.end() || diff.second != want.end()) {
    const auto at = static_cast<std::size_t>(diff.first - got.begin()) / 4 * 4;
    ADD_FAILURE() << "first different sample " << at / 4 << ": "
                  << ::testing::PrintToString(got.substr(at, 4)) << " instead of "
                  << ::testing::PrintToString(want.substr(at, 4));
  }
}

// Every channel file of out/<file> holds the grid: channel k gets x + k.
void expect_channels(const run_dir& t, const std::string& file, const raw& grid) {
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("channel " + std::to_string(k + 1));
    raw shifted;
    for (const auto& v : grid) shifted.push_back(v ? std::optional<double>(*v + k) : std::nullopt);
    expect_bytes(read_file(t.out() + file + "." + std::to_string(k + 1)),
                 channel_bytes(shifted, k));
  }
}

// Ten lines, seconds 0 to 9.
std::string complete_csv() {
  return support::ramp_lines(0, 9);
}

// Writes an executable shell script bin/<program> and returns the bin folder.
std::string fake_program(const run_dir& t, const std::string& program, const std::string& body) {
  const std::string bin = t.path + "/bin";
  std::filesystem::create_directories(bin);
  write_file(bin + "/" + program, "#!/bin/sh\n" + body);
  chmod((bin + "/" + program).c_str(), 0755);
  return bin;
}

TEST(TarvexRun, WrongArgumentCountPrintsUsageWithStatus2) {
  struct row {
    std::vector<std::string> args;  // arguments after the program name
  };
  const row rows[] = {{{}}, {{"in/", "work/"}}, {{"in/", "work/", "out/", "more/"}}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.args.size());
    run_dir t;
    support::make_zip(t, name + ".zip", {{"f.csv", complete_csv()}});
    std::vector<std::string> args;
    for (const std::string& a : r.args) args.push_back(t.path + "/" + a);
    const result res = support::tarvex(t, args);
    EXPECT_EQ(res.status, 2);  // a wrong call is a failure, not a normal end
    EXPECT_EQ(res.out, "");
    // The start-up text as it has always been, then the options, then the reason.
    EXPECT_EQ(res.err.rfind("tarvex, ver. 1.0.0 - QX-317 magnetometer archives to ddf datasets\n"
                            "Extracts every ZIP archive of the input folder and converts each "
                            "CSV file.\nLast modification: 2022-01-26\n\n"
                            "Usage: tarvex /home/mag/zip/ /home/mag/csv/ /home/mag/ddf/\n"
                            "  /home/mag/zip/ - input folder\n"
                            "  /home/mag/csv/ - folder for unziped csv files\n"
                            "  /home/mag/ddf/ - output ddf folder\n"
                            "In full: tarvex [OPTION]... INPUT WORK OUTPUT\n",
                            0),
              0u)
        << res.err;
    const std::string reason =
        "tarvex: three folders expected, " + std::to_string(r.args.size()) + " given\n";
    EXPECT_EQ(res.err.substr(res.err.size() - std::min(res.err.size(), reason.size())), reason);
    EXPECT_TRUE(names(t.work()).empty());
    EXPECT_TRUE(names(t.out()).empty());
  }
}

TEST(TarvexRun, ConvertsCompleteRecordingFromArchive) {
  run_dir t;
  support::make_zip(t, name + ".zip", {{"f.csv", complete_csv()}});
  // Folder arguments without the trailing '/' name the same folders.
  const std::string in = t.path + "/in", work = t.path + "/work", out = t.path + "/out";
  const result r = support::tarvex(t, {in, work, out});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tool_lines(r.out),
            "Unziped CSV file -> " + t.work() + name + ".csv\n" + converted(t, name, 10, 10));
  EXPECT_EQ(r.err, times(0, 9));
  EXPECT_EQ(names(t.in()), std::vector<std::string>{name + ".zip"});
  EXPECT_EQ(names(t.work()), std::vector<std::string>{name + ".csv"});
  EXPECT_EQ(read_file(t.work() + name + ".csv"), complete_csv());
  EXPECT_EQ(names(t.out()), (std::vector<std::string>{name + ".1", name + ".2", name + ".3",
                                                      name + ".4", name + ".ddf"}));
  std::vector<std::pair<int, double>> all;
  for (int s = 0; s < 10; ++s) all.push_back({s, 10 + s * 0.25});
  expect_channels(t, name, grid_of(10, all));
  // Golden header, checked by eye once.
  EXPECT_EQ(read_file(t.out() + name + ".ddf"), read_file(TARVEX_TEST_DIR "/golden/complete.ddf"));
}

TEST(TarvexRun, PlacesSamplesAtTheirGridPositions) {
  struct row {
    const char* what;
    std::string csv;                             // the CSV file
    int first, last;                             // seconds of start and end time
    long samples;                                // CSV samples
    std::vector<std::pair<int, double>> placed;  // (position, x) kept in the grid
    bool surplus;                                // the surplus warning is expected
  };
  std::string missing4, repeat1, repeat2, disorder, broken_mid, header6, short_stamps;
  for (int s = 0; s < 10; ++s) {
    if (s != 4) missing4 += csv_line(s, s);
    repeat1 += csv_line(s, s);
    repeat2 += csv_line(s, s);
    if (s == 6) repeat1 += csv_line(6, 100);  // the later line of a second wins
    if (s == 6 || s == 7) repeat2 += csv_line(s, 100 + s);
  }
  // First 2 and last 5 set the window: 0 and 7 lie outside it.
  disorder = csv_line(2, 1) + csv_line(0, 2) + csv_line(7, 3) + csv_line(4, 4) + csv_line(3, 5) +
             csv_line(4, 6) + csv_line(5, 7);
  broken_mid = csv_line(0, 0) + "2022-01-2x 00:00:01,0,1,2,3,4\n" + csv_line(2, 2);
  // A header row of six fields and a broken last stamp do not decide the grid.
  header6 = "time,status,X,Y,Z,T\n" + csv_line(1, 1) + csv_line(3, 3) + "garbage,0,9,9,9,9\n";
  // Stamps shorter than 19 characters: 18 characters give a one-digit second,
  // 5 characters no date.
  short_stamps =
      csv_line(0, 0) + "2022-01-26 00:00:2,0,2,3,4,5\n" + "2022-,0,9,9,9,9\n" + csv_line(3, 3);
  // The voice line after the surplus line: every extra line is a repeated
  // second or has no readable time (out of order: two samples dropped).
  const std::string repeated =
      ": more samples than seconds from its first to its last time: repeated seconds (the later "
      "line kept) or lines without a readable time\n";
  const std::string dropped =
      ": 2 samples dropped, their times outside the dataset's span 2022-01-26T00:00:02Z to "
      "2022-01-26T00:00:05Z: earliest 2022-01-26T00:00:00Z, latest 2022-01-26T00:00:07Z\n";
  // clang-format off
  const row rows[] = {
      {"second 4 missing", missing4, 0, 9, 9,
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}, false},
      {"one repeated second", repeat1, 0, 9, 11,
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 100}, {7, 7}, {8, 8}, {9, 9}}, false},
      {"two repeated seconds", repeat2, 0, 9, 12,
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 106}, {7, 107}, {8, 8}, {9, 9}}, true},
      {"out of order", disorder, 2, 5, 7, {{0, 1}, {1, 5}, {2, 6}, {3, 7}}, true},
      {"broken time in the middle", broken_mid, 0, 2, 3, {{0, 0}, {2, 2}}, false},
      {"header row of six fields", header6, 1, 3, 4, {{0, 1}, {2, 3}}, false},
      {"short stamps", short_stamps, 0, 3, 4, {{0, 0}, {2, 2}, {3, 3}}, false},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    write_file(t.work() + name + ".csv", r.csv);
    const result res = support::tarvex(t);
    const int n = r.last - r.first + 1;
    const bool lost = r.csv == disorder;  // samples outside the span: the file is incomplete
    EXPECT_EQ(res.status, lost ? 1 : 0);
    EXPECT_EQ(res.out, converted(t, name, r.samples, n));
    std::string err = times(r.first, r.last);
    const std::string csv = t.work() + name + ".csv";
    if (r.surplus) {
      err += "Error! The number of samples: " + std::to_string(r.samples) +
             " > than EndTime-StartTime: " + std::to_string(n) + "\ntarvex: " + csv +
             (lost ? dropped : repeated);
    }
    if (lost) err += "Incomplete: " + csv + "\n";
    EXPECT_EQ(res.err, err);
    expect_channels(t, name, grid_of(n, r.placed));
  }
}

// An exponent stays part of its number, a field without a number is a missing
// sample of its own channel, CRLF line ends and units are cleaned away.
TEST(TarvexRun, CleansValueFieldsPerChannel) {
  run_dir t;
  const std::string csv =
      "Time,Status,X [nT],Y [nT],Z [nT],T\r\n"  // header row: no readable time
      "2022-01-26 00:00:00,ok, 12.5 nT,\t-3.25nT ,1.5e3,2.5E-2\r\n"
      "2022-01-26 00:00:01,ok,NaN,,-,.\r\n"
      "2022-01-26 00:00:02,ok,1e999,+5,12.5.7,-1e999\r\n"
      "2022-01-26 00:00:03,ok,0,1.5 e3,  ,7\r\n";
  write_file(t.work() + name + ".csv", csv);
  const result r = support::tarvex(t);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, converted(t, name, 5, 4));
  EXPECT_EQ(r.err, times(0, 3));  // 5 samples = n + 1: no surplus
  const raw expected[4] = {
      {12.5, std::nullopt, std::nullopt, 0.0},     // X
      {-3.25, std::nullopt, 5.0, 1.53},            // Y: "1.5 e3" is no exponent
      {1500.0, std::nullopt, 12.5, std::nullopt},  // Z
      {0.025, std::nullopt, std::nullopt, 7.0},    // T
  };
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    expect_bytes(read_file(t.out() + name + "." + std::to_string(k + 1)),
                 channel_bytes(expected[k], k));
  }
}

// Files without a usable time window end the run with status 1 and write no dataset.
TEST(TarvexRun, FileWithoutTimeWindowEndsWithStatus1) {
  struct row {
    const char* what;
    std::string csv;       // the CSV file
    long samples;          // "Number of CSV samples"
    std::string err_tail;  // standard error after any time report
    bool timed;            // start and end time are reported
  };
  const std::string path_in_work = "QX317_20220126_0000.csv";
  const row rows[] = {
      {"empty file", "", 0,
       "tarvex: %p: no data line (a line of six or more comma-separated fields)\n", false},
      {"no data line", "a,b,c\n\n2022-01-26 00:00:00,0,1,2,3\n", 0,
       "tarvex: %p: no data line (a line of six or more comma-separated fields)\n", false},
      {"no readable time", "time,s,X,Y,Z,T\nnever,0,1,2,3,4\n", 2,
       "tarvex: %p: no data line with a readable time\n", false},
      {"one data line", csv_line(5, 1), 1,
       "End time <= start time!\ntarvex: %p: its last time 2022-01-26T00:00:05Z is not after "
       "its first 2022-01-26T00:00:05Z\n",
       true},
      {"last before first", csv_line(5, 1) + csv_line(3, 2), 2,
       "End time <= start time!\ntarvex: %p: its last time 2022-01-26T00:00:03Z is not after "
       "its first 2022-01-26T00:00:05Z\n",
       true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    write_file(t.work() + path_in_work, r.csv);
    const result res = support::tarvex(t);
    EXPECT_EQ(res.status, 1);
    std::string out =
        "0% ..........\nReading: " + t.work() + path_in_work +
        "\n30% ..........\nReading done!\nNumber of CSV samples: " + std::to_string(r.samples) +
        "\n";
    EXPECT_EQ(res.out, out);
    std::string tail = r.err_tail;
    tail.replace(tail.find("%p"), 2, t.work() + path_in_work);
    tail += "Stopped at " + t.work() + path_in_work + ": 0 CSV files converted before it\n";
    const int last = r.samples == 1 ? 5 : 3;
    EXPECT_EQ(res.err, (r.timed ? times(5, last) : std::string()) + tail);
    EXPECT_TRUE(names(t.out()).empty());
  }
}

// A grid that does not fit the 32-bit count ends the run before any file is made.
TEST(TarvexRun, GridBeyond32BitCountEndsWithStatus1) {
  run_dir t;
  write_file(t.work() + name + ".csv",
             "1950-01-01 00:00:00,0,1,2,3,4\n2022-01-01 00:00:00,0,1,2,3,4\n");
  const result r = support::tarvex(t);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "0% ..........\nReading: " + t.work() + name +
                       ".csv\n30% ..........\nReading done!\nNumber of CSV samples: 2\n"
                       "Sampling: 1s\n");
  EXPECT_EQ(r.err,
            "--- Start time : 01.01.1950 00:00:00.000\n--- End time: 01.01.2022 "
            "00:00:00.000\ntarvex: " +
                t.work() + name + ".csv: time span too long for one dataset (2272147200 s)\n" +
                "Stopped at " + t.work() + name + ".csv: 0 CSV files converted before it\n");
  EXPECT_TRUE(names(t.out()).empty());
}

TEST(TarvexRun, CsvThatCannotBeReadEndsWithStatus1) {
  struct row {
    const char* what;
    bool directory;   // a folder with the CSV name, else a dangling link
    std::string err;  // standard error, %s: the path
  };
  const row rows[] = {
      {"cannot be opened", false,
       "\n  Error opening QX-317 csv file \ntarvex: %s: cannot open it: No such file or "
       "directory\n"},
      // A folder is no regular file: refused when opened, never read.
      {"a folder", true,
       "\n  Error opening QX-317 csv file \ntarvex: %s: cannot read it as a CSV file: not a "
       "regular file\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    const std::string path = t.work() + name + ".csv";
    if (r.directory) {
      std::filesystem::create_directory(path);
    } else {
      ASSERT_EQ(symlink((t.path + "/nowhere").c_str(), path.c_str()), 0);
    }
    const result res = support::tarvex(t);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.out, "0% ..........\nReading: " + path + "\n");
    std::string err = r.err;
    const std::size_t at = err.find("%s");
    if (at != std::string::npos) err.replace(at, 2, path);
    EXPECT_EQ(res.err, err + "Stopped at " + path + ": 0 CSV files converted before it\n");
    EXPECT_TRUE(names(t.out()).empty());
  }
}

// A write that fails (here: past the file size limit, which the captured
// output stays below) ends the run with status 1 and leaves no part of the
// dataset: no header, no data file.
TEST(TarvexRun, FailedWriteLeavesNoPartOfTheDataset) {
  struct row {
    const char* what;
    int seconds;      // lines of the CSV file: 4 data bytes each per channel
    long limit;       // file size limit in bytes; a header has some 700
    bool done;        // "Done!" is reached
    std::string err;  // standard error after the times; %p: the dataset path
  };
  const row rows[] = {
      {"data file", 1000, 1000, false,
       "Data writing error\ntarvex: %c: cannot write its dataset %p: File too large\n"},
      {"header", 10, 500, true, "tarvex: %c: cannot write the header %p.ddf: File too large\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    std::string csv;
    for (int s = 0; s < r.seconds; ++s) csv += csv_line(s, s);
    write_file(t.work() + name + ".csv", csv);
    run_options o;
    o.file_size_limit = r.limit;
    const result res = support::tarvex(t, {t.in(), t.work(), t.out()}, o);
    EXPECT_EQ(res.status, 1);
    std::string expected = converted(t, name, r.seconds, r.seconds);
    if (!r.done) expected.erase(expected.find("Done!\n"));
    EXPECT_EQ(res.out, expected);
    std::string err = r.err;
    err.replace(err.find("%c"), 2, t.work() + name + ".csv");
    err.replace(err.find("%p"), 2, t.out() + name);
    err += "Stopped at " + t.work() + name + ".csv: 0 CSV files converted before it\n";
    EXPECT_EQ(res.err, times(0, r.seconds - 1) + err);
    EXPECT_TRUE(names(t.out()).empty());
  }
}

// A dataset file in the way is replaced, never written through: a data file
// that is a link to /dev/full, an empty folder under the header's name. A
// header name that cannot be freed (a folder with something in it) stops the
// dataset before any old file is touched.
TEST(TarvexRun, FilesInTheWayOfADataset) {
  run_dir t;
  write_file(t.work() + name + ".csv", complete_csv());
  ASSERT_EQ(symlink("/dev/full", (t.out() + name + ".2").c_str()), 0);
  std::filesystem::create_directory(t.out() + name + ".ddf");
  const result r = support::tarvex(t);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(t.out() + name + ".ddf"), read_file(TARVEX_TEST_DIR "/golden/complete.ddf"));
  struct stat st;
  ASSERT_EQ(lstat((t.out() + name + ".2").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));

  std::filesystem::remove(t.out() + name + ".ddf");
  std::filesystem::create_directories(t.out() + name + ".ddf/x");
  write_file(t.out() + name + ".1", "old");
  const result f = support::tarvex(t);
  EXPECT_EQ(f.status, 1);
  const std::string csv = t.work() + name + ".csv";
  const std::string stopped = "Stopped at " + csv + ": 0 CSV files converted before it\n";
  EXPECT_EQ(f.err, times(0, 9) + "tarvex: " + csv + ": cannot put its dataset " + t.out() + name +
                       " in place: cannot remove " + t.out() + name +
                       ".ddf: Directory not empty\n" + stopped);
  EXPECT_EQ(read_file(t.out() + name + ".1"), "old");
  EXPECT_EQ(names(t.out()), (std::vector<std::string>{name + ".1", name + ".2", name + ".3",
                                                      name + ".4", name + ".ddf"}));
}

// A data file's place that cannot be freed (a folder with something in it)
// fails after the old header is gone and the first data files are renamed:
// the old dataset is put back as it was, and the message says so. An old
// data file that cannot be replaced (immutable) fails before anything
// changes. Once the way is clear, the next run puts the new dataset in place.
TEST(TarvexRun, DatasetThatCannotBePutInPlaceKeepsTheOld) {
  run_dir t;
  write_file(t.work() + name + ".csv", complete_csv());
  ASSERT_EQ(support::tarvex(t).status, 0);
  const std::string base = t.out() + name;
  std::filesystem::remove(base + ".3");
  std::filesystem::create_directories(base + ".3/x");
  const std::vector<std::string> old = support::dataset_files(t.out(), name);
  write_file(t.work() + name + ".csv", complete_csv() + csv_line(10, 7));
  const result f = support::tarvex(t);
  EXPECT_EQ(f.status, 1);
  const std::string csv = t.work() + name + ".csv";
  const std::string stopped = "Stopped at " + csv + ": 0 CSV files converted before it\n";
  EXPECT_EQ(f.err, times(0, 10) + "tarvex: " + csv + ": cannot put its dataset " + base +
                       " in place: cannot rename into place " + base +
                       ".3: Is a directory; the dataset at " + base + " is left as it was\n" +
                       stopped);
  EXPECT_EQ(support::dataset_files(t.out(), name), old);
  EXPECT_EQ(names(t.out()), (std::vector<std::string>{name + ".1", name + ".2", name + ".3",
                                                      name + ".4", name + ".ddf"}));

  std::filesystem::remove_all(base + ".3");
  ASSERT_EQ(support::tarvex(t).status, 0);
  const std::vector<std::string> made = support::dataset_files(t.out(), name);
  run_options o;
  o.capture_dir = t.path;
  if (support::run("chattr", {"+i", base + ".2"}, o).status != 0)
    GTEST_SKIP() << "the file system keeps no immutable flag here";
  const result i = support::tarvex(t);
  support::run("chattr", {"-i", base + ".2"}, o);
  EXPECT_EQ(i.status, 1);
  EXPECT_EQ(i.err, times(0, 10) + "tarvex: " + csv + ": cannot put its dataset " + base +
                       " in place: cannot keep a link to " + base +
                       ".2: Operation not permitted\n" + stopped);
  EXPECT_EQ(support::dataset_files(t.out(), name), made);
}

TEST(TarvexRun, EmptyFoldersWriteNothing) {
  run_dir t;
  const result r = support::tarvex(t);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(names(t.out()).empty());
}

// Both streams to one file keep the order of events: each message follows the
// progress it belongs to.
TEST(TarvexRun, StreamsKeepTheOrderOfEvents) {
  run_dir t;
  write_file(t.work() + name + ".csv", complete_csv() + csv_line(3, 99) + csv_line(9, 1));
  run_options o;
  o.merged = true;
  const result r = support::tarvex(t, {t.in(), t.work(), t.out()}, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0% ..........\nReading: " + t.work() + name +
                       ".csv\n30% ..........\nReading done!\nNumber of CSV samples: 12\n" +
                       times(0, 9) + "Sampling: 1s\n" +
                       "Error! The number of samples: 12 > than EndTime-StartTime: 10\ntarvex: " +
                       t.work() + name +
                       ".csv: more samples than seconds from its first to its last time: "
                       "repeated seconds (the later line kept) or lines without a readable "
                       "time\n" +
                       "Number of DDF samples: 10\nOutput: " + t.out() + name + "\nDone!\n");
}

TEST(TarvexRun, ConvertsOneDayOf86400Lines) {
  run_dir t;
  std::string csv;
  csv.reserve(86400 * 56);
  raw grid(86400);
  for (int s = 0; s < 86400; ++s) {
    const double x = 20000 + (s % 4000) * 0.25;
    csv += csv_line(s, x, support::test_date, "\r\n");
    grid[static_cast<std::size_t>(s)] = x;
  }
  write_file(t.work() + name + ".csv", csv);
  const result r = support::tarvex(t);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, converted(t, name, 86400, 86400));
  EXPECT_EQ(r.err, times(0, 86399));
  expect_channels(t, name, grid);
}

TEST(TarvexExtract, ArchiveNamesAtLengthAndCaseBoundaries) {
  struct row {
    std::string archive;  // name in the input folder
    std::string csv;      // CSV name made of it; empty: not extracted
  };
  const row rows[] = {
      {"QX317_2022012.zip", ""},                       // 17 bytes
      {"QX317_20220126.zip", ""},                      // 18 bytes
      {"QX317_202201261.zip", "QX317_202201261.csv"},  // 19 bytes
      {"QX317_20220126_B.ZIP", "QX317_20220126_B.csv"},
      {"QX317_20220126_Czip", "QX317_20220126_.csv"},  // no dot: four characters dropped
      {"QX317_20220126_D.Zip", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.archive);
    run_dir t;
    support::make_zip(t, r.archive, {{"f.csv", complete_csv()}});
    const result res = support::tarvex(t);
    EXPECT_EQ(res.status, 0);
    if (r.csv.empty()) {
      EXPECT_EQ(res.out, "");
      EXPECT_TRUE(names(t.work()).empty());
    } else {
      const std::string base = r.csv.substr(0, r.csv.size() - 4);
      EXPECT_EQ(tool_lines(res.out),
                "Unziped CSV file -> " + t.work() + r.csv + "\n" + converted(t, base, 10, 10));
      EXPECT_EQ(names(t.work()), std::vector<std::string>{r.csv});
      EXPECT_TRUE(exists(t.out() + base + ".ddf"));
    }
  }
}

TEST(TarvexExtract, NameWithBlanksQuotesAndShellCharacters) {
  run_dir t;
  const std::string base = "QX 317 'a' \"b\" $(x) `y` ;&|*";
  support::make_zip(t, base + ".zip", {{"f.csv", complete_csv()}});
  const result r = support::tarvex(t);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tool_lines(r.out),
            "Unziped CSV file -> " + t.work() + base + ".csv\n" + converted(t, base, 10, 10));
  EXPECT_EQ(read_file(t.work() + base + ".csv"), complete_csv());
  EXPECT_TRUE(exists(t.out() + base + ".ddf"));
}

// unzip reads the file name of its archive argument as a wildcard pattern:
// unescaped, "day[1]" would extract day1's data under day[1]'s name, and "x*"
// every matching archive. The folder part is no pattern.
TEST(TarvexExtract, WildcardCharactersInNamesExtractOnlyTheirOwnArchive) {
  run_dir t;
  const std::vector<std::string> bases = {
      "QX317_day[1]_0000", "QX317_day1_0000",   "QX317_x*_0000000",  "QX317_x?_0000000",
      "QX317_xy_0000000",  "QX317_b\\x[1]_000", "QX317_e*\\_000000", "QX317_back\\slash"};
  for (const std::string& base : bases)
    support::make_zip(t, base + ".zip", {{"f.csv", "# " + base + "\n" + complete_csv()}});
  const std::string in = t.path + "/in[1]*?/";
  std::filesystem::rename(t.in(), in);
  const result r = support::tarvex(t, {in, t.work(), t.out()});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const std::string& base : bases) {
    SCOPED_TRACE(base);
    EXPECT_EQ(read_file(t.work() + base + ".csv"), "# " + base + "\n" + complete_csv());
    EXPECT_TRUE(exists(t.out() + base + ".ddf"));
  }
}

TEST(TarvexExtract, MemberNotNamedFcsvEndsWithStatus1) {
  struct row {
    std::string member;  // the archive's only member
  };
  const row rows[] = {{"g.csv"}, {"sub/f.csv"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.member);
    run_dir t;
    support::make_zip(t, name + ".zip", {{r.member, complete_csv()}});
    const std::string earlier = "QX317_20220125_0000.csv";  // not converted after the stop
    write_file(t.work() + earlier, complete_csv());
    const result res = support::tarvex(t);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(tool_lines(res.out), "");
    // The member is missing: no system error to report.
    EXPECT_EQ(res.err, "Error renaming CSV files\ntarvex: " + t.in() + name +
                           ".zip: holds no member f.csv\nStopped at " + t.in() + name +
                           ".zip: 0 CSV files converted before it\n");
    // What the archive held instead goes with its private folder.
    EXPECT_EQ(names(t.work()), std::vector<std::string>{earlier});
    EXPECT_TRUE(names(t.out()).empty());
  }
}

// A failed extraction never gives a CSV file the archive's name, and ends the run.
TEST(TarvexExtract, FailedExtractionRenamesNothing) {
  struct row {
    const char* what;
    bool damaged;      // the archive is cut short
    bool stale;        // an f.csv of an earlier run lies in the working folder
    const char* fake;  // body of a fake unzip script, or nullptr
  };
  const row rows[] = {
      {"damaged archive", true, false, nullptr},
      {"damaged archive, stale f.csv", true, true, nullptr},
      {"unzip not found", false, true, ""},
      {"unzip killed by a signal", false, true, "kill -KILL $$\n"},
      {"unzip exits with status 2", false, true, "exit 2\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    support::make_zip(t, name + ".zip", {{"f.csv", complete_csv()}});
    if (r.damaged) {
      const std::string zip = read_file(t.in() + name + ".zip");
      write_file(t.in() + name + ".zip", zip.substr(0, zip.size() / 2));
    }
    if (r.stale) write_file(t.work() + "f.csv", csv_line(0, 1) + csv_line(1, 2));
    run_options o;
    if (r.fake != nullptr) {
      // An empty body: a PATH without any unzip.
      const std::string bin = *r.fake ? fake_program(t, "unzip", r.fake) : t.path + "/empty";
      std::filesystem::create_directories(bin);
      o.path_env = *r.fake ? bin + ":/usr/bin:/bin" : bin;
    }
    const result res = support::tarvex(t, {t.in(), t.work(), t.out()}, o);
    EXPECT_EQ(res.status, 1);
    const std::string line = "unzip error: unzip " + t.in() + name + ".zip -d " + t.work() +
                             "\ntarvex: " + t.in() + name +
                             ".zip: cannot extract its f.csv: unzip ";
    EXPECT_NE(res.err.find(line), std::string::npos) << res.err;
    EXPECT_EQ(tool_lines(res.out).find("Unziped"), std::string::npos);
    EXPECT_FALSE(exists(t.work() + name + ".csv"));
    EXPECT_EQ(names(t.work()),
              r.stale ? std::vector<std::string>{"f.csv"} : std::vector<std::string>{});
    EXPECT_TRUE(names(t.out()).empty());
  }
}

// unzip starts as a program of its own: no signal blocked (the run blocks
// them only while starting it), standard input /dev/null, a session of its
// own (no terminal to ask questions on).
TEST(TarvexExtract, UnzipStartsWithNothingOfTheRunsState) {
  run_dir t;
  support::make_zip(t, name + ".zip", {{"f.csv", complete_csv()}});
  // Not a shell script: a shell clears the signal mask it starts with.
  const std::string bin = t.path + "/bin";
  std::filesystem::create_directories(bin);
  write_file(bin + "/unzip",
             "#!/usr/bin/python3\n"
             "import os, sys\n"
             "blocked = [l for l in open('/proc/self/status') if l.startswith('SigBlk')]\n"
             "state = open(os.path.join(os.path.dirname(sys.argv[0]), 'state'), 'w')\n"
             "state.write(blocked[0] + os.readlink('/proc/self/fd/0') + '\\n')\n"
             "state.write('session\\n' if os.getsid(0) == os.getpid() else 'no session\\n')\n"
             "sys.exit(1)\n");
  chmod((bin + "/unzip").c_str(), 0755);
  run_options o;
  o.path_env = bin + ":/usr/bin:/bin";
  const result r = support::tarvex(t, {t.in(), t.work(), t.out()}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file(bin + "/state"), "SigBlk:\t0000000000000000\n/dev/null\nsession\n");
}

// A stale f.csv is not taken for the content of the next archive, nor touched.
TEST(TarvexExtract, StaleMemberIsReplacedByTheArchiveContent) {
  run_dir t;
  support::make_zip(t, name + ".zip", {{"f.csv", complete_csv()}});
  write_file(t.work() + "f.csv", csv_line(0, 1) + csv_line(1, 2));
  const result r = support::tarvex(t);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tool_lines(r.out),
            "Unziped CSV file -> " + t.work() + name + ".csv\n" + converted(t, name, 10, 10));
  EXPECT_EQ(names(t.work()), (std::vector<std::string>{name + ".csv", "f.csv"}));
  EXPECT_EQ(read_file(t.work() + name + ".csv"), complete_csv());
}

TEST(TarvexRun, CsvFromAnEarlierRunIsConvertedAgain) {
  run_dir t;
  write_file(t.work() + name + ".csv", complete_csv());
  write_file(t.out() + name + ".1", "old");
  const result r = support::tarvex(t);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, converted(t, name, 10, 10));
  std::vector<std::pair<int, double>> all;
  for (int s = 0; s < 10; ++s) all.push_back({s, 10 + s * 0.25});
  expect_channels(t, name, grid_of(10, all));
}

// Folder arguments that begin with '-' reach unzip as paths, never as options.
TEST(TarvexExtract, DashFolderReachesUnzipAsPath) {
  run_dir t;
  for (const char* sub : {"-in", "-work", "-out"})
    std::filesystem::create_directory(t.path + "/" + sub);
  support::make_zip(t, name + ".zip", {{"f.csv", complete_csv()}});
  std::filesystem::rename(t.in() + name + ".zip", t.path + "/-in/" + name + ".zip");
  run_options o;
  o.cwd = t.path;
  const result r = support::tarvex(t, {"-in", "-work", "-out"}, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, times(0, 9));
  const std::string out = tool_lines(r.out);
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "Unziped CSV file -> -work/" + name + ".csv\n");
  EXPECT_TRUE(exists(t.path + "/-out/" + name + ".ddf"));

  // The exact argument list, seen by a stand-in that records it and fails:
  // the error line shows the paths as given.
  const std::string bin =
      fake_program(t, "unzip", "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\nexit 1\n");
  o.path_env = bin + ":/usr/bin:/bin";
  // A plain archive's size is read from its directory, so the first run
  // extracts; one with bytes before it is listed first. Either failure ends
  // the extraction with the same words.
  const std::string archive = t.path + "/-in/" + name + ".zip";
  const std::string plain = read_file(archive);
  struct row {
    const char* what;
    std::string bytes;  // the archive
    std::string first;  // the start of unzip's first argument list
  };
  const row rows[] = {
      {"plain", plain, "./-in/" + name + ".zip\nf.csv\n-d\n./-work/.tarvex-"},
      {"bytes before it", "JUNK" + plain, "-l\n./-in/" + name + ".zip\nf.csv\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.what);
    write_file(archive, c.bytes);
    const result f = support::tarvex(t, {"-in", "-work", "-out"}, o);
    EXPECT_EQ(f.status, 1);
    const std::string args = read_file(bin + "/args");
    EXPECT_EQ(args.substr(0, c.first.size()), c.first);
    EXPECT_EQ(f.err, "unzip error: unzip -in/" + name + ".zip -d -work/\ntarvex: -in/" + name +
                         ".zip: cannot extract its f.csv: unzip exit status 1\nStopped at -in/" +
                         name + ".zip: 0 CSV files converted before it\n");
  }
}

}  // namespace
