// Robustness tests, end to end: faults injected into the folders of a run
// (files that cannot be read or written, folder arguments that name files,
// archives whose members try to leave the working folder) and hostile CSV
// content (binary and NUL bytes, lines of 60 KiB, broken time stamps, values at
// the limits of double and single precision). Every run must end with its
// defined status and messages, write exactly the expected bytes and leave
// every dataset finished before a failure as a clean run writes it.
#include <gtest/gtest.h>
#include <unistd.h>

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

using support::csv_line;
using support::exists;
using support::f4;
using support::factor;
using support::marker;
using support::names;
using support::read_file;
using support::result;
using support::run_dir;
using support::stamp;
using support::times;
using support::tool_lines;
using support::write_file;

// Ten lines, seconds 0 to 9, values from x0 on in steps of 0.25.
std::string ten_lines(double x0) {
  return support::ramp_lines(0, 9, support::test_date, x0);
}

// Standard output of a successful conversion of work/<file>.
std::string converted_file(const run_dir& t, const std::string& file, long samples, long n) {
  return support::converted(t, file.substr(0, file.size() - 4), samples, n);
}

std::string base_of(const std::string& file) {
  return file.substr(0, file.size() - 4);
}

// The dataset files of a clean run that converts work/<file> holding csv alone.
std::vector<std::string> clean_run(const std::string& file, const std::string& csv) {
  run_dir t;
  write_file(t.work() + file, csv);
  const result r = support::tarvex(t);
  if (r.status != 0) ADD_FAILURE() << "clean run of " << file << " failed: " << r.err;
  return support::dataset_files(t.out(), base_of(file));
}

struct two_files {
  std::string first, second;  // names in the folder, in listing order
};

// Makes two entries of an empty folder, named QX317_20220125_NNNN<ending> by
// good and QX317_20220126_NNNN<ending> by other (each gets the full path), so
// that the system lists the good one first: the program takes both, in the
// system's listing order. That order depends on the file system (name hashes,
// creation order), so names and creation order are varied until the listing
// puts them right.
template <class Good, class Other>
two_files arrange(const std::string& folder, const char* ending, Good good, Other other) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    char a[64], b[64];
    std::snprintf(a, sizeof a, "QX317_20220125_%04d%s", attempt, ending);
    std::snprintf(b, sizeof b, "QX317_20220126_%04d%s", attempt, ending);
    if (attempt % 2 == 0) {
      good(folder + a);
      other(folder + b);
    } else {
      other(folder + b);
      good(folder + a);
    }
    if (support::listing_order(folder) == std::vector<std::string>{a, b}) return {a, b};
    std::filesystem::remove_all(folder + a);
    std::filesystem::remove_all(folder + b);
  }
  throw std::runtime_error("no pair of names lists in the wanted order");
}

// Replaces the first "%p" of text by p.
std::string fill(std::string text, const std::string& p) {
  const std::size_t at = text.find("%p");
  if (at != std::string::npos) text.replace(at, 2, p);
  return text;
}

// A failure in the second file of a run ends it with status 1, after the
// first file's dataset has been finished exactly as a clean run finishes it,
// and leaves no part of the second dataset.
TEST(TarvexFault, FailureInSecondFileLeavesFirstDatasetComplete) {
  enum entry { link, folder, long_file };  // what the second CSV entry is
  enum reach { reading, no_done };         // how far the second file's output goes
  struct row {
    const char* what;
    entry second;     // dangling link, folder or a CSV file too long for the size limit
    reach shown;      // standard output of the second file
    const char* err;  // standard error of the second file after its times; %p: its
                      // path, %d: its dataset's
  };
  const row rows[] = {
      {"CSV is a dangling link", link, reading,
       "\n  Error opening QX-317 csv file \ntarvex: %p: cannot open it: No such file or "
       "directory\n"},
      {"CSV is a folder", folder, reading,
       "\n  Error opening QX-317 csv file \ntarvex: %p: cannot read it as a CSV file: not a "
       "regular file\n"},
      // Its data files would pass the file size limit that the first one's stay below.
      {"data file too large", long_file, no_done,
       "Data writing error\ntarvex: %p: cannot write its dataset %d: File too large\n"},
  };
  const std::string first_csv = ten_lines(10);
  std::string second_csv;
  for (int i = 0; i < 1000; ++i) second_csv += csv_line(i, 30);
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    const two_files f = arrange(
        t.work(), ".csv", [&](const std::string& path) { write_file(path, first_csv); },
        [&](const std::string& path) {
          if (r.second == link) {
            if (symlink((t.path + "/nowhere").c_str(), path.c_str()) != 0)
              throw std::runtime_error("symlink failed");
          } else if (r.second == folder) {
            std::filesystem::create_directory(path);
          } else {
            write_file(path, second_csv);
          }
        });
    const std::string second_base = t.out() + base_of(f.second);
    support::run_options o;
    o.file_size_limit = 1000;  // above a header and the captured output
    const result res = support::tarvex(t, {t.in(), t.work(), t.out()}, o);
    EXPECT_EQ(res.status, 1);

    const std::string out = converted_file(t, f.first, 10, 10);
    std::string second_out = converted_file(t, f.second, 1000, 1000);
    if (r.shown == reading) second_out.erase(second_out.find("30% "));
    if (r.shown == no_done) second_out.erase(second_out.find("Done!\n"));
    EXPECT_EQ(res.out, out + second_out);
    const std::string path = t.work() + f.second;
    std::string err = fill(r.err, path);
    if (r.second == long_file) err.replace(err.find("%d"), 2, second_base);
    err += "Stopped at " + path + ": 1 CSV file converted before it\n";
    EXPECT_EQ(res.err, times(0, 9) + (r.shown == reading ? "" : times(0, 999)) + err);

    EXPECT_EQ(support::dataset_files(t.out(), base_of(f.first)), clean_run(f.first, first_csv));
    EXPECT_EQ(support::dataset_files(t.out(), base_of(f.second)),
              std::vector<std::string>(5, "<missing>"));
  }
}

// A folder argument that is missing or names a regular file stops the run
// before anything is touched, with the folder and the reason: a mistyped
// working folder is not created, old CSV files are not converted again.
TEST(TarvexFault, FolderArgumentsThatAreNoFolders) {
  enum arg { in, work, out };
  enum kind { missing, regular_file };
  struct row {
    arg which;        // the argument that is wrong
    kind what;        // what it names
    const char* err;  // standard error; %p: the argument with its '/'
  };
  const row rows[] = {
      {in, missing, "tarvex: %p: cannot use it as the input folder: No such file or directory\n"},
      {work, missing,
       "tarvex: %p: cannot use it as the working folder: No such file or directory\n"},
      {out, missing, "tarvex: %p: cannot use it as the output folder: No such file or directory\n"},
      {in, regular_file, "tarvex: %p: cannot use it as the input folder: Not a directory\n"},
      {work, regular_file, "tarvex: %p: cannot use it as the working folder: Not a directory\n"},
      {out, regular_file, "tarvex: %p: cannot use it as the output folder: Not a directory\n"},
  };
  const std::string name = "QX317_20220126_0000";
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.which) + " " + std::to_string(r.what));
    run_dir t;
    support::make_zip(t, name + ".zip", {{"f.csv", ten_lines(1)}});
    write_file(t.work() + "QX317_20220125_0000.csv", ten_lines(2));
    const std::string wrong = t.path + "/wrong";
    if (r.what == regular_file) write_file(wrong, "not a folder\n");
    std::vector<std::string> args = {t.in(), t.work(), t.out()};
    args[r.which] = wrong;
    const result res = support::tarvex(t, args);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.out, "");
    EXPECT_EQ(res.err, fill(r.err, wrong + "/"));
    EXPECT_EQ(names(t.work()), std::vector<std::string>{"QX317_20220125_0000.csv"});
    EXPECT_TRUE(names(t.out()).empty());
    EXPECT_EQ(exists(wrong), r.what == regular_file);
  }
}

// A folder without the permission a run needs (listing INPUT, writing WORK
// and OUTPUT) stops the run before anything is touched. Run as an ordinary
// user, since root passes every permission check.
TEST(TarvexFault, FoldersWithoutPermission) {
  enum arg { in, work, out };
  struct row {
    arg which;    // the folder whose permission is taken away
    mode_t mode;  // its mode
    const char* role;
  };
  const row rows[] = {
      {in, 0333, "input folder"},  // no listing
      {work, 0555, "working folder"},
      {out, 0555, "output folder"},
  };
  const uid_t nobody = 65534;
  for (const row& r : rows) {
    SCOPED_TRACE(r.role);
    run_dir t;
    const std::string name = "QX317_20220126_0000";
    support::make_zip(t, name + ".zip", {{"f.csv", ten_lines(1)}});
    support::run_options o;
    if (geteuid() == 0) {
      o.run_as = nobody;
      for (const std::string& p : {t.path, t.in(), t.work(), t.out()}) chmod(p.c_str(), 0777);
      chmod((t.in() + name + ".zip").c_str(), 0644);
    }
    const std::vector<std::string> args = {t.in(), t.work(), t.out()};
    chmod(args[r.which].c_str(), r.mode);
    const result res = support::tarvex(t, args, o);
    chmod(args[r.which].c_str(), 0755);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.out, "");
    EXPECT_EQ(res.err, "tarvex: " + args[r.which] + ": cannot use it as the " + r.role +
                           ": Permission denied\n");
    EXPECT_TRUE(names(t.work()).empty());
    EXPECT_TRUE(names(t.out()).empty());
  }
}

// A run that stops at a failed extraction has renamed the archives before it
// and converts nothing.
TEST(TarvexFault, ExtractionFailureAfterAGoodArchive) {
  struct row {
    const char* what;
    bool damaged;  // the second archive is cut short, else it holds g.csv only
    const char* err;
  };
  const row rows[] = {
      {"damaged archive", true, "unzip error: unzip %p -d "},
      {"archive without f.csv", false,
       "Error renaming CSV files\ntarvex: %p: holds no member f.csv\nStopped at %p: 0 CSV files "
       "converted before it\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    const std::string good_csv = ten_lines(1);
    const std::string in = t.in();
    // make_zip takes a name in the input folder.
    auto name_in = [&](const std::string& path) { return path.substr(in.size()); };
    const two_files f = arrange(
        in, ".zip",
        [&](const std::string& path) {
          support::make_zip(t, name_in(path), {{"f.csv", good_csv}});
        },
        [&](const std::string& path) {
          support::make_zip(t, name_in(path), {{r.damaged ? "f.csv" : "g.csv", ten_lines(2)}});
          if (r.damaged) {
            const std::string zip = read_file(path);
            write_file(path, zip.substr(0, zip.size() / 2));
          }
        });
    const std::string good = f.first, bad = f.second;
    const std::string good_base = good.substr(0, good.size() - 4);
    const result res = support::tarvex(t);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(tool_lines(res.out), "Unziped CSV file -> " + t.work() + good_base + ".csv\n");
    const std::string err = fill(fill(r.err, t.in() + bad), t.in() + bad);
    EXPECT_NE(res.err.find(err), std::string::npos) << res.err;
    EXPECT_EQ(read_file(t.work() + good_base + ".csv"), good_csv);
    EXPECT_FALSE(exists(t.work() + bad.substr(0, bad.size() - 4) + ".csv"));
    EXPECT_TRUE(names(t.out()).empty());
  }
}

// Members whose names lead out of the working folder ("../", an absolute
// path, a folder that is a link to elsewhere) write nothing outside it: unzip
// takes only the member named f.csv, so the archive holds no f.csv, and the
// run stops there without renaming anything.
TEST(TarvexFault, ArchiveMembersCannotLeaveTheWorkingFolder) {
  struct row {
    const char* what;
    std::string member;  // member name; %t: the test's folder without its last '/'
    bool escapes;        // the name leads out of the working folder
    std::string target;  // where an escaping member would land; %t as above
    std::string link;    // if not empty, a member "d" before it: a link to this folder
  };
  const row rows[] = {
      {"plain f.csv: the hand-made archive is good", "f.csv", false, "", ""},
      {"parent folder", "../f.csv", true, "%t/f.csv", ""},
      {"down and up past the start", "sub/../../f.csv", true, "%t/f.csv", ""},
      {"two levels up", "../../%n-escaped.csv", true, "%t/../%n-escaped.csv", ""},
      {"absolute path", "%t/abs/f.csv", true, "%t/abs/f.csv", ""},
      {"through a link to a folder outside", "d/f.csv", true, "%t/in/f.csv", "%t/in"},
  };
  const std::string name = "QX317_20220126_0000";
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    const std::string leaf = std::filesystem::path(t.path).filename().string();
    auto expand = [&](std::string text) {
      for (std::size_t at; (at = text.find("%t")) != std::string::npos;)
        text.replace(at, 2, t.path);
      for (std::size_t at; (at = text.find("%n")) != std::string::npos;) text.replace(at, 2, leaf);
      return text;
    };
    const std::string member = expand(r.member), target = expand(r.target);
    std::vector<support::member> members;
    if (!r.link.empty()) members.push_back({"d", expand(r.link), 0120777u});
    members.push_back({member, ten_lines(1)});
    write_file(t.in() + name + ".zip", support::zip_bytes(members));
    const result res = support::tarvex(t);
    if (!r.escapes) {
      EXPECT_EQ(res.status, 0);
      EXPECT_EQ(tool_lines(res.out), "Unziped CSV file -> " + t.work() + name + ".csv\n" +
                                         converted_file(t, name + ".csv", 10, 10));
      EXPECT_EQ(support::dataset_files(t.out(), name), clean_run(name + ".csv", ten_lines(1)));
      continue;
    }
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(tool_lines(res.out).find("Unziped"), std::string::npos);
    // Only the member named f.csv is extracted: a name that leads elsewhere
    // is no f.csv.
    const std::string line =
        "Error renaming CSV files\ntarvex: " + t.in() + name + ".zip: holds no member f.csv\n";
    EXPECT_NE(res.err.find(line), std::string::npos) << res.err;
    EXPECT_FALSE(exists(target)) << target;
    if (exists(target)) std::filesystem::remove(target);  // do not leave it behind
    // Nothing new beside the working folder, no renamed CSV, no dataset.
    EXPECT_EQ(names(t.path), (std::vector<std::string>{"in", "out", "stage", "work"}));
    EXPECT_FALSE(exists(t.work() + name + ".csv"));
    EXPECT_TRUE(names(t.out()).empty());
  }
}

// A member f.csv that is a link would be read as the day's data wherever it
// points (a device that never ends, another day's file); a folder is no data.
TEST(TarvexFault, MemberThatIsNotARegularFileEndsWithStatus1) {
  struct row {
    const char* what;
    std::vector<support::member> members;
    std::string err;  // %a: the archive
  };
  const std::string not_regular = "tarvex: f.csv (from %a): not extracted: not a regular file\n";
  const row rows[] = {
      {"link to a device", {{"f.csv", "/dev/zero", 0120777u}}, not_regular},
      {"link to another day's file", {{"f.csv", "../in/other.csv", 0120777u}}, not_regular},
      // Only the member f.csv is extracted, never one inside a folder of that name.
      {"folder",
       {{"f.csv/x", ten_lines(1)}},
       "Error renaming CSV files\ntarvex: %a: holds no member f.csv\n"},
  };
  const std::string name = "QX317_20220126_0000";
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    write_file(t.in() + "other.csv", ten_lines(1));
    write_file(t.in() + name + ".zip", support::zip_bytes(r.members));
    const result res = support::tarvex(t);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.out.find("Unziped"), std::string::npos);  // unzip's own lines only
    std::string err = r.err;
    err.replace(err.find("%a"), 2, t.in() + name + ".zip");
    EXPECT_EQ(res.err,
              err + "Stopped at " + t.in() + name + ".zip: 0 CSV files converted before it\n");
    EXPECT_TRUE(names(t.work()).empty());  // nothing of it is left behind
    EXPECT_TRUE(names(t.out()).empty());
  }
}

const std::string day = "QX317_20220126_0000.csv";  // the CSV file of the content tests

// Runs the conversion of work/<day> holding csv alone.
result convert_alone(const run_dir& t, const std::string& csv) {
  write_file(t.work() + day, csv);
  return support::tarvex(t);
}

// Converts work/<day> holding csv alone: the run succeeds with samples CSV
// samples on a grid of n seconds from 00:00:00. The data files 1 to 4 it wrote.
std::vector<std::string> converted_channels(const run_dir& t, const std::string& csv, long samples,
                                            int n) {
  const result res = convert_alone(t, csv);
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(res.out, converted_file(t, day, samples, n));
  EXPECT_EQ(res.err, times(0, n - 1));
  const std::string base = t.out() + base_of(day);
  return {read_file(base + ".1"), read_file(base + ".2"), read_file(base + ".3"),
          read_file(base + ".4")};
}

std::string f4_bytes(const char* four) {
  return std::string(four, 4);
}

// Each value text goes into X (factor 50.19) and T (factor 1) of its own line;
// the stored samples follow from the number the text holds, the product in
// double precision and the "f4" range: a product whose size is above 1e38
// (single precision) is the undefined marker.
TEST(TarvexHostile, ValueTextsAtTheLimitsGiveDefinedSamples) {
  struct row {
    std::string text;  // the value field of X and T
    std::string x, t;  // stored bytes in channel 1 (X) and channel 4 (T)
  };
  const std::string many_digits = "1" + std::string(400, '0');  // 1e400 without an exponent
  // clang-format off
  const row rows[] = {
      {"0x1p3",          f4(13 * factor[0]),     f4(13)},      // x and p are letters: "013"
      {"inf",            marker(),               marker()},    // letters only
      {"-inf",           marker(),               marker()},    // a lone sign is left
      {"nan",            marker(),               marker()},
      {"+-5",            marker(),               marker()},    // two signs: no number
      {"e5",             f4(5 * factor[0]),      f4(5)},       // no digit before the e
      {"1e",             f4(1 * factor[0]),      f4(1)},       // no digit after the e
      {"1.e2",           f4(100 * factor[0]),    f4(100)},
      {many_digits,      marker(),               marker()},    // overflows double
      {"-" + many_digits, marker(),              marker()},
      {"1e-999",         f4(0),                  f4(0)},       // underflow is 0
      {"-1e-999",        f4(0),                  f4(0)},       // -0, stored as +0 (base 0 added)
      {"3.5e38",         marker(),               marker()},    // beyond single precision
      {"2.5e36",         marker(),               f4(2.5e36)},  // X: 1.25e38 is above 1e38
      {"1.9e36",         f4(1.9e36 * factor[0]), f4(1.9e36)},  // X: 9.5e37 stays valid
      {"1e38",           marker(),               marker()},    // above 1e38 in single precision
      {"9.9999996802856925e37", marker(),        f4_bytes("\x99\x76\x96\x7e")},  // exactly that: valid
      // A product below the single-precision range is no usable sample either,
      // though the channel itself would store it as negative infinity.
      {"-3.5e38",        marker(),               marker()},
      {"-2.5e36",        marker(),               f4(-2.5e36)},
      {"-9.9999996802856925e37", marker(),       f4_bytes("\x99\x76\x96\xfe")},
  };
  // clang-format on
  run_dir t;
  std::string csv, x, y, z, tt;
  int s = 0;
  for (const row& r : rows) {
    csv += stamp(s++) + ",0," + r.text + ",1,2," + r.text + "\n";
    x += r.x;
    y += f4(1 * factor[1]);
    z += f4(2 * factor[2]);
    tt += r.t;
  }
  const std::vector<std::string> got = converted_channels(t, csv, s, s);
  ASSERT_EQ(got[0].size(), x.size());
  ASSERT_EQ(got[3].size(), tt.size());
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].text.substr(0, 16));
    EXPECT_EQ(got[0].substr(4 * i, 4), rows[i].x);
    EXPECT_EQ(got[3].substr(4 * i, 4), rows[i].t);
  }
  EXPECT_EQ(got[1], y);
  EXPECT_EQ(got[2], z);
}

// Lines with NUL and other binary bytes, lines of 60 KiB (just under the
// longest line held) and time stamps
// that hold no date: each line is a data line or not by its commas alone, is
// placed at the second of its stamp when that is a date, and stores the
// number at the start of its cleaned X field.
TEST(TarvexHostile, HostileLinesArePlacedOrPassedOver) {
  struct row {
    const char* what;
    std::optional<std::string> stamp;  // field 0; none: the stamp of the line's own second
    int nul_at;                        // position in that stamp replaced by NUL, or -1
    std::string status;                // field 1
    std::string x;                     // field 2; the line is stamp,status,x,1,2,3 + tail
    std::string tail;                  // appended to the line
    bool placed;                       // stored at its second
    std::string x_bytes;               // channel 1 at that second when placed
  };
  const std::size_t long_field = 60 << 10;
  const std::string blanks(long_field, ' ');
  const std::string nul(1, '\0');
  const std::nullopt_t own = std::nullopt;
  // clang-format off
  const row rows[] = {
      {"NUL after the number",    own, -1, "0", "1" + nul + "5", "", true, f4(1 * factor[0])},
      {"NUL before the number",   own, -1, "0", nul + "15",      "", true, marker()},
      {"NUL bytes as the status", own, -1, nul + nul, "7",       "", true, f4(7 * factor[0])},
      {"micro sign after the number", own, -1, "0", "12.5\xc2\xb5T", "", true,
       f4(12.5 * factor[0])},
      {"byte 0xFF before the number", own, -1, "0", "\xff" "12", "", true, marker()},
      {"empty X field",           own, -1, "0", "",              "", true, marker()},
      {"NUL at a separator of the stamp", own, 10, "0", "8", "", true, f4(8 * factor[0])},
      {"NUL in the seconds",      own, 17, "0", "9",             "", false, ""},
      {"byte 0xFF in the seconds", "2022-01-26 00:00:\xff" "9", -1, "0", "9", "", false, ""},
      {"60 KiB of blanks before the number", own, -1, "0", blanks + "12.5", "", true,
       f4(12.5 * factor[0])},
      {"60 KiB of zeros after the number", own, -1, "0", "12.5" + std::string(long_field, '0'), "",
       true, f4(12.5 * factor[0])},
      {"60 KiB of digits",      own, -1, "0", std::string(long_field, '9'), "", true,
       marker()},
      {"60 KiB fraction 0.00..01", own, -1, "0", "0." + std::string(long_field, '0') + "1", "",
       true, f4(0)},
      {"60 KiB seventh field",  own, -1, "0", "3", "," + blanks, true, f4(3 * factor[0])},
      {"empty stamp",             "", -1, "0", "4",                   "", false, ""},
      {"stamp of 10 characters",  "2022-01-26", -1, "0", "4",         "", false, ""},
      {"stamp of 16 characters",  "2022-01-26 00:00", -1, "0", "4",   "", false, ""},
      {"stamp of 17 characters",  "2022-01-26 00:00:", -1, "0", "4",  "", false, ""},
      {"no date: 9999-99-99",     "9999-99-99 00:00:20", -1, "0", "4", "", false, ""},
      {"month 13",                "2022-13-01 00:00:21", -1, "0", "4", "", false, ""},
      {"hour 24",                 "2022-01-26 24:00:22", -1, "0", "4", "", false, ""},
      {"second 60",               "2022-01-26 00:00:60", -1, "0", "4", "", false, ""},
  };
  // clang-format on
  // Line 0 and the last line hold the window; row i is the line of second i + 1,
  // and a line of 60 KiB without commas stands between the rows.
  run_dir t;
  const int n = static_cast<int>(std::size(rows)) + 2;
  std::string csv = csv_line(0, 100);
  const long samples = static_cast<long>(std::size(rows)) + 2;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const row& r = rows[i];
    std::string field0 = r.stamp ? *r.stamp : stamp(static_cast<int>(i) + 1);
    if (r.nul_at >= 0) field0[static_cast<std::size_t>(r.nul_at)] = '\0';
    csv += field0 + "," + r.status + "," + r.x + ",1,2,3" + r.tail + "\n";
    if (i == 3) csv += blanks + "\n";
  }
  csv += csv_line(n - 1, 200);
  const std::vector<std::string> got = converted_channels(t, csv, samples, n);
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(got[k].size(), 4u * static_cast<std::size_t>(n));
    EXPECT_EQ(got[k].substr(0, 4), f4((100 + k) * factor[k]));
    EXPECT_EQ(got[k].substr(4u * static_cast<std::size_t>(n - 1)), f4((200 + k) * factor[k]));
  }
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const row& r = rows[i];
    SCOPED_TRACE(r.what);
    const std::size_t at = 4 * (i + 1);
    const std::string want[4] = {
        r.placed ? r.x_bytes : marker(), r.placed ? f4(1 * factor[1]) : marker(),
        r.placed ? f4(2 * factor[2]) : marker(), r.placed ? f4(3) : marker()};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(got[k].substr(at, 4), want[k]) << "channel " << k + 1;
  }
}

// 31 February counts on into March; a first line without a date and a last
// line with a short stamp leave the window to the first and last readable times.
// 29 February 2023 is 1 March, before the window: dropped, and said so.
TEST(TarvexHostile, DayBeyondTheMonthCountsOnIntoTheNextMonth) {
  run_dir t;
  const std::string csv =
      "9999-99-99 00:00:00,0,9,9,9,9\n"
      "2023-03-02 23:59:59,0,1,1,1,1\n"
      "2023-02-29 00:00:00,0,9,9,9,9\n"  // 01.03.2023: before the start
      "2023-02-31 00:00:01,0,2,2,2,2\n"  // 03.03.2023 00:00:01
      "2023-02-31 00:00:03,0,3,3,3,3\n"
      "2023-03-03 00:0,0,9,9,9,9\n";
  const result res = convert_alone(t, csv);
  EXPECT_EQ(res.status, 1);
  EXPECT_EQ(res.out, converted_file(t, day, 6, 5));
  const std::string path = t.work() + day;
  EXPECT_EQ(res.err,
            "--- Start time : 02.03.2023 23:59:59.000\n--- End time: 03.03.2023 00:00:03.000\n"
            "tarvex: " +
                path +
                ": 1 sample dropped, its time outside the dataset's span 2023-03-02T23:59:59Z to "
                "2023-03-03T00:00:03Z: earliest 2023-03-01T00:00:00Z, latest "
                "2023-03-01T00:00:00Z\nIncomplete: " +
                path + "\n");
  const std::string base = t.out() + base_of(day);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(read_file(base + "." + std::to_string(k + 1)),
              f4(1 * factor[k]) + marker() + f4(2 * factor[k]) + marker() + f4(3 * factor[k]));
  }
}

// Files without a single usable line end the run with status 1 and no dataset.
TEST(TarvexHostile, FilesOfCommasOrBinaryBytesEndWithStatus1) {
  struct row {
    const char* what;
    std::string csv;  // the whole file
    long samples;     // "Number of CSV samples"
    const char* err;  // standard error, %p: the CSV path
  };
  std::string bytes;  // every byte value in turn: each line holds one comma
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(i % 256);
  const row rows[] = {
      {"only commas", ",,,,,,,,,,\n,,,,,\n,,,\n,", 2,
       "tarvex: %p: no data line with a readable time\n"},
      {"only NUL bytes", std::string(4096, '\0'), 0,
       "tarvex: %p: no data line (a line of six or more comma-separated fields)\n"},
      {"every byte value", bytes, 0,
       "tarvex: %p: no data line (a line of six or more comma-separated fields)\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    const result res = convert_alone(t, r.csv);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.out, "0% ..........\nReading: " + t.work() + day +
                           "\n30% ..........\nReading done!\nNumber of CSV samples: " +
                           std::to_string(r.samples) + "\n");
    EXPECT_EQ(res.err, fill(r.err, t.work() + day) + "Stopped at " + t.work() + day +
                           ": 0 CSV files converted before it\n");
    EXPECT_TRUE(names(t.out()).empty());
  }
}

// The line that tells why a run failed: its last line but the one that says
// where it stopped.
std::string failure_line_of(const std::string& text) {
  std::vector<std::string> lines = support::lines_of(text);
  if (!lines.empty() && lines.back().rfind("Stopped at ", 0) == 0) lines.pop_back();
  return lines.empty() ? std::string() : lines.back();
}

// Out of memory for real, under an address space limit (RLIMIT_AS). A run
// whose worker threads could not all be started aborted (status 134); now
// every limit from one too small to start up to the first that suffices ends
// the run with a message and status 1, nothing written. Just above that, a
// large CSV file fails its conversion alone, and nothing of it is left.
TEST(TarvexFault, OutOfMemoryEndsWithAMessageAndNothingWritten) {
  if (support::address_sanitizer) GTEST_SKIP() << "AddressSanitizer needs more address space";
  const long mib = 1L << 20, step = 4 * mib;
  const std::string file = "QX317_20220126_0000";
  run_dir t;
  write_file(t.work() + file + ".csv", support::ramp_lines(0, 9));
  support::run_options o;
  long limit = 16 * mib;
  for (; limit <= 1024 * mib; limit += step) {
    SCOPED_TRACE(limit / mib);
    o.address_space = limit;
    const result r = support::tarvex(t, {t.in(), t.work(), t.out()}, o);
    if (r.status == 0) break;
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string last = failure_line_of(r.err);
    EXPECT_TRUE(last == "tarvex: cannot start a thread: Resource temporarily unavailable" ||
                last == "tarvex: out of memory" ||
                last == "tarvex: " + t.work() + file + ".csv: not enough memory to convert it")
        << r.err;
    EXPECT_TRUE(names(t.out()).empty());
    EXPECT_EQ(names(t.work()), std::vector<std::string>{file + ".csv"});
  }
  ASSERT_LE(limit, 1024 * mib) << "no limit let the run convert ten lines";
  // Four days of seconds: 345,600 samples, far more than one step of memory.
  run_dir large;
  std::string csv;
  for (int d = 0; d < 4; ++d)
    for (int s = 0; s < 86400; ++s) csv += csv_line(s, 1.5, support::date_text(2022, 1, 26 + d));
  write_file(large.work() + file + ".csv", csv);
  o.address_space = limit + step;
  const result r = support::tarvex(large, {large.in(), large.work(), large.out()}, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(failure_line_of(r.err),
            "tarvex: " + large.work() + file + ".csv: not enough memory to convert it");
  EXPECT_EQ(support::lines_of(r.err).back(),
            "Stopped at " + large.work() + file + ".csv: 0 CSV files converted before it");
  EXPECT_TRUE(names(large.out()).empty());
  EXPECT_EQ(names(large.work()), std::vector<std::string>{file + ".csv"});
}

}  // namespace
