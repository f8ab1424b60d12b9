// Hostile files met by a run, end to end: lines too long to hold, archives,
// CSV files and headers that are no regular files, archives that ask for a
// password, an unzip told by the environment to keep "../", huge or odd
// members. Every run here has a time bound: a run that would wait forever
// is killed and fails its test.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/tarvex/robustness.h"

namespace {

using e2e::read_file;
using e2e::tmp_dir;
using e2e::write_file;

constexpr int bound_seconds = 30;  // far above any run here; a hang passes it

struct bounded_result {
  e2e::result r;
  bool hung = false;  // killed at the bound
  long peak_kib = 0;  // the child's peak resident memory
};

// Runs the built tarvex with args, killing it when it passes the bound.
bounded_result run_bounded(const tmp_dir& t, const std::vector<std::string>& args,
                           e2e::run_options o = e2e::run_options()) {
  o.capture_dir = t.path;
  const e2e::started c = e2e::start(TARVEX_BIN, args, o);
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

bounded_result run_bounded(const tmp_dir& t) {
  return run_bounded(t, {t.in(), t.work(), t.out()});
}

const std::string day = "QX317_20220126_0000";  // the name of every file here, without ending
const std::string first_line = "2022-01-26 00:00:00,0,1,2,3,4\n";
const std::string last_line = "2022-01-26 00:00:09,0,5,6,7,8\n";

// A line of 256 MB without a line end was held whole (790 MB peak): now it is
// passed over as it streams by and counts as a sample that is not placed.
TEST(TarvexHostile, EndlessLineIsPassedOverWithoutBeingHeld) {
  tmp_dir t;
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
  tmp_dir t;
  write_file(t.in() + day + ".zip",
             rob::zip_bytes({{"f.csv", good_csv()}, {"../../escape.txt", "out"}}));
  for (const char* variable : {"UNZIP", "UNZIPOPT"}) {
    SCOPED_TRACE(variable);
    ASSERT_EQ(setenv(variable, "-:", 1), 0);
    const bounded_result b = run_bounded(t);
    unsetenv(variable);
    ASSERT_FALSE(b.hung);
    EXPECT_FALSE(e2e::exists(t.path + "/escape.txt")) << b.r.out << b.r.err;
    std::remove((t.path + "/escape.txt").c_str());
  }
}

}  // namespace
