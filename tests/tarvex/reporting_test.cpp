// What a run tells its operator: samples a file's grid drops, entries the
// name rule passes over, messages that name the CSV file and its archive,
// the station file check, and --update over a working folder emptied of
// CSV files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dataset.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/recordings.h"

namespace {

using support::csv_line;
using support::dataset_files;
using support::names;
using support::read_file;
using support::result;
using support::run_dir;
using support::write_file;

const std::string day = support::base_name(support::test_date);  // QX317_20220126_0000

// The lines of text, without their line ends.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The names a "PREFIX: A, B" line of text lists, sorted; empty without such a line.
std::vector<std::string> listed(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::string rest = line.substr(prefix.size());
    for (std::size_t comma; (comma = rest.find(", ")) != std::string::npos;) {
      found.push_back(rest.substr(0, comma));
      rest.erase(0, comma + 2);
    }
    found.push_back(rest);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A clock set back after two minutes: 00:00:00..00:01:59, then 00:00:00..00:00:04
// again with other values. The grid runs from the first to the last line, five
// seconds; the later lines of those seconds stay, 115 samples fall outside.
TEST(TarvexReporting, ClockResetDayIsIncompleteAndSaysWhatWasDropped) {
  std::string reset;
  for (int s = 0; s < 5; ++s) reset += csv_line(s, 1000 + s);
  const std::string csv = support::ramp_lines(0, 119) + reset;
  // The oracle: the dataset of the five kept lines alone.
  run_dir clean;
  write_file(clean.work() + day + ".csv", reset);
  ASSERT_EQ(support::tarvex(clean).status, 0);
  const std::vector<std::string> kept = dataset_files(clean.out(), day);

  struct row {
    const char* what;
    std::vector<std::string> options;
    bool times;  // the start and end times are reported (not with -q)
  };
  const row rows[] = {{"plain", {}, true}, {"quiet", {"-q"}, false}, {"keep going", {"-k"}, true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    support::make_zip(t, day + ".zip", {{"f.csv", csv}});
    std::vector<std::string> args = r.options;
    args.insert(args.end(), {t.in(), t.work(), t.out()});
    const result res = support::tarvex(t, args);
    EXPECT_EQ(res.status, 1);
    const std::string path = t.work() + day + ".csv";
    EXPECT_EQ(res.err,
              (r.times ? support::times(0, 4) : std::string()) +
                  "Error! The number of samples: 125 > than EndTime-StartTime: 5\n"
                  "tarvex: " +
                  path + " (from " + t.in() + day +
                  ".zip): 115 samples dropped, their times outside the dataset's span "
                  "2022-01-26T00:00:00Z to 2022-01-26T00:00:04Z: earliest 2022-01-26T00:00:05Z, "
                  "latest 2022-01-26T00:01:59Z\n"
                  "Incomplete: " +
                  path + "\n");
    EXPECT_EQ(dataset_files(t.out(), day), kept);
  }
}

// Entries that look like archives or CSV files but break the name rule are
// named once a run, on standard error; the run is not the worse for them.
TEST(TarvexReporting, NamesPassedOverByTheNameRuleAreNamed) {
  run_dir t;
  support::make_zip(t, day + ".zip", {{"f.csv", support::ramp_lines(0, 9)}});
  const std::vector<std::string> odd_archives = {
      "day.zip",                  // 7 bytes
      "short.ZIP",                // 9 bytes
      "QX317_20220127_0000.Zip",  // mixed case
      "QX317_20220128_0000zIp",   // mixed case, no dot, long enough
  };
  for (const std::string& name : odd_archives)
    std::filesystem::copy_file(t.in() + day + ".zip", t.in() + name);
  write_file(t.in() + "notes.txt", "no archive\n");
  write_file(t.in() + "gzip", "no archive either: no dot, too short\n");
  const std::vector<std::string> odd_csv = {"f.csv", "QX317_20220129_0000.Csv"};
  for (const std::string& name : odd_csv) write_file(t.work() + name, support::ramp_lines(0, 9));

  std::vector<std::string> want_archives, want_csv;
  for (const std::string& name : odd_archives) want_archives.push_back(t.in() + name);
  for (const std::string& name : odd_csv) want_csv.push_back(t.work() + name);
  std::sort(want_archives.begin(), want_archives.end());
  std::sort(want_csv.begin(), want_csv.end());
  for (const char* option : {"-k", "-u"}) {
    SCOPED_TRACE(option);
    const result r = support::tarvex(t, {option, t.in(), t.work(), t.out()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(listed(r.err, "tarvex: not taken as archives (name rule): "), want_archives);
    EXPECT_EQ(listed(r.err, "tarvex: not taken as CSV files (name rule): "), want_csv);
    int lines = 0;
    for (const std::string& line : lines_of(r.err))
      lines += line.rfind("tarvex: not taken", 0) == 0;
    EXPECT_EQ(lines, 2);
  }
  // Only the archive that qualifies was taken.
  EXPECT_EQ(names(t.out()), (std::vector<std::string>{day + ".1", day + ".2", day + ".3",
                                                      day + ".4", day + ".ddf"}));
}

// A failing CSV file is named with the archive it came from (.zip or .ZIP);
// the design's fixed text stays on its own line before the message; a CSV
// file put into the working folder by hand has no archive to name.
TEST(TarvexReporting, MessagesNameTheCsvFileAndItsArchive) {
  struct row {
    const char* what;
    std::string archive;  // in in/, holding the CSV as f.csv; "" puts the CSV into work/
    std::string csv;
    std::string err;  // standard error after the times; %c the CSV path, %a " (from ARCHIVE)"
  };
  const std::string backwards =
      "End time <= start time!\ntarvex: %c%a: its last time 2022-01-26T00:00:03Z is not after "
      "its first 2022-01-26T00:00:05Z\n";
  const row rows[] = {
      {".zip archive", day + ".zip", csv_line(5, 1) + csv_line(3, 2), backwards},
      {".ZIP archive", day + ".ZIP", csv_line(5, 1) + csv_line(3, 2), backwards},
      {"by hand", "", csv_line(5, 1) + csv_line(3, 2), backwards},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    const std::string path = t.work() + day + ".csv";
    if (r.archive.empty()) {
      write_file(path, r.csv);
    } else {
      support::make_zip(t, r.archive, {{"f.csv", r.csv}});
    }
    const result res = support::tarvex(t);
    EXPECT_EQ(res.status, 1);
    std::string err = r.err;
    err.replace(err.find("%c"), 2, path);
    err.replace(err.find("%a"), 2, r.archive.empty() ? "" : " (from " + t.in() + r.archive + ")");
    EXPECT_EQ(res.err, support::times(5, 3) + err + "Stopped at " + path +
                           ": 0 CSV files converted before it\n");
  }
}

// Once its dataset is made, a CSV file may be removed from the working folder:
// --update extracts its archive again only when the archive is newer than the
// dataset, or the dataset's texts are not those of the station settings.
TEST(TarvexReporting, UpdateWithTheWorkingFolderEmptied) {
  run_dir t;
  const std::string other = support::base_name("2022-01-27");
  support::make_zip(t, day + ".zip", {{"f.csv", support::ramp_lines(0, 9)}});
  support::make_zip(t, other + ".zip", {{"f.csv", support::ramp_lines(0, 9, "2022-01-27", 20)}});
  ASSERT_EQ(support::tarvex(t).status, 0);
  const std::vector<std::string> made = dataset_files(t.out(), day);
  for (const std::string& name : names(t.work())) std::filesystem::remove(t.work() + name);

  result r = support::tarvex(t, {"-u", t.in(), t.work(), t.out()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Up to date: 2 archives not extracted again, 0 CSV files not converted again\n");
  EXPECT_TRUE(names(t.work()).empty());
  EXPECT_EQ(dataset_files(t.out(), day), made);

  // An archive replaced after its dataset was made is taken again.
  struct stat header;
  ASSERT_EQ(stat((t.out() + other + ".ddf").c_str(), &header), 0);
  const timespec later[2] = {{header.st_mtim.tv_sec + 10, 0}, {header.st_mtim.tv_sec + 10, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (t.in() + other + ".zip").c_str(), later, 0), 0);
  r = support::tarvex(t, {"-u", t.in(), t.work(), t.out()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(names(t.work()), std::vector<std::string>{other + ".csv"});
  EXPECT_NE(r.out.find("Up to date: 1 archive not extracted again"), std::string::npos) << r.out;

  // Other station texts: the datasets must be made again, so both archives are.
  const std::string toml = t.path + "/station.toml";
  write_file(toml, "[station]\nname = \"Elsewhere\"\n");
  r = support::tarvex(t, {"-u", "--config", toml, t.in(), t.work(), t.out()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(names(t.work()), (std::vector<std::string>{day + ".csv", other + ".csv"}));
  EXPECT_NE(read_file(t.out() + day + ".ddf").find("Elsewhere"), std::string::npos);
}

// --config FILE --check reads the station file and says what it holds, or
// names every fault; it needs no folder and touches none.
TEST(TarvexReporting, CheckOfAStationFile) {
  struct row {
    const char* what;
    std::string toml;
    int status;
    std::string out;                  // standard output; %f the file
    std::vector<std::string> faults;  // what standard error holds, each "%f:LINE:COL"
  };
  const row rows[] = {
      {"no key: the compiled values",
       "",
       0,
       "tarvex: %f: sound: site \"Korvel Observatory\", 52.384 N 21.116 E; channels X [nT], "
       "Y [nT], Z [nT], T; no calibration periods (the compiled factors); 0 baseline points\n",
       {}},
      {"everything",
       "[station]\nname = \"Hill\"\niaga_code = \"hil\"\nlatitude = 50.5\nlongitude = 20\n"
       "elevation = 300\n[channels.T]\nunit = \"degC\"\n"
       "[[calibration]]\nfrom = 2022-01-01\nX = 1\nY = 2\nZ = 3\n"
       "[[calibration]]\nfrom = 2024-06-01T09:30:00Z\nX = 1\nY = 2\nZ = 3\n"
       "[[baseline]]\nat = 2023-03-01T10:30:00Z\nX = 1\nY = 2\nZ = 3\n",
       0,
       "tarvex: %f: sound: site \"Hill\" (HIL), 50.5 N 20 E, height 300 m; channels X [nT], "
       "Y [nT], Z [nT], T [degC]; 2 calibration periods, from 2022-01-01T00:00:00Z to "
       "2024-06-01T09:30:00Z; 1 baseline point, at 2023-03-01T10:30:00Z\n",
       {}},
      {"two faults", "[station]\nlatitdue = 50\nlatitude = 99\n", 2, "", {"%f:2:1", "%f:3:"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    support::temp_dir t;
    const std::string file = t / "station.toml";
    write_file(file, r.toml);
    support::run_options o;
    o.cwd = t.path;
    const result res = support::tarvex(t, {"--config", file, "--check"}, o);
    EXPECT_EQ(res.status, r.status);
    std::string out = r.out;
    if (!out.empty()) out.replace(out.find("%f"), 2, file);
    EXPECT_EQ(res.out, out);
    if (r.faults.empty()) {
      EXPECT_EQ(res.err, "");
    }
    for (std::string fault : r.faults) {
      fault.replace(fault.find("%f"), 2, file);
      EXPECT_NE(res.err.find(fault), std::string::npos) << res.err;
    }
    EXPECT_EQ(names(t.path), std::vector<std::string>{"station.toml"});
  }
  // Folders are no part of a check: given, they are a usage error, and untouched.
  support::temp_dir t;
  write_file(t / "station.toml", "");
  const result res =
      support::tarvex(t, {"--config", t / "station.toml", "--check", t / "i", t / "w", t / "o"});
  EXPECT_EQ(res.status, 2);
  EXPECT_NE(res.err.find("tarvex: --check takes no folders, 3 given\n"), std::string::npos);
  EXPECT_EQ(names(t.path), std::vector<std::string>{"station.toml"});
}

}  // namespace
