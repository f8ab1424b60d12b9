#include "tarvex/extract.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "tarvex/folders.h"

extern char** environ;

namespace tarvex {
namespace {

// A path that the child must not take for an option.
std::string unzip_arg(const std::string& path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

// unzip reads the file name of its archive argument as a wildcard pattern:
// "day[1].zip" would extract day1.zip and "x*.zip" every archive it matches.
// In a name that holds a pattern character each one stands alone in brackets
// and a backslash, the pattern's escape, is doubled, so that the name matches
// only itself. The folder part is taken as it stands.
std::string unzip_archive_arg(const std::string& path) {
  const std::string arg = unzip_arg(path);
  const std::size_t name = arg.rfind('/') + 1;  // 0 without a folder part
  if (arg.find_first_of("*?[", name) == std::string::npos) return arg;
  std::string pattern = arg.substr(0, name);
  for (std::size_t i = name; i < arg.size(); ++i) {
    const char c = arg[i];
    if (c == '*' || c == '?' || c == '[') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else if (c == '\\') {
      pattern += "\\\\";
    } else {
      pattern += c;
    }
  }
  return pattern;
}

}  // namespace

bool run_unzip(const std::string& archive, const std::string& folder) {
  std::string a = unzip_archive_arg(archive);
  std::string f = unzip_arg(folder);
  char program[] = "unzip";
  char option[] = "-d";
  char* argv[] = {program, a.data(), option, f.data(), nullptr};
  // The child inherits the streams: what was written so far goes first.
  std::cout.flush();
  std::fflush(stdout);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "unzip", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  if (WIFSIGNALED(status)) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int extract(const std::string& in, const std::string& work) {
  const std::string member = work + "f.csv";
  for (const std::string& name : read_zip_dir(in)) {
    const std::string archive = in + name;
    const std::string csv = work + name.substr(0, name.size() - 4) + ".csv";
    // A member left by an earlier run must not pass for this archive's
    // content; removing it also keeps unzip from asking whether to replace it.
    if (unlink(member.c_str()) != 0 && errno != ENOENT) {
      const int e = errno;
      std::cerr << "Error removing the old " << member << ": " << std::strerror(e) << '\n';
      return 1;
    }
    if (!run_unzip(archive, work)) {
      std::cerr << "unzip error: unzip " << archive << " -d " << work << '\n';
      return 1;
    }
    // An archive may hold a link or a folder under the member's name: read as
    // the day's data, a link would take in whatever it points at (a device
    // that never ends, another day's file).
    struct stat st;
    if (lstat(member.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      std::cerr << "Error: " << member << " from " << archive << " is not a regular file\n";
      return 1;
    }
    if (std::rename(member.c_str(), csv.c_str()) != 0) {
      const int e = errno;
      std::cerr << "Error renaming CSV files: " << std::strerror(e) << '\n';
      return 1;
    }
    std::cout << "Unziped CSV file -> " << csv << '\n';
  }
  return 0;
}

}  // namespace tarvex
