// Running programs from the tests: the folders of a run, children started with
// their output caught in files (together, under a file size or address space
// limit, as another user), the built tarvex and ddfinfo, and what tarvex
// reports of a conversion.
#ifndef TARVEX_TESTS_SUPPORT_PROGRAMS_H
#define TARVEX_TESTS_SUPPORT_PROGRAMS_H

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace support {

// A fresh temporary folder with the sub-folders in/, work/ and out/ of a run
// and stage/ for the members of archives being made; removed with everything
// in it.
struct run_dir : temp_dir {
  run_dir() : temp_dir("tarvex-e2e") {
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
  long address_space = 0;    // bytes of address space the child may map (RLIMIT_AS: an
                             // allocation past it fails); 0: no limit
};

// True in a build with AddressSanitizer, whose shadow memory takes more
// address space than any limit a test sets: tests of RLIMIT_AS skip there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif
#else
constexpr bool address_sanitizer = false;
#endif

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
    if (o.address_space > 0) {
      const rlimit limit{static_cast<rlim_t>(o.address_space),
                         static_cast<rlim_t>(o.address_space)};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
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

// Runs the built tarvex with any arguments; its output files go to t's folder.
inline result tarvex(const temp_dir& t, const std::vector<std::string>& args,
                     run_options o = run_options()) {
  o.capture_dir = t.path;
  return run(TARVEX_BIN, args, o);
}

// Runs the built tarvex over the folders of t.
inline result tarvex(const run_dir& t) {
  return tarvex(t, {t.in(), t.work(), t.out()});
}

// Runs the built ddfinfo; its output files go to t's folder.
inline result ddfinfo(const temp_dir& t, const std::vector<std::string>& args) {
  run_options o;
  o.capture_dir = t.path;
  return run(DDFINFO_BIN, args, o);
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

// The text of a time of 26.01.2022, second s after midnight, as tarvex reports it.
inline std::string time_text(int s) {
  char text[64];
  std::snprintf(text, sizeof text, "26.01.2022 %02d:%02d:%02d.000", s / 3600, s / 60 % 60, s % 60);
  return text;
}

// tarvex's report of the time window of a file of 26.01.2022, seconds first..last.
inline std::string times(int first, int last) {
  return "--- Start time : " + time_text(first) + "\n--- End time: " + time_text(last) + "\n";
}

// Standard output of the conversion of work/<file>.csv into out/<file>.
inline std::string converted(const run_dir& t, const std::string& file, long samples, long n) {
  return "0% ..........\nReading: " + t.work() + file + ".csv\n30% ..........\nReading done!\n" +
         "Number of CSV samples: " + std::to_string(samples) + "\nSampling: 1s\n" +
         "Number of DDF samples: " + std::to_string(n) + "\nOutput: " + t.out() + file +
         "\nDone!\n";
}

}  // namespace support

#endif  // TARVEX_TESTS_SUPPORT_PROGRAMS_H
