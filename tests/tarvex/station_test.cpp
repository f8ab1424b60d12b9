// The station file end to end: the built tarvex with --config over temporary
// folders. The header texts are checked in the header file; the samples
// against the bytes of the float of value * factor computed here, with the
// factor taken as the single-precision number the file gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/dataset.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/recordings.h"

namespace {

using support::dataset_files;
using support::exists;
using support::names;
using support::ramp;
using support::ramp_lines;
using support::read_file;
using support::result;
using support::run_dir;
using support::tool_lines;
using support::write_file;

const std::string day26 = "QX317_20220126_0000";
const std::string day27 = "QX317_20220127_0000";

// The factors of X, Y and Z as a station file or the compiled table gives them.
struct factors {
  float x, y, z;
};
const factors compiled = {50.19f, 51.36f, 56.53f};

// The bytes of channel k (0..3) of the lines ramp_lines(0, count - 1) (X is
// ramp(s), Y, Z and T are X + 1, + 2, + 3) whose factors are before[k] up to
// second change and after[k] from it on.
std::string channel(int k, int count, const factors& before, int change, const factors& after) {
  std::string bytes;
  for (int s = 0; s < count; ++s) {
    const factors& f = s < change ? before : after;
    const float factor[4] = {f.x, f.y, f.z, 1.0f};
    bytes += support::f4((ramp(s) + k) * static_cast<double>(factor[k]));
  }
  return bytes;
}

// The header texts a dataset records.
struct texts {
  std::string site, latitude, longitude, height, comment;
  std::vector<std::pair<std::string, std::string>> channels;  // name, unit of X, Y, Z, T
};

const std::vector<std::pair<std::string, std::string>> compiled_channels = {
    {"X", "nT"}, {"Y", "nT"}, {"Z", "nT"}, {"T", ""}};

// The header file holds the texts, each entry as the header writes it.
void expect_header(const std::string& header, const texts& want) {
  const std::string info = " site{" + want.site + "}\n latitude{" + want.latitude +
                           "}\n longitude{" + want.longitude + "}\n height{" + want.height +
                           "}\n comment*{" + want.comment + "}\n";
  EXPECT_NE(header.find(info), std::string::npos) << "want\n" << info << "in\n" << header;
  std::size_t at = 0;
  for (const auto& [name, unit] : want.channels) {
    const std::string entries = " name{" + name + "}\n unit{" + unit + "}\n";
    at = header.find(entries, at);
    EXPECT_NE(at, std::string::npos) << "want\n" << entries << "in\n" << header;
    if (at == std::string::npos) return;
    ++at;
  }
}

// The path of a station file written into the test's folder.
std::string station_file(const run_dir& t, const std::string& text,
                         const std::string& name = "station.toml") {
  const std::string path = t.path + "/" + name;
  write_file(path, text);
  return path;
}

std::vector<std::string> folders(const run_dir& t, std::vector<std::string> options) {
  options.insert(options.end(), {t.in(), t.work(), t.out()});
  return options;
}

// Every file of a folder with its bytes and modification time.
std::map<std::string, std::pair<std::string, long long>> snapshot(const std::string& folder) {
  std::map<std::string, std::pair<std::string, long long>> files;
  for (const std::string& name : names(folder))
    files[name] = {read_file(folder + name), support::mtime_ns(folder + name)};
  return files;
}

TEST(TarvexStation, FilesGiveTheirHeaderTextsAndFactors) {
  struct row {
    const char* what;
    std::string toml;       // the station file
    std::string csv;        // the CSV file of 26.01.2022, seconds 0..9
    texts header;           // what the header records
    factors before;         // the factors up to second change
    int change;             // the first second of after; 10: none
    factors after;          // the factors from second change on
    bool same_as_compiled;  // the dataset is byte for byte that of a run without --config
  };
  const std::string seconds = ramp_lines(0, 9, "2022-01-26");
  std::string shuffled;  // the same seconds, first 0 and last 9, the others out of order
  for (const int second : {0, 6, 2, 8, 4, 5, 3, 7, 1, 9})
    shuffled += ramp_lines(second, second, "2022-01-26");
  const std::string period_2022 =
      "[[calibration]]\nfrom = 2022-01-01T00:00:00Z\n"
      "X = 50.19\nY = 51.36\nZ = 56.53\n";
  const factors recalibrated = {50.27f, 51.33f, 56.61f};
  const std::string record_2022 = "X*50.19 Y*51.36 Z*56.53 from 2022-01-01T00:00:00Z";
  const texts compiled_header = {"Korvel Observatory", "52.384", "21.116", "", "QX-317",
                                 compiled_channels};
  const auto with_comment = [&](const std::string& comment) {
    texts h = compiled_header;
    h.comment = comment;
    return h;
  };
  // clang-format off
  const row rows[] = {
      {"an empty file keeps every compiled value",
       "", seconds, compiled_header, compiled, 10, compiled, true},
      {"the compiled values written out, without periods",
       "[station]\nname = \"Korvel Observatory\"\nlatitude = 52.384\nlongitude = 21.116\n"
       "comment = \"QX-317\"\n[channels.T]\nname = \"T\"\nunit = \"\"\n",
       seconds, compiled_header, compiled, 10, compiled, true},
      {"station values and channel labels",
       "[station]\nname = \"Lindfield Magnetic Observatory\"\niaga_code = \"lmo\"\n"
       "latitude = -33.5\nlongitude = 151\nelevation = 102.5\ncomment = \"QX-317 #2\"\n"
       "[channels.T]\nname = \"Temp\"\nunit = \"degC\"\n[channels.X]\nname = \"H\"\n",
       seconds,
       {"Lindfield Magnetic Observatory", "-33.5", "151", "102.5", "QX-317 #2",
        {{"H", "nT"}, {"Y", "nT"}, {"Z", "nT"}, {"Temp", "degC"}}},
       compiled, 10, compiled, false},
      {"one period before the file: the compiled samples, the comment records it",
       period_2022, seconds, with_comment("QX-317; " + record_2022), compiled, 10, compiled, false},
      {"a recalibration at second 5: both factors, each on its side of the moment",
       period_2022 + "[[calibration]]\nfrom = 2022-01-26T00:00:05Z\n"
                     "X = 50.27\nY = 51.33\nZ = 56.61\n",
       seconds,
       with_comment("QX-317; " + record_2022 +
                    "; X*50.27 Y*51.33 Z*56.61 from 2022-01-26T00:00:05Z"),
       compiled, 5, recalibrated, false},
      {"lines out of time order on both sides of the moment",
       period_2022 + "[[calibration]]\nfrom = 2022-01-26T00:00:05Z\n"
                     "X = 50.27\nY = 51.33\nZ = 56.61\n",
       shuffled,
       with_comment("QX-317; " + record_2022 +
                    "; X*50.27 Y*51.33 Z*56.61 from 2022-01-26T00:00:05Z"),
       compiled, 5, recalibrated, false},
      // The first period starts at the first sample; a header row (a line whose time
      // does not read) comes first and places no sample before it.
      {"periods from a local date and from a fraction of a second in another zone",
       "[[calibration]]\nfrom = 2022-01-26\nX = 2\nY = 3\nZ = 4.5\n"
       "[[calibration]]\nfrom = 2022-01-26T01:00:04.5+01:00\nX = 50.27\nY = 51.33\nZ = 56.61\n",
       "Time,Status,X,Y,Z,T\n" + seconds,
       with_comment("QX-317; X*2 Y*3 Z*4.5 from 2022-01-26T00:00:00Z; "
                    "X*50.27 Y*51.33 Z*56.61 from 2022-01-26T00:00:04.5Z"),
       {2, 3, 4.5f}, 5, recalibrated, false},
      {"a period after the file does not touch it; an empty comment gives the records alone",
       "[station]\ncomment = \"\"\n"
       "[[calibration]]\nfrom = 2022-01-25T12:00:00Z\nX = 0.1\nY = 0.2\nZ = 0.3\n"
       "[[calibration]]\nfrom = 2022-01-26T00:00:10Z\nX = 9\nY = 9\nZ = 9\n",
       seconds, with_comment("X*0.1 Y*0.2 Z*0.3 from 2022-01-25T12:00:00Z"),
       {0.1f, 0.2f, 0.3f}, 10, {0.1f, 0.2f, 0.3f}, false},
  };
  // clang-format on
  run_dir plain;
  write_file(plain.work() + day26 + ".csv", seconds);
  ASSERT_EQ(support::tarvex(plain).status, 0);
  const std::vector<std::string> compiled_dataset = dataset_files(plain.out(), day26);
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    write_file(t.work() + day26 + ".csv", r.csv);
    const result got = support::tarvex(t, folders(t, {"--config", station_file(t, r.toml)}));
    ASSERT_EQ(got.status, 0) << got.err;
    const std::vector<std::string> files = dataset_files(t.out(), day26);
    expect_header(files[0], r.header);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE("channel " + std::to_string(k + 1));
      EXPECT_EQ(files[static_cast<std::size_t>(k) + 1],
                channel(k, 10, r.before, r.change, r.after));
    }
    if (r.same_as_compiled) {
      EXPECT_EQ(files, compiled_dataset);
    }
  }
}

// A station file with a fault stops the run before any folder is looked at:
// every fault on standard error, status 2, nothing extracted, written or removed.
TEST(TarvexStation, FaultyFileTouchesNothing) {
  struct row {
    const char* toml;                 // the station file; nullptr: none there
    std::vector<std::string> faults;  // the lines of standard error, each after "FILE:"; for
                                      // a file that is no TOML only the position (the rest
                                      // is the parser's)
  };
  const row rows[] = {
      {"[station]\nlatitdue = 52.384\n", {"2:1: unknown key \"latitdue\" in [station]"}},
      {"[station]\nlatitude = 100\n[channels.T]\nunits = \"degC\"\n"
       "[[calibration]]\nfrom = 2022-01-26\nX = 1\nY = 1\nZ = 1\n"
       "[[calibration]]\nfrom = 2022-01-01\nX = 1\nY = 1\nZ = 1\n",
       {"2:12: station.latitude must lie within -90..90 degrees, not 100",
        "4:1: unknown key \"units\" in [channels.T]",
        "11:8: calibration period from 2022-01-01T00:00:00Z starts before the one above it "
        "(from 2022-01-26T00:00:00Z); periods go in time order"}},
      {"[station\nname = \"Korvel\"\n", {"1:"}},
      {nullptr, {" cannot be read: No such file or directory"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.faults[0]);
    run_dir t;
    support::make_zip(t, day27 + ".zip", {{"f.csv", ramp_lines(0, 9, "2022-01-27")}});
    write_file(t.work() + day26 + ".csv", ramp_lines(0, 9, "2022-01-26"));
    ASSERT_EQ(support::tarvex(t, folders(t, {})).status, 0);
    std::filesystem::remove(t.out() + day26 + ".ddf");                // to be made again
    std::filesystem::create_directory(t.out() + ".tarvex-leftover");  // to be removed
    const auto in = snapshot(t.in()), work = snapshot(t.work()), out = snapshot(t.out());
    const std::string file = t.path + "/station.toml";
    if (r.toml != nullptr) write_file(file, r.toml);
    for (const std::vector<std::string>& args :
         {folders(t, {"--config", file}), folders(t, {"-u", "-k", "--config=" + file})}) {
      const result got = support::tarvex(t, args);
      EXPECT_EQ(got.status, 2);
      EXPECT_EQ(got.out, "");
      std::string want;
      for (const std::string& line : r.faults) want += file + ":" + line + "\n";
      if (r.faults[0].back() == ':') {  // the parser's description follows, on one line
        EXPECT_EQ(got.err.rfind(want.substr(0, want.size() - 1), 0), 0u) << got.err;
        EXPECT_EQ(got.err.find('\n'), got.err.size() - 1) << got.err;
      } else {
        EXPECT_EQ(got.err, want);
      }
      EXPECT_EQ(snapshot(t.in()), in);
      EXPECT_EQ(snapshot(t.work()), work);
      EXPECT_EQ(snapshot(t.out()), out);
    }
    // The file comes first: folders that are not there are not even looked at.
    const result got = support::tarvex(t, {"--config", file, t.path + "/no", t.work(), t.out()});
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.err.rfind(file + ":", 0), 0u) << got.err;
  }
}

// A sample before the first calibration period has no factors: its file fails
// like any other (status 1, named), and with -k the others are converted.
TEST(TarvexStation, SampleBeforeTheFirstPeriodFailsItsFile) {
  run_dir t;
  // The grid of 26.01.2022 starts one second before the first period.
  const std::string toml =
      "[[calibration]]\nfrom = 2022-01-26T00:00:01Z\nX = 50.19\nY = 51.36\nZ = 56.53\n";
  write_file(t.work() + day26 + ".csv", ramp_lines(0, 9, "2022-01-26"));
  write_file(t.work() + day27 + ".csv", ramp_lines(0, 9, "2022-01-27"));
  const std::string file = station_file(t, toml);
  const std::string message = "tarvex: " + t.work() + day26 +
                              ".csv: a sample before the first calibration period (from "
                              "2022-01-26T00:00:01Z): 2022-01-26T00:00:00Z\n";
  result got = support::tarvex(t, folders(t, {"--config", file}));
  EXPECT_EQ(got.status, 1);
  EXPECT_NE(got.err.find(message), std::string::npos) << got.err;
  EXPECT_FALSE(exists(t.out() + day26 + ".ddf"));

  got = support::tarvex(t, folders(t, {"-k", "--config", file}));
  EXPECT_EQ(got.status, 1);
  EXPECT_NE(got.err.find(message), std::string::npos) << got.err;
  EXPECT_EQ(got.err.substr(got.err.rfind("Failed: ")), "Failed: " + t.work() + day26 + ".csv\n");
  EXPECT_EQ(names(t.out()), (std::vector<std::string>{day27 + ".1", day27 + ".2", day27 + ".3",
                                                      day27 + ".4", day27 + ".ddf"}));
  EXPECT_EQ(read_file(t.out() + day27 + ".1"), channel(0, 10, compiled, 10, compiled));

  // Lines whose time does not read are no samples: they do not count as earlier.
  write_file(t.work() + day26 + ".csv", "Time,Status,X,Y,Z,T\n" + ramp_lines(1, 9, "2022-01-26"));
  got = support::tarvex(t, folders(t, {"--config", file}));
  EXPECT_EQ(got.status, 0) << got.err;
}

// The CSV text of day d of March 2022: one line a second for 60 seconds.
std::string march_day(int d) {
  return ramp_lines(0, 59, support::date_text(2022, 3, d));
}

std::string march_base(int d) {
  return support::base_name(support::date_text(2022, 3, d));
}

// The modification times of the files of a dataset.
std::vector<long long> dataset_mtimes(const std::string& out, const std::string& base) {
  std::vector<long long> times;
  for (const char* ext : {".ddf", ".1", ".2", ".3", ".4"})
    times.push_back(support::mtime_ns(out + base + ext));
  return times;
}

// --update takes a changed station file as a change: exactly the days whose
// factors or station values differ from what their datasets record.
TEST(TarvexStation, UpdateRedoesTheDaysAChangedFileTouches) {
  const int days = 5;
  run_dir t;
  for (int d = 1; d <= days; ++d)
    support::make_zip(t, march_base(d) + ".zip", {{"f.csv", march_day(d)}});
  const std::string first_period =
      "[[calibration]]\nfrom = 2022-03-01\nX = 50.19\nY = 51.36\nZ = 56.53\n";
  const std::string file = station_file(t, first_period);
  ASSERT_EQ(support::tarvex(t, folders(t, {"-u", "--config", file})).status, 0);

  // The days converted by a run, in the order of its output.
  const auto converted_days = [&](const result& r) {
    std::vector<int> list;
    for (int d = 1; d <= days; ++d) {
      if (r.out.find("Output: " + t.out() + march_base(d) + "\n") != std::string::npos)
        list.push_back(d);
    }
    return list;
  };
  struct step {
    const char* what;
    std::string toml;  // the station file of the run; "" runs without --config
    std::vector<int> redone;
    const char* up_to_date;  // the last line of standard output
  };
  const std::string recalibration =
      "[[calibration]]\nfrom = 2022-03-03T00:00:30Z\nX = 50.27\nY = 51.33\nZ = 56.61\n";
  const step steps[] = {
      {"the same file again",
       first_period,
       {},
       "Up to date: 5 archives not extracted again, 5 CSV files not converted again\n"},
      {"a period appended from inside day 3",
       first_period + recalibration,
       {3, 4, 5},
       "Up to date: 5 archives not extracted again, 2 CSV files not converted again\n"},
      {"the same file again",
       first_period + recalibration,
       {},
       "Up to date: 5 archives not extracted again, 5 CSV files not converted again\n"},
      {"another site",
       "[station]\nname = \"Korvel\"\n" + first_period + recalibration,
       {1, 2, 3, 4, 5},
       "Up to date: 5 archives not extracted again, 0 CSV files not converted again\n"},
      // Datasets made with a station file are not what a run without one writes.
      {"no station file",
       "",
       {1, 2, 3, 4, 5},
       "Up to date: 5 archives not extracted again, 0 CSV files not converted again\n"},
      {"no station file again",
       "",
       {},
       "Up to date: 5 archives not extracted again, 5 CSV files not converted again\n"},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.what);
    std::vector<std::vector<long long>> before;
    for (int d = 1; d <= days; ++d) before.push_back(dataset_mtimes(t.out(), march_base(d)));
    std::vector<std::string> options = {"-u"};
    if (!s.toml.empty()) options.insert(options.end(), {"--config", station_file(t, s.toml)});
    const result got = support::tarvex(t, folders(t, options));
    ASSERT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(tool_lines(got.out).find("Unziped"), std::string::npos) << "nothing extracted";
    EXPECT_EQ(converted_days(got), s.redone);
    EXPECT_EQ(got.out.substr(got.out.rfind("Up to date: ")), s.up_to_date);
    for (int d = 1; d <= days; ++d) {
      SCOPED_TRACE("day " + std::to_string(d));
      const bool redone = std::find(s.redone.begin(), s.redone.end(), d) != s.redone.end();
      const auto after = dataset_mtimes(t.out(), march_base(d));
      if (redone) {
        EXPECT_NE(after[0], before[static_cast<std::size_t>(d) - 1][0]);
      } else {
        EXPECT_EQ(after, before[static_cast<std::size_t>(d) - 1]) << "untouched";
      }
    }
    if (std::string(s.what) != "a period appended from inside day 3") continue;
    // Day 3 has both factors, each on its side of 00:00:30; day 4 only the new ones.
    const factors recalibrated = {50.27f, 51.33f, 56.61f};
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE("channel " + std::to_string(k + 1));
      const std::string ext = "." + std::to_string(k + 1);
      EXPECT_EQ(read_file(t.out() + march_base(3) + ext),
                channel(k, 60, compiled, 30, recalibrated));
      EXPECT_EQ(read_file(t.out() + march_base(4) + ext),
                channel(k, 60, recalibrated, 0, recalibrated));
    }
  }
  // Back without a station file, every dataset is the one a plain run writes.
  const std::string in2 = t.path + "/in2/", out2 = t.path + "/out2/";
  std::filesystem::create_directory(in2);
  std::filesystem::create_directory(out2);
  ASSERT_EQ(support::tarvex(t, {in2, t.work(), out2}).status, 0);
  for (int d = 1; d <= days; ++d)
    EXPECT_EQ(dataset_files(t.out(), march_base(d)), dataset_files(out2, march_base(d)));
}

}  // namespace
