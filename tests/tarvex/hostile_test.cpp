// Hostile files met by a run, end to end: lines too long to hold, archives,
// CSV files and headers that are no regular files, archives that ask for a
// password, an unzip told by the environment to keep "../", huge or odd
// members. Every run here has a time bound: a run that would wait forever
// is killed and fails its test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/dataset.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/recordings.h"

namespace {

using support::read_file;
using support::run_dir;
using support::write_file;

constexpr int bound_seconds = 30;  // far above any run here; a hang passes it

struct bounded_result {
  support::result r;
  bool hung = false;  // killed at the bound
  long peak_kib = 0;  // the child's peak resident memory
};

// Runs the built tarvex with args, killing it when it passes the bound.
bounded_result run_bounded(const run_dir& t, const std::vector<std::string>& args,
                           support::run_options o = support::run_options()) {
  o.capture_dir = t.path;
  const support::started c = support::start(TARVEX_BIN, args, o);
  bounded_result b;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(bound_seconds);
  int status = 0;
  rusage use{};
  for (;;) {
    const pid_t got = wait4(c.pid, &status, WNOHANG, &use);
    if (got == c.pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      b.hung = true;
      kill(c.pid, SIGKILL);
      wait4(c.pid, &status, 0, &use);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  b.r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  b.r.out = read_file(c.out_path);
  b.r.err = read_file(c.err_path);
  std::remove(c.out_path.c_str());
  std::remove(c.err_path.c_str());
  b.peak_kib = use.ru_maxrss;
  return b;
}

bounded_result run_bounded(const run_dir& t) {
  return run_bounded(t, {t.in(), t.work(), t.out()});
}

const std::string day = "QX317_20220126_0000";  // the name of every file here, without ending
const std::string first_line = "2022-01-26 00:00:00,0,1,2,3,4\n";
const std::string last_line = "2022-01-26 00:00:09,0,5,6,7,8\n";

// A line of 256 MB without a line end was held whole (790 MB peak): now it is
// passed over as it streams by and counts as a sample that is not placed.
TEST(TarvexHostile, EndlessLineIsPassedOverWithoutBeingHeld) {
  run_dir t;
  const std::string csv = t.work() + day + ".csv";
  const long long line_bytes = 256LL << 20;
  write_file(csv, first_line);
  {
    // Sparse: NUL bytes, none of them a line end, cost no disk.
    std::FILE* f = std::fopen(csv.c_str(), "r+");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(first_line.size() + line_bytes)), 0);
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    ASSERT_GE(std::fputs(("\n" + last_line).c_str(), f), 0);
    std::fclose(f);
  }
  const bounded_result b = run_bounded(t);
  ASSERT_FALSE(b.hung);
  EXPECT_EQ(b.r.status, 0) << b.r.err;
  // Three samples: the two lines and the long one between them; ten seconds.
  EXPECT_NE(b.r.out.find("Number of CSV samples: 3\n"), std::string::npos) << b.r.out;
  EXPECT_NE(b.r.out.find("Number of DDF samples: 10\n"), std::string::npos) << b.r.out;
  EXPECT_LT(b.peak_kib, 64 * 1024) << "peak memory in KiB";
  EXPECT_EQ(read_file(t.out() + day + ".1").size(), 10u * 4);
}

// The CSV text of a good day: ten seconds.
std::string good_csv() {
  std::string csv;
  for (int s = 0; s < 10; ++s) csv += "2022-01-26 00:00:0" + std::to_string(s) + ",0,1,2,3,4\n";
  return csv;
}

// unzip took UNZIP="-:" from the caller's environment and wrote a "../"
// member outside WORK; unzip's own variables are no longer handed on.
TEST(TarvexHostile, UnzipOptionsFromTheEnvironmentAreNotHandedOn) {
  run_dir t;
  write_file(t.in() + day + ".zip",
             support::zip_bytes({{"f.csv", good_csv()}, {"../../escape.txt", "out"}}));
  for (const char* variable : {"UNZIP", "UNZIPOPT"}) {
    SCOPED_TRACE(variable);
    ASSERT_EQ(setenv(variable, "-:", 1), 0);
    const bounded_result b = run_bounded(t);
    unsetenv(variable);
    ASSERT_FALSE(b.hung);
    EXPECT_FALSE(support::exists(t.path + "/escape.txt")) << b.r.out << b.r.err;
    std::remove((t.path + "/escape.txt").c_str());
  }
}

// Started from a terminal, unzip asked for the password of an encrypted
// archive on it and the run waited unseen; unzip now has no terminal.
TEST(TarvexHostile, EncryptedArchiveFailsAtOnceUnderATerminal) {
  run_dir t;
  write_file(t.stage() + "f.csv", good_csv());
  const std::string archive = t.in() + day + ".zip";
  ASSERT_EQ(
      support::run("zip", {"-q", "-P", "secret", archive, "f.csv"}, {t.stage(), "", false, t.path})
          .status,
      0);
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  const std::string out = t.path + "/tty-out", err = t.path + "/tty-err";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A session whose controlling terminal is the pty, as at a login.
    setsid();
    const int tty = open(terminal.c_str(), O_RDWR);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (tty < 0 || o < 0 || e < 0) _exit(126);
    dup2(tty, 0);
    dup2(o, 1);
    dup2(e, 2);
    execl(TARVEX_BIN, "tarvex", t.in().c_str(), t.work().c_str(), t.out().c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  bool hung = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(bound_seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      hung = false;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (hung) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(master);
  ASSERT_FALSE(hung) << "waited for a password";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << read_file(err);
  EXPECT_NE(read_file(err).find("unzip error: unzip " + archive + " -d " + t.work()),
            std::string::npos)
      << read_file(err);
  EXPECT_FALSE(support::exists(t.work() + day + ".csv"));
}

// A member of mode 04777 became a world-writable CSV file, one of mode 000 an
// unreadable one: the CSV file gets the mode of a new file, whatever the umask.
TEST(TarvexHostile, CsvFileGetsTheModeOfANewFile) {
  struct row {
    std::uint32_t member_mode;  // in the archive
    mode_t umask_value;         // of the run
    mode_t csv_mode;            // of the CSV file: 0666 less the umask, worked by hand
  };
  const row rows[] = {
      {0104777u, 022, 0644},
      {0100000u, 022, 0644},
      {0100000u, 077, 0600},
      {0100666u, 002, 0664},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.member_mode) + " " + std::to_string(r.umask_value));
    run_dir t;
    write_file(t.in() + day + ".zip", support::zip_bytes({{"f.csv", good_csv(), r.member_mode}}));
    const mode_t saved = umask(r.umask_value);
    const bounded_result b = run_bounded(t);
    umask(saved);
    ASSERT_FALSE(b.hung);
    EXPECT_EQ(b.r.status, 0) << b.r.err;
    struct stat st {};
    ASSERT_EQ(stat((t.work() + day + ".csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, r.csv_mode);
  }
}

// The entries of a folder that begin with the private prefix.
std::vector<std::string> private_folders(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : support::names(folder))
    if (name.rfind(".tarvex-", 0) == 0) found.push_back(name);
  return found;
}

// unzip extracted every member: a large extra one filled WORK and failed the
// archive. Now only f.csv is extracted; a file size limit below the extra
// member shows it.
TEST(TarvexHostile, OnlyTheMemberFCsvIsExtracted) {
  run_dir t;
  const std::string extra(2 << 20, 'x');
  write_file(
      t.in() + day + ".zip",
      support::zip_bytes({{"extra.bin", extra}, {"f.csv", good_csv()}, {"f.csv.bak", extra}}));
  support::run_options o;
  o.file_size_limit = 1 << 20;
  const bounded_result b = run_bounded(t, {t.in(), t.work(), t.out()}, o);
  ASSERT_FALSE(b.hung);
  EXPECT_EQ(b.r.status, 0) << b.r.err;
  EXPECT_EQ(read_file(t.work() + day + ".csv"), good_csv());
  EXPECT_EQ(support::names(t.work()), std::vector<std::string>{day + ".csv"});
}

// An f.csv listed above the limit is refused before anything is written;
// the limit is the option's, 1 GiB by default.
TEST(TarvexHostile, OversizedFCsvIsRefusedBeforeExtraction) {
  struct row {
    const char* what;
    std::uint32_t listed;              // the size the archive's directory gives; 0: the true one
    std::vector<std::string> options;  // before the folders
    bool refused;
  };
  const std::uint64_t size = good_csv().size();
  const row rows[] = {
      {"2 GiB listed, default limit", 0x7FFFFFFFu, {}, true},
      {"one byte above the limit", 0, {"--max-csv-size", std::to_string(size - 1)}, true},
      {"at the limit", 0, {"--max-csv-size=" + std::to_string(size)}, false},
      {"1 GiB listed, the default limit", 1u << 30, {}, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    std::string archive = support::zip_bytes({{"f.csv", good_csv()}});
    if (r.listed != 0) {
      // The uncompressed size of the central directory entry, 24 bytes into it.
      std::string bytes;
      support::detail::put32(bytes, r.listed);
      archive.replace(archive.find("PK\x01\x02") + 24, 4, bytes);
    }
    const std::string path = t.in() + day + ".zip";
    write_file(path, archive);
    std::vector<std::string> args = r.options;
    args.insert(args.end(), {t.in(), t.work(), t.out()});
    const bounded_result b = run_bounded(t, args);
    ASSERT_FALSE(b.hung);
    if (!r.refused) {
      // Extracted: the true size is what unzip finds, or unzip's own check fails.
      EXPECT_EQ(b.r.err.find("--max-csv-size"), std::string::npos) << b.r.err;
      continue;
    }
    const std::uint64_t listed = r.listed != 0 ? r.listed : size;
    const std::uint64_t limit = r.options.empty() ? 1u << 30 : size - 1;
    EXPECT_EQ(b.r.status, 1);
    EXPECT_EQ(b.r.err, "tarvex: " + path + ": not extracted: its f.csv is " +
                           std::to_string(listed) + " bytes, more than the limit of " +
                           std::to_string(limit) + " (--max-csv-size)\nStopped at " + path +
                           ": 0 CSV files converted before it\n");
    EXPECT_TRUE(support::names(t.work()).empty());
  }
}

// A failed extraction's private folder stayed until every archive was done,
// holding whatever it had extracted; it is now removed at once. A stand-in
// unzip records the private folders present at each of its runs.
TEST(TarvexHostile, FailedExtractionFolderGoesAtOnce) {
  run_dir t;
  for (const char* name : {"QX317_20220125_0000.zip", "QX317_20220126_0000.zip"})
    write_file(t.in() + name, "no archive");
  const std::string bin = t.path + "/bin";
  std::filesystem::create_directory(bin);
  write_file(bin + "/unzip", "#!/bin/sh\nls -A '" + t.work() + "' | grep -c '^\\.tarvex-' >> '" +
                                 bin + "/log'\nexec /usr/bin/unzip \"$@\"\n");
  std::filesystem::permissions(bin + "/unzip", std::filesystem::perms::owner_all);
  support::run_options o;
  o.path_env = bin + ":/usr/bin:/bin";
  const bounded_result b = run_bounded(t, {"-k", t.in(), t.work(), t.out()}, o);
  ASSERT_FALSE(b.hung);
  EXPECT_EQ(b.r.status, 1);
  EXPECT_EQ(read_file(bin + "/log"), "1\n1\n");  // each run sees its own folder alone
  EXPECT_TRUE(private_folders(t.work()).empty());
}

// A FIFO, or a link to an endless device, named like an archive, a CSV file
// or (with --update) a header hung the run or ate memory while it held the
// folder locks. Each is now named and fails at once; with -k the good file
// beside it is converted.
TEST(TarvexHostile, EntriesThatAreNoRegularFileFailAtOnce) {
  struct row {
    const char* what;
    std::string folder;  // in, work or out
    std::string name;    // of the odd entry
    const char* target;  // a link to it; nullptr: a FIFO
    bool update;         // run with -u
    std::string err;     // the message; %p: the odd entry's path, %c: its CSV file's
  };
  const std::string bad = "QX317_20220125_0000";
  const std::string opening =
      "\n  Error opening QX-317 csv file \ntarvex: %p: cannot read it as a CSV file: not a "
      "regular file\n";
  const row rows[] = {
      {"FIFO as an archive", "in", bad + ".zip", nullptr, false,
       "tarvex: %p: not extracted: not a regular file\n"},
      {"FIFO as a CSV file", "work", bad + ".csv", nullptr, false, opening},
      {"link to /dev/zero as a CSV file", "work", bad + ".csv", "/dev/zero", false, opening},
      {"link to /dev/urandom as a CSV file", "work", bad + ".csv", "/dev/urandom", false, opening},
      {"FIFO as a header", "out", bad + ".ddf", nullptr, true,
       "tarvex: %c: cannot read the header %p of its dataset: not a regular file\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    write_file(t.work() + day + ".csv", good_csv());
    // The header's CSV file, older than the header, so that --update reads it.
    if (r.folder == "out") {
      write_file(t.work() + bad + ".csv", good_csv());
      const timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, (t.work() + bad + ".csv").c_str(), old_times, 0), 0);
    }
    const std::string path = t.path + "/" + r.folder + "/" + r.name;
    if (r.target != nullptr) {
      ASSERT_EQ(symlink(r.target, path.c_str()), 0);
    } else {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    }
    std::vector<std::string> args{"-k", t.in(), t.work(), t.out()};
    if (r.update) args.insert(args.begin(), "-u");
    const bounded_result b = run_bounded(t, args);
    ASSERT_FALSE(b.hung);
    EXPECT_EQ(b.r.status, 1);
    std::string err = r.err;
    err.replace(err.find("%p"), 2, path);
    if (err.find("%c") != std::string::npos)
      err.replace(err.find("%c"), 2, t.work() + bad + ".csv");
    EXPECT_NE(b.r.err.find(err), std::string::npos) << b.r.err;
    EXPECT_EQ(support::read_file(t.out() + day + ".1").size(), 10u * 4);  // the good one is done
  }
}

// A link to a regular file is still taken, as an archive and as a CSV file.
TEST(TarvexHostile, LinksToRegularFilesAreTaken) {
  run_dir t;
  const std::string zip_day = "QX317_20220127_0000";
  write_file(t.stage() + "a.zip", support::zip_bytes({{"f.csv", good_csv()}}));
  write_file(t.stage() + "b.csv", good_csv());
  ASSERT_EQ(symlink((t.stage() + "a.zip").c_str(), (t.in() + zip_day + ".zip").c_str()), 0);
  ASSERT_EQ(symlink((t.stage() + "b.csv").c_str(), (t.work() + day + ".csv").c_str()), 0);
  const bounded_result b = run_bounded(t);
  ASSERT_FALSE(b.hung);
  EXPECT_EQ(b.r.status, 0) << b.r.err;
  EXPECT_EQ(support::read_file(t.out() + day + ".1").size(), 10u * 4);
  EXPECT_EQ(support::read_file(t.out() + zip_day + ".1").size(), 10u * 4);
}

// A corrected archive moved in with an older modification time (mv, rsync
// -a, cp -p) was taken as up to date and the dataset kept the old data. Its
// time now differs from the CSV file's, which an extraction sets from the
// archive, and that is enough.
TEST(TarvexHostile, UpdateTakesAnArchiveWhoseTimeDiffersFromItsCsvFile) {
  run_dir t;
  const std::string archive = t.in() + day + ".zip";
  write_file(archive, support::zip_bytes({{"f.csv", good_csv()}}));
  ASSERT_EQ(run_bounded(t).r.status, 0);
  const std::string first = read_file(t.out() + day + ".1");
  // The correction: other values, a time a day before the first archive's.
  std::string corrected = good_csv();
  corrected.replace(corrected.find(",0,1,"), 5, ",0,9,");
  write_file(archive, support::zip_bytes({{"f.csv", corrected}}));
  const long long earlier = support::mtime_ns(t.work() + day + ".csv") / 1000000000 - 86400;
  const timespec times[2] = {{earlier, 0}, {earlier, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, archive.c_str(), times, 0), 0);
  const bounded_result b = run_bounded(t, {"-u", t.in(), t.work(), t.out()});
  ASSERT_FALSE(b.hung);
  EXPECT_EQ(b.r.status, 0) << b.r.err;
  EXPECT_EQ(read_file(t.work() + day + ".csv"), corrected);
  EXPECT_NE(read_file(t.out() + day + ".1"), first);
  EXPECT_EQ(support::mtime_ns(t.work() + day + ".csv"), earlier * 1000000000LL);
  // Run again: now the times agree and nothing is taken.
  const bounded_result again = run_bounded(t, {"-u", t.in(), t.work(), t.out()});
  EXPECT_NE(again.r.out.find(
                "Up to date: 1 archive not extracted again, 1 CSV file not converted again"),
            std::string::npos)
      << again.r.out;
}

// One stray time stamp, a year after the others, made a dataset of 4 x 126 MB
// of undefined samples with status 0; a first line of 2000-01-01 about 11 GB.
// A span above the limit (31 days, or --max-days) is now refused.
TEST(TarvexHostile, TimeSpanAboveTheLimitIsRefused) {
  struct row {
    const char* what;
    std::string first, last;           // the first and last time stamps of the file
    std::vector<std::string> options;  // before the folders
    std::string limit;                 // in the message; "": converted
  };
  const row rows[] = {
      {"a year later", "2022-01-26 00:00:00", "2023-01-26 00:00:00", {}, "31"},
      {"first line of 2000", "2000-01-01 00:00:00", "2022-01-26 00:00:09", {}, "31"},
      {"31 days and a second", "2022-01-01 00:00:00", "2022-02-01 00:00:01", {}, "31"},
      {"31 days exactly", "2022-01-01 00:00:00", "2022-02-01 00:00:00", {}, ""},
      {"a day and a second, --max-days 1",
       "2022-01-26 00:00:00",
       "2022-01-27 00:00:01",
       {"--max-days", "1"},
       "1"},
      {"a year, --max-days=366",
       "2022-01-26 00:00:00",
       "2023-01-26 00:00:00",
       {"--max-days=366"},
       ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    run_dir t;
    const std::string path = t.work() + day + ".csv";
    write_file(path, r.first + ",0,1,2,3,4\n" + r.last + ",0,1,2,3,4\n");
    std::vector<std::string> args = r.options;
    args.insert(args.end(), {t.in(), t.work(), t.out()});
    const bounded_result b = run_bounded(t, args);
    ASSERT_FALSE(b.hung);
    if (r.limit.empty()) {
      EXPECT_EQ(b.r.status, 0) << b.r.err;
      EXPECT_TRUE(support::exists(t.out() + day + ".ddf"));
      continue;
    }
    const auto utc = [](std::string stamp) { return stamp.replace(10, 1, "T") + "Z"; };
    EXPECT_EQ(b.r.status, 1);
    EXPECT_NE(b.r.err.find("tarvex: " + path + ": time span longer than " + r.limit +
                           " days (--max-days): from " + utc(r.first) + " to " + utc(r.last) +
                           "; find the stray line with: grep -n -e '^" + r.first.substr(0, 10) +
                           "' -e '^" + r.last.substr(0, 10) + "' " + path + "\n"),
              std::string::npos)
        << b.r.err;
    EXPECT_TRUE(support::names(t.out()).empty());
  }
}

}  // namespace
