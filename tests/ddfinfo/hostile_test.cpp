// ddfinfo on hostile datasets: data files named outside the header's folder,
// FIFOs in place of headers and data files, data files shorter than their
// headers say. Each is refused with a message naming what is wrong, status 1,
// and nothing written; none may block (each run is bounded in time).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/ddfinfo/ddfinfo_fixture.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace {

// Runs ddfinfo; a run that has not ended within the bound is killed and
// reported as status -1.
support::result bounded_ddfinfo(const support::run_dir& t, const std::vector<std::string>& args) {
  support::run_options o;
  o.capture_dir = t.path;
  const support::started c = support::start(DDFINFO_BIN, args, o);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (waitpid(c.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(c.pid, SIGKILL);
      support::finish(c);
      return support::result{};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  support::result r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = support::read_file(c.out_path);
  r.err = support::read_file(c.err_path);
  std::remove(c.out_path.c_str());
  std::remove(c.err_path.c_str());
  return r;
}

// Replaces the first `from` in the file at path by `to`.
void edit(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = support::read_file(path);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  support::write_file(path, text);
}

// A FIFO in place of the data file of channel 2.
std::string fifo_data_file(const std::string&, const std::string& base) {
  std::remove((base + ".2").c_str());
  mkfifo((base + ".2").c_str(), 0600);
  return base;
}

TEST(HostileDataset, RefusedWithItsFaultNamedAndNothingWritten) {
  enum kind { csv, ddf_copy, summary };
  struct row {
    const char* what;
    kind export_as;
    // Spoils the dataset at base (a path without ".ddf") in folder dir; gives
    // the DATASET argument.
    std::string (*spoil)(const std::string& dir, const std::string& base);
    // The whole standard error, with "DIR" for the folder.
    const char* err;
  };
  const row rows[] = {
      {"a data file up and out of the folder", csv,
       [](const std::string& dir, const std::string& base) {
         support::write_file(dir + "/secret", "root:x:0:0");
         edit(base + ".ddf", "file{h.2}", "file{../out/secret}");
         return base;
       },
       "ddfinfo: DIR/h: a channel's data file is not a plain file name in the header's own "
       "folder: ../out/secret\n"},
      {"a data file named by an absolute path", ddf_copy,
       [](const std::string& dir, const std::string& base) {
         support::write_file(dir + "/secret", "root:x:0:0");
         edit(base + ".ddf", "file{h.2}", "file{" + dir + "/secret}");
         return base;
       },
       "ddfinfo: DIR/h: a channel's data file is not a plain file name in the header's own "
       "folder: DIR/secret\n"},
      {"a FIFO as the header", csv,
       [](const std::string& dir, const std::string&) {
         mkfifo((dir + "/f.ddf").c_str(), 0600);
         return dir + "/f";
       },
       "ddfinfo: DIR/f: the header is not a regular file\n"},
      {"a FIFO as a data file", csv, fifo_data_file,
       "ddfinfo: DIR/h: channel 2 (Y): the data file is not a regular file: DIR/h.2\n"
       "ddfinfo: nothing exported\n"},
      {"a FIFO as a data file, summarised", summary, fifo_data_file,
       nullptr},  // the summary tells it among its lines
      {"a data file shorter than the header says", ddf_copy,
       [](const std::string&, const std::string& base) {
         truncate((base + ".2").c_str(), 5);
         return base;
       },
       "ddfinfo: DIR/h: channel 2 (Y): the data file is shorter than the header says: DIR/h.2\n"
       "ddfinfo: nothing exported\n"},
      {"a header of 50,000 channels", summary,
       [](const std::string&, const std::string& base) {
         std::string sections;
         for (int k = 3; k <= 50000; ++k)
           sections += "[channel]\n code{f4} file{h." + std::to_string(k) + "}\n";
         edit(base + ".ddf", "[]", sections + "[]");
         return base;
       },
       "ddfinfo: DIR/h: the header declares more channels than a dataset may have\n"},
      {"a 1 KB dataset whose header claims 2^31 - 1 samples", ddf_copy,
       [](const std::string&, const std::string& base) {
         edit(base + ".ddf", "length{3}", "length{2147483647}");
         edit(base + ".ddf", "length{3}", "length{2147483647}");
         return base;
       },
       "ddfinfo: DIR/h: channel 1 (X): the data file is shorter than the header says: DIR/h.1\n"
       "ddfinfo: nothing exported\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    support::run_dir t;
    const std::string dir = t.path + "/out";
    const std::string base = dir + "/h";
    fixture::dataset s;
    s.start = "24.03.2023 00:00:00";
    s.channels = {{"X", "nT", 3, 1, 0, {1, 2, 3}}, {"Y", "nT", 3, 1, 0, {4, 5, 6}}};
    fixture::write(base, s);
    const std::string dataset = r.spoil(dir, base);
    const std::string target = t.path + "/copy";
    std::vector<std::string> args;
    if (r.export_as == csv) args = {"--csv", target};
    if (r.export_as == ddf_copy) args = {"--ddf", target};
    args.push_back(dataset);
    const support::result got = bounded_ddfinfo(t, args);
    EXPECT_EQ(got.status, 1) << "-1: still running after the time bound\n" << got.err;
    if (r.spoil == fifo_data_file && r.export_as == summary) {
      EXPECT_NE(got.out.find("the data file is not a regular file"), std::string::npos)
          << got.out << got.err;
    } else {
      std::string want = r.err;
      for (std::size_t at; (at = want.find("DIR")) != std::string::npos;) want.replace(at, 3, dir);
      EXPECT_EQ(got.err, want);
    }
    EXPECT_EQ(got.out.find("root:x"), std::string::npos);
    EXPECT_EQ(support::names(t.path), (std::vector<std::string>{"in", "out", "stage", "work"}))
        << "nothing written";
  }
}

// Out of memory for real, under an address space limit (RLIMIT_AS), over a
// header of 300 channels: every limit from one too small up to the first
// that suffices ends the run with a message and status 1, and leaves
// nothing where the export goes (an out-of-memory --csv left its temporary
// file there).
TEST(HostileDataset, OutOfMemoryEndsWithAMessageAndNothingWritten) {
  if (support::address_sanitizer) GTEST_SKIP() << "AddressSanitizer needs more address space";
  const long mib = 1L << 20;
  support::run_dir t;
  fixture::dataset s;
  for (int k = 0; k < 300; ++k)
    s.channels.push_back({"C" + std::to_string(k), "nT", 3, 1, 0, std::vector<double>(100, k)});
  fixture::write(t.out() + "wide", s);
  const std::vector<std::string> exports[] = {{}, {"--csv", "x.csv"}, {"--ddf", "x"}};
  for (const std::vector<std::string>& e : exports) {
    SCOPED_TRACE(e.empty() ? "summary" : e[0]);
    std::filesystem::remove_all(t.work());
    std::filesystem::create_directory(t.work());
    std::vector<std::string> args = e;
    if (!e.empty()) args[1] = t.work() + e[1];
    args.push_back(t.out() + "wide");
    support::run_options o;
    o.capture_dir = t.path;
    long limit = 16 * mib;
    for (; limit <= 1024 * mib; limit += 4 * mib) {
      SCOPED_TRACE(limit / mib);
      o.address_space = limit;
      const support::result r = support::run(DDFINFO_BIN, args, o);
      if (r.status == 0) break;
      EXPECT_EQ(r.status, 1);
      // Or memory ran out as the data files were opened: each is named with
      // the system's reason, and the export refused.
      const std::vector<std::string> lines = support::lines_of(r.err);
      const std::string no_memory = std::string(": ") + std::strerror(ENOMEM);
      bool refused = lines.size() > 1 && lines.back() == "ddfinfo: nothing exported";
      for (std::size_t i = 0; refused && i + 1 < lines.size(); ++i)
        refused =
            lines[i].size() > no_memory.size() &&
            lines[i].compare(lines[i].size() - no_memory.size(), no_memory.size(), no_memory) == 0;
      EXPECT_TRUE(r.err == "ddfinfo: out of memory\n" || refused) << r.err;
      EXPECT_TRUE(support::names(t.work()).empty());
    }
    EXPECT_GT(limit, 16 * mib) << "the first limit is not too small";
    ASSERT_LE(limit, 1024 * mib) << "no limit let the run end";
  }
}

}  // namespace
