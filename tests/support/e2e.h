// Helpers of the end-to-end tests: temporary folders, running programs with
// their output caught in files, building archives with the real zip, and the
// expected bytes of "f4" data files.
#ifndef TARVEX_TESTS_TOOL_E2E_H
#define TARVEX_TESTS_TOOL_E2E_H

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace e2e {

// The bytes of a file; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  char block[65536];
  ssize_t got = 0;
  while ((got = ::read(fd, block, sizeof block)) > 0)
    bytes.append(block, static_cast<std::size_t>(got));
  close(fd);
  return bytes;
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The five files of dataset <out><base>, header first; "<missing>" for one
// that is not there.
inline std::vector<std::string> dataset(const std::string& out, const std::string& base) {
  std::vector<std::string> files;
  for (const char* ext : {".ddf", ".1", ".2", ".3", ".4"}) {
    const std::string path = out + base + ext;
    files.push_back(exists(path) ? read_file(path) : "<missing>");
  }
  return files;
}

// The modification time of a file in nanoseconds; -1 when it has none.
inline long long mtime_ns(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Names in a folder, sorted.
inline std::vector<std::string> names(const std::string& folder) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// A fresh folder under the system's temporary folder, unique per test, with
// the sub-folders in/, work/ and out/; removed with everything in it.
struct tmp_dir : support::temp_dir {
  tmp_dir() : support::temp_dir("tarvex-e2e") {
    if (path.empty()) throw std::runtime_error("mkdtemp failed");
    for (const char* sub : {"in", "work", "out", "stage"})
      std::filesystem::create_directory(path + "/" + sub);
  }

  std::string in() const { return path + "/in/"; }
  std::string work() const { return path + "/work/"; }
  std::string out() const { return path + "/out/"; }
  std::string stage() const { return path + "/stage/"; }
};

struct result {
  int status = -1;  // exit status, or 128 + the signal
  std::string out;  // standard output
  std::string err;  // standard error
};

struct run_options {
  std::string cwd;           // working directory of the child; empty: unchanged
  std::string path_env;      // PATH of the child; empty: unchanged
  bool merged = false;       // standard error goes into out as well
  std::string capture_dir;   // where the output files go
  long file_size_limit = 0;  // bytes any file of the child may reach (a write past it
                             // fails with EFBIG); 0: no limit
  uid_t run_as = 0;          // a user id (and group id) the child takes, when the test
                             // runs as root; 0: unchanged
};

// A child started by start(), not yet waited for.
struct started {
  pid_t pid = -1;
  std::string out_path, err_path;  // where its output goes
  bool merged = false;
};

// Starts program (found through PATH) with args, standard input /dev/null,
// and returns at once. Each child's output goes to files of its own in
// o.capture_dir.
inline started start(const std::string& program, const std::vector<std::string>& args,
                     const run_options& o) {
  static int count = 0;  // tests start their children from one thread
  const std::string suffix = count++ == 0 ? "" : "-" + std::to_string(count);
  started c;
  c.out_path = o.capture_dir + "/.stdout" + suffix;
  c.err_path = o.capture_dir + "/.stderr" + suffix;
  c.merged = o.merged;
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(c.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = o.merged ? out : open(c.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!o.path_env.empty()) setenv("PATH", o.path_env.c_str(), 1);
    if (o.run_as != 0 && (setgid(o.run_as) != 0 || setuid(o.run_as) != 0)) _exit(126);
    if (o.file_size_limit > 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the child
      const rlimit limit{static_cast<rlim_t>(o.file_size_limit),
                         static_cast<rlim_t>(o.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  c.pid = pid;
  return c;
}

// Waits for a started child and takes its output.
inline result finish(const started& c) {
  int status = 0;
  while (waitpid(c.pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  result r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = read_file(c.out_path);
  if (!c.merged) r.err = read_file(c.err_path);
  std::remove(c.out_path.c_str());
  std::remove(c.err_path.c_str());
  return r;
}

// Runs program (found through PATH) with args, standard input /dev/null.
inline result run(const std::string& program, const std::vector<std::string>& args,
                  const run_options& o) {
  return finish(start(program, args, o));
}

// Runs the built tarvex with three (or any number of) arguments.
inline result tarvex(const tmp_dir& t, const std::vector<std::string>& args,
                     run_options o = run_options()) {
  o.capture_dir = t.path;
  return run(TARVEX_BIN, args, o);
}

inline result tarvex(const tmp_dir& t) {
  return tarvex(t, {t.in(), t.work(), t.out()});
}

// Writes member files into the stage folder and zips them (paths relative to
// the stage folder) into the archive in/<archive> with the real zip.
inline void make_zip(const tmp_dir& t, const std::string& archive,
                     const std::vector<std::pair<std::string, std::string>>& members) {
  // Made under a name of its own: zip appends ".zip" to a name without a dot.
  const std::string made = t.path + "/made.zip";
  std::vector<std::string> args{"-q", "-X", made};
  for (const auto& [name, bytes] : members) {
    const std::filesystem::path p = t.stage() + name;
    std::filesystem::create_directories(p.parent_path());
    write_file(p.string(), bytes);
    args.push_back(name);
  }
  run_options o;
  o.cwd = t.stage();
  o.capture_dir = t.path;
  const result r = run("zip", args, o);
  if (r.status != 0) throw std::runtime_error("zip failed: " + r.out + r.err);
  std::filesystem::rename(made, t.in() + archive);
  std::filesystem::remove_all(t.stage());
  std::filesystem::create_directory(t.stage());
}

// Standard output without the lines of unzip's own progress report.
inline std::string tool_lines(const std::string& out) {
  std::string kept;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t stop = out.find('\n', start);
    stop = stop == std::string::npos ? out.size() : stop + 1;
    const std::string line = out.substr(start, stop - start);
    if (line.rfind("Archive:  ", 0) != 0 && line.rfind("  inflating: ", 0) != 0 &&
        line.rfind(" extracting: ", 0) != 0 && line.rfind("   creating: ", 0) != 0)
      kept += line;
    start = stop;
  }
  return kept;
}

// Calibration factors of X, Y, Z and T, widened from single precision.
const double factor[4] = {static_cast<double>(50.19f), static_cast<double>(51.36f),
                          static_cast<double>(56.53f), 1.0};

// The stored bytes of a missing sample.
inline std::string marker() {
  return std::string("\x99\x76\x16\x7f", 4);
}

// The stored bytes of a defined "f4" sample.
inline std::string f4(double value) {
  const float f = static_cast<float>(value);
  char b[4];
  std::memcpy(b, &f, 4);
  return std::string(b, 4);
}

// A data file of channel k (0..3) for the given raw values per position.
inline std::string channel_bytes(const std::vector<std::optional<double>>& raw, int k) {
  std::string bytes;
  for (const auto& v : raw) bytes += v ? f4(*v * factor[k]) : marker();
  return bytes;
}

// The text of a time of 26.01.2022, second s after midnight, as the tool reports it.
inline std::string time_text(int s) {
  char text[64];
  std::snprintf(text, sizeof text, "26.01.2022 %02d:%02d:%02d.000", s / 3600, s / 60 % 60, s % 60);
  return text;
}

inline std::string times(int first, int last) {
  return "--- Start time : " + time_text(first) + "\n--- End time: " + time_text(last) + "\n";
}

// Standard output of the conversion of work/<file>.csv into out/<file>.
inline std::string converted(const tmp_dir& t, const std::string& file, long samples, long n) {
  return "0% ..........\nReading: " + t.work() + file + ".csv\n30% ..........\nReading done!\n" +
         "Number of CSV samples: " + std::to_string(samples) + "\nSampling: 1s\n" +
         "Number of DDF samples: " + std::to_string(n) + "\nOutput: " + t.out() + file +
         "\nDone!\n";
}

}  // namespace e2e

#endif  // TARVEX_TESTS_TOOL_E2E_H
