// Robustness tests, end to end: faults injected into the folders of a run
// (files that cannot be read or written, folder arguments that name files,
// archives whose members try to leave the working folder) and hostile CSV
// content (binary and NUL bytes, megabyte lines, broken time stamps, values at
// the limits of double and single precision). Every run must end with its
// defined status and messages, write exactly the expected bytes and leave
// every dataset finished before a failure as a clean run writes it.
#include "robustness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

using e2e::exists;
using e2e::f4;
using e2e::factor;
using e2e::marker;
using e2e::names;
using e2e::read_file;
using e2e::result;
using e2e::tmp_dir;
using e2e::tool_lines;
using e2e::write_file;

// A time stamp of 26.01.2022 at second s after 00:00:00.
std::string stamp(int s) {
  char text[32];
  std::snprintf(text, sizeof text, "2022-01-26 %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return text;
}

// A data line of second s with the values x, x + 1, x + 2, x + 3 (exact in binary).
std::string line(int s, double x) {
  char text[128];
  std::snprintf(text, sizeof text, ",0,%.10g,%.10g,%.10g,%.10g\n", x, x + 1, x + 2, x + 3);
  return stamp(s) + text;
}

// Ten lines, seconds 0 to 9, values from x0 on in steps of 0.25.
std::string ten_lines(double x0) {
  std::string csv;
  for (int s = 0; s < 10; ++s) csv += line(s, x0 + s * 0.25);
  return csv;
}

std::string time_text(int s) {
  char text[64];
  std::snprintf(text, sizeof text, "26.01.2022 %02d:%02d:%02d.000", s / 3600, s / 60 % 60, s % 60);
  return text;
}

std::string times(int first, int last) {
  return "--- Start time : " + time_text(first) + "\n--- End time: " + time_text(last) + "\n";
}

// Standard output of a successful conversion of work/<file>.
std::string converted(const tmp_dir& t, const std::string& file, long samples, long n) {
  const std::string base = file.substr(0, file.size() - 4);
  return "0% ..........\nReading: " + t.work() + file + "\n30% ..........\nReading done!\n" +
         "Number of CSV samples: " + std::to_string(samples) + "\nSampling: 1s\n" +
         "Number of DDF samples: " + std::to_string(n) + "\nOutput: " + t.out() + base +
         "\nDone!\n";
}

std::string base_of(const std::string& file) {
  return file.substr(0, file.size() - 4);
}

// The dataset files of a clean run that converts work/<file> holding csv alone.
std::vector<std::string> clean_run(const std::string& file, const std::string& csv) {
  tmp_dir t;
  write_file(t.work() + file, csv);
  const result r = e2e::tarvex(t);
  if (r.status != 0) ADD_FAILURE() << "clean run of " << file << " failed: " << r.err;
  return rob::dataset_files(t.out(), base_of(file));
}

struct two_files {
  std::string first, second;  // names in the folder, in listing order
};

// Makes two entries of a folder, named QX317_20220125_NNNN<ending> by good
// and QX317_20220126_NNNN<ending> by other (each gets the full path), so that
// the program's listing of the folder (list) gives the good one first. Listing
// order depends on the file system (name hashes, creation order), so names and
// creation order are varied until the listing puts them right.
template <class List, class Good, class Other>
two_files arrange(const std::string& folder, const char* ending, List list, Good good,
                  Other other) {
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
    if (list(folder) == std::vector<std::string>{a, b}) return {a, b};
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
// first file's dataset has been finished exactly as a clean run finishes it.
TEST(TarvexFault, FailureInSecondFileLeavesFirstDatasetComplete) {
  enum entry { link, folder, file };      // what the second CSV entry is
  enum reach { reading, no_done, done };  // how far the second file's output goes
  struct row {
    const char* what;
    entry second;         // dangling link, folder or a regular CSV file
    const char* blocked;  // ending of the second dataset's file made unwritable, or ""
    bool blocked_folder;  // that file is a folder, else a link to /dev/full
    reach shown;          // standard output of the second file
    const char* err;      // standard error of the second file after its times; %p: path
  };
  // clang-format off
  const row rows[] = {
      {"CSV is a dangling link", link, "", false, reading,
       "\n  Error opening QX-317 csv file \n"},
      {"CSV is a folder", folder, "", false, reading,
       "Error reading QX-317 csv file %p: Is a directory\n"},
      {"header is /dev/full", file, ".ddf", false, done,
       "Error writing ddf header file %p.ddf\n"},
      {"header is a folder", file, ".ddf", true, done,
       "Error writing ddf header file %p.ddf\n"},
      {"data file 2 is /dev/full", file, ".2", false, no_done, "Data writing error\n"},
      {"data file 4 is /dev/full", file, ".4", false, no_done, "Data writing error\n"},
      {"data file 1 is a folder", file, ".1", true, no_done, "Data writing error\n"},
  };
  // clang-format on
  const std::string first_csv = ten_lines(10), second_csv = ten_lines(30);
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    tmp_dir t;
    const two_files f = arrange(
        t.work(), ".csv", rob::csv_listing,
        [&](const std::string& path) { write_file(path, first_csv); },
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
    if (*r.blocked != '\0') {
      const std::string blocked = second_base + r.blocked;
      if (r.blocked_folder) {
        std::filesystem::create_directory(blocked);
      } else {
        ASSERT_EQ(symlink("/dev/full", blocked.c_str()), 0);
      }
    }
    const result res = e2e::tarvex(t);
    EXPECT_EQ(res.status, 1);

    std::string out = converted(t, f.first, 10, 10);
    std::string second_out = converted(t, f.second, 10, 10);
    if (r.shown == reading) second_out.erase(second_out.find("30% "));
    if (r.shown == no_done) second_out.erase(second_out.find("Done!\n"));
    EXPECT_EQ(res.out, out + second_out);
    const std::string path = r.second == file ? second_base : t.work() + f.second;
    EXPECT_EQ(res.err, times(0, 9) + (r.shown == reading ? "" : times(0, 9)) + fill(r.err, path));

    EXPECT_EQ(rob::dataset_files(t.out(), base_of(f.first)), clean_run(f.first, first_csv));
    if (r.shown != done) {
      EXPECT_FALSE(exists(second_base + ".ddf"));
    }
  }
}

// Folder arguments that name regular files: an input or working folder that
// cannot be listed has nothing to take, unzip cannot extract into a file, and
// no dataset can be written under a file. The files themselves stay as they were.
TEST(TarvexFault, FolderArgumentsNamingRegularFiles) {
  enum arg { in, work, out };
  struct row {
    const char* what;
    arg as_file;      // the argument that names a regular file
    bool archive;     // the input folder holds an archive
    bool csv;         // the working folder holds a CSV file
    int status;       // exit status
    bool converted;   // the CSV file is converted
    const char* err;  // standard error after the times, %p: the argument; "": none
  };
  const std::string name = "QX317_20220126_0000";
  // clang-format off
  const row rows[] = {
      {"input is a file: no archive, the CSV is converted", in, false, true, 0, true, ""},
      {"working folder is a file, no archive: nothing to do", work, false, false, 0, false, ""},
      // The member left by an earlier run cannot even be looked for.
      {"working folder is a file, with an archive", work, true, false, 1, false,
       "Error removing the old %pfile/f.csv: Not a directory\n"},
      {"output is a file", out, false, true, 1, false, "Data writing error\n"},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    tmp_dir t;
    if (r.archive) e2e::make_zip(t, name + ".zip", {{"f.csv", ten_lines(1)}});
    if (r.csv) write_file(t.work() + name + ".csv", ten_lines(1));
    const std::string plain = t.path + "/file";
    const std::string plain_bytes = "not a folder\n";
    write_file(plain, plain_bytes);
    std::vector<std::string> args = {t.in(), t.work(), t.out()};
    args[r.as_file] = plain;
    const result res = e2e::tarvex(t, args);
    EXPECT_EQ(res.status, r.status);

    std::string err = r.err;
    for (std::size_t at; (at = err.find("%p")) != std::string::npos;)
      err.replace(at, 2, t.path + "/");
    if (r.archive) {
      EXPECT_EQ(res.out, "");
      EXPECT_EQ(res.err, err);
    } else if (r.csv) {
      std::string expected = converted(t, name + ".csv", 10, 10);
      if (r.as_file == out) {
        expected.replace(expected.find("Output: "), std::string::npos,
                         "Output: " + plain + "/" + name + "\n");
      }
      EXPECT_EQ(res.out, expected);
      EXPECT_EQ(res.err, times(0, 9) + err);
    } else {
      EXPECT_EQ(res.out, "");
      EXPECT_EQ(res.err, "");
    }
    EXPECT_EQ(read_file(plain), plain_bytes);
    EXPECT_EQ(names(t.path), (std::vector<std::string>{"file", "in", "out", "stage", "work"}));
    EXPECT_EQ(exists(t.out() + name + ".ddf"), r.converted);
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
      {"archive without f.csv", false, "Error renaming CSV files: No such file or directory\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    tmp_dir t;
    const std::string good_csv = ten_lines(1);
    const std::string in = t.in();
    // make_zip takes a name in the input folder.
    auto name_in = [&](const std::string& path) { return path.substr(in.size()); };
    const two_files f = arrange(
        in, ".zip", rob::zip_listing,
        [&](const std::string& path) {
          e2e::make_zip(t, name_in(path), {{"f.csv", good_csv}});
        },
        [&](const std::string& path) {
          e2e::make_zip(t, name_in(path), {{r.damaged ? "f.csv" : "g.csv", ten_lines(2)}});
          if (r.damaged) {
            const std::string zip = read_file(path);
            write_file(path, zip.substr(0, zip.size() / 2));
          }
        });
    const std::string good = f.first, bad = f.second;
    const std::string good_base = good.substr(0, good.size() - 4);
    const result res = e2e::tarvex(t);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(tool_lines(res.out), "Unziped CSV file -> " + t.work() + good_base + ".csv\n");
    const std::string err = fill(r.err, t.in() + bad);
    EXPECT_NE(res.err.find(err), std::string::npos) << res.err;
    EXPECT_EQ(read_file(t.work() + good_base + ".csv"), good_csv);
    EXPECT_FALSE(exists(t.work() + bad.substr(0, bad.size() - 4) + ".csv"));
    EXPECT_TRUE(names(t.out()).empty());
  }
}

// Members whose names lead out of the working folder ("../", an absolute
// path) write nothing outside it: unzip drops those parts, warns and ends with
// status 1, and the run stops there without renaming anything.
TEST(TarvexFault, ArchiveMembersCannotLeaveTheWorkingFolder) {
  struct row {
    const char* what;
    std::string member;  // member name; %t: the test's folder without its last '/'
    bool escapes;        // the name leads out of the working folder
    std::string target;  // where an escaping member would land; %t as above
  };
  const row rows[] = {
      {"plain f.csv: the hand-made archive is good", "f.csv", false, ""},
      {"parent folder", "../f.csv", true, "%t/f.csv"},
      {"down and up past the start", "sub/../../f.csv", true, "%t/f.csv"},
      {"two levels up", "../../%n-escaped.csv", true, "%t/../%n-escaped.csv"},
      {"absolute path", "%t/abs/f.csv", true, "%t/abs/f.csv"},
  };
  const std::string name = "QX317_20220126_0000";
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    tmp_dir t;
    const std::string leaf = std::filesystem::path(t.path).filename().string();
    auto expand = [&](std::string text) {
      for (std::size_t at; (at = text.find("%t")) != std::string::npos;)
        text.replace(at, 2, t.path);
      for (std::size_t at; (at = text.find("%n")) != std::string::npos;) text.replace(at, 2, leaf);
      return text;
    };
    const std::string member = expand(r.member), target = expand(r.target);
    write_file(t.in() + name + ".zip", rob::zip_bytes({{member, ten_lines(1)}}));
    const result res = e2e::tarvex(t);
    if (!r.escapes) {
      EXPECT_EQ(res.status, 0);
      EXPECT_EQ(tool_lines(res.out), "Unziped CSV file -> " + t.work() + name + ".csv\n" +
                                         converted(t, name + ".csv", 10, 10));
      EXPECT_EQ(rob::dataset_files(t.out(), name), clean_run(name + ".csv", ten_lines(1)));
      continue;
    }
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(tool_lines(res.out).find("Unziped"), std::string::npos);
    const std::string tail = "unzip error: unzip " + t.in() + name + ".zip -d " + t.work() + "\n";
    ASSERT_GE(res.err.size(), tail.size());
    EXPECT_EQ(res.err.substr(res.err.size() - tail.size()), tail);
    EXPECT_FALSE(exists(target)) << target;
    if (exists(target)) std::filesystem::remove(target);  // do not leave it behind
    // Nothing new beside the working folder, no renamed CSV, no dataset.
    EXPECT_EQ(names(t.path), (std::vector<std::string>{"in", "out", "stage", "work"}));
    EXPECT_FALSE(exists(t.work() + name + ".csv"));
    EXPECT_TRUE(names(t.out()).empty());
  }
}

}  // namespace
