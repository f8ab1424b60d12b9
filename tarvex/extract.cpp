#include "tarvex/extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "tarvex/child.h"
#include "tarvex/workspace.h"
#include "tarvex/zip_directory.h"

extern char** environ;

namespace tarvex {
namespace {

constexpr const char* member_name = "f.csv";
constexpr std::size_t archive_ending = 4;  // ".zip"
// unzip's exit status when no member matches the names it was given.
constexpr int unzip_no_match = 11;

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

// Everything written to f, from its start.
std::string contents(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, got);
  return text;
}

// The environment of the caller without unzip's own variables: UNZIP and
// UNZIPOPT hold default options, and "-:" among them would let a member
// named "../x" be written outside the private folder.
std::vector<char*> unzip_environment() {
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.rfind("UNZIP=", 0) == 0 || entry.rfind("UNZIPOPT=", 0) == 0) continue;
    env.push_back(*e);
  }
  env.push_back(nullptr);
  return env;
}

// The mode a file newly made in folder gets: 0666 less the umask. Found by
// making one, since reading the umask means setting it, for every thread.
bool new_file_mode(const std::string& folder, mode_t& mode, int& error) {
  const std::string probe = folder + private_prefix + "mode";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return false;
  }
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  error = errno;
  ::close(fd);
  ::unlink(probe.c_str());
  mode = st.st_mode & 07777;
  return known;
}

// The unzip that a search of PATH would start: the first regular file named
// unzip that may be executed, in the folders of PATH in order (without PATH,
// the system's default /bin:/usr/bin). Searched once per run, since each
// search costs a failed system call per folder before it. "" when the search
// meets a folder it cannot tell about (an empty entry, the current folder,
// or an error other than "no such file"): unzip is then started by name.
std::string unzip_on_path() {
  const char* const path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/bin:/usr/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string_view::npos) end = folders.size();
    const std::string_view folder = folders.substr(start, end - start);
    if (folder.empty() || folder[0] != '/') return std::string();
    const std::string candidate = std::string(folder) + "/unzip";
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0) {
      if (S_ISREG(st.st_mode) && faccessat(AT_FDCWD, candidate.c_str(), X_OK, AT_EACCESS) == 0) {
        return candidate;
      }
    } else if (errno != ENOENT && errno != ENOTDIR && errno != EACCES) {
      return std::string();
    }
    start = end + 1;
  }
  return std::string();
}

struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// What one run of unzip wrote and how it ended.
struct unzip_run {
  std::string out, err;  // its standard output and error
  int status = -1;       // its exit status; -1 when it did not exit
  std::string why;       // how it failed; "" after exit status 0
};

// Runs unzip with args without a shell, standard input from /dev/null, and
// waits for it. True when it ended with status 0; otherwise r.why names how
// it ended.
bool run_unzip(std::vector<std::string> args, unzip_run& r) {
  std::vector<char*> argv;
  char program[] = "unzip";
  argv.push_back(program);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const file_ptr out(std::tmpfile());
  const file_ptr err(std::tmpfile());
  if (!out || !err) {
    r.why = "no room for its output: " + reason(errno);
    return false;
  }
  // Its input is /dev/null and it runs in a session of its own (see
  // start_child): a question of unzip's, or the password of an encrypted
  // member, ends it at once instead of waiting unseen for an answer.
  std::vector<char*> env = unzip_environment();
  const int out_fd = fileno(out.get()), err_fd = fileno(err.get());
  // The path found once per run; should starting it fail (it went away, it
  // cannot be executed), the search by name tells why, as it always did.
  static const std::string found = unzip_on_path();
  pid_t pid = 0;
  int spawned = ENOENT;
  if (!found.empty())
    spawned = start_child(found.c_str(), argv.data(), env.data(), out_fd, err_fd, pid);
  if (spawned != 0) spawned = start_child("unzip", argv.data(), env.data(), out_fd, err_fd, pid);
  if (spawned != 0) {
    r.why = "cannot start it: " + reason(spawned);
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      r.why = "cannot wait for it: " + reason(errno);
      return false;
    }
  }
  r.out = contents(out.get());
  r.err = contents(err.get());
  if (WIFSIGNALED(status)) {
    r.why = "ended by signal " + std::to_string(WTERMSIG(status));
  } else if (!WIFEXITED(status)) {
    r.why = "ended abnormally";
  } else {
    r.status = WEXITSTATUS(status);
    if (r.status != 0) r.why = "exit status " + std::to_string(r.status);
  }
  return r.why.empty();
}

// The total size in bytes that "unzip -l" lists on its last line
// ("     30                     1 file"); false when there is none.
bool listed_total(const std::string& listing, std::uint64_t& total) {
  std::size_t end = listing.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return false;
  const std::size_t start = listing.rfind('\n', end) + 1;  // 0 on the first line
  const std::string_view last(listing.data() + start, end + 1 - start);
  const std::size_t digits = last.find_first_not_of(' ');
  if (digits == std::string_view::npos) return false;
  const char* const first = last.data() + digits;
  const char* const stop = last.data() + last.size();
  const auto [after, ec] = std::from_chars(first, stop, total);
  // A size beyond 64 bits is larger than any limit.
  if (ec == std::errc::result_out_of_range) {
    total = UINT64_MAX;
    return true;
  }
  return ec == std::errc() && after != stop && *after == ' ';
}

// Lists the archive's "f.csv", refuses it when larger than max_csv bytes and
// extracts it alone into x.folder, with the time and mode the CSV file gets.
// True when done or when the archive holds no "f.csv"; false after a
// failure, reported in msgs.
bool extract_member(const std::string& work, std::uint64_t max_csv, extraction& x, messages& msgs) {
  const std::string archive = unzip_archive_arg(x.archive);
  const auto unzip_failed = [&](const unzip_run& r, const std::string& why) {
    msgs.raw(messages::to_out, r.out);
    msgs.raw(messages::to_err, r.err);
    msgs.err("unzip error: unzip ", x.archive, " -d ", work, '\n');
    msgs.tell({x.archive, ""}, "cannot extract its " + std::string(member_name), "unzip " + why);
    return false;
  };
  // Sizes first, from the archive's own directory: nothing is written for an
  // archive that says its member is too large. A plain archive's directory
  // is read here; any other is listed by unzip, which tells what is wrong.
  std::uint64_t size = 0;
  if (!zip_member_size(x.archive, member_name, size)) {
    unzip_run listing;
    if (!run_unzip({"-l", archive, member_name}, listing)) {
      if (listing.status == unzip_no_match) return true;
      return unzip_failed(listing, listing.why);
    }
    if (!listed_total(listing.out, size)) return unzip_failed(listing, "no size in its listing");
  }
  if (size > max_csv) {
    msgs.tell({x.archive, ""}, "not extracted: its " + std::string(member_name) + " is " +
                                   std::to_string(size) + " bytes, more than the limit of " +
                                   std::to_string(max_csv) + " (--max-csv-size)");
    return false;
  }
  unzip_run extracted;
  const bool ran = run_unzip({archive, member_name, "-d", unzip_arg(x.folder)}, extracted);
  if (!ran) return unzip_failed(extracted, extracted.why);
  msgs.raw(messages::to_out, extracted.out);
  msgs.raw(messages::to_err, extracted.err);
  // An archive may hold a link or a folder under the member's name: read as
  // the day's data, a link would take in whatever it points at (a device
  // that never ends, another day's file).
  const std::string member = x.folder + member_name;
  struct stat st;
  const bool found = lstat(member.c_str(), &st) == 0;
  if (found && !S_ISREG(st.st_mode)) {
    msgs.tell({member_name, x.archive}, "not extracted: not a regular file");
    return false;
  }
  // The archive's mode is not taken: 04777 would make the CSV file anyone's
  // to change before it is converted, 000 unreadable to its owner.
  mode_t mode = 0;
  int error_number = 0;
  bool moded = !found || new_file_mode(x.folder, mode, error_number);
  if (found && moded && chmod(member.c_str(), mode) != 0) {
    error_number = errno;
    moded = false;
  }
  if (!moded) {
    msgs.tell({member_name, x.archive}, "cannot set its mode", reason(error_number));
    return false;
  }
  // unzip gives the member the time stored in the archive: a local time
  // without zone, rounded to two seconds, possibly ahead of the clock. The
  // CSV file takes the archive's own time instead, so that "changed after its
  // dataset was written" means the same for both.
  struct stat archive_stat;
  if (found && stat(x.archive.c_str(), &archive_stat) == 0) {
    const timespec times[2] = {archive_stat.st_atim, archive_stat.st_mtim};
    if (utimensat(AT_FDCWD, member.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
      msgs.tell({member_name, x.archive}, "cannot set its time", reason(errno));
      return false;
    }
  }
  return true;
}

}  // namespace

std::string csv_name(const std::string& archive_name) {
  return archive_name.substr(0, archive_name.size() - archive_ending) + ".csv";
}

bool extract_archive(const std::string& in, const std::string& work, const std::string& name,
                     std::uint64_t max_csv, extraction& x, messages& msgs) {
  x.archive = in + name;
  x.csv = work + csv_name(name);
  x.folder.clear();
  int error = 0;
  // unzip would wait on a FIFO for a writer, or read a device without end.
  if (file_kind(x.archive, error) == entry_kind::other) {
    msgs.tell({x.archive, ""}, "not extracted: not a regular file");
    return false;
  }
  if (!make_private_folder(work, x.folder, error)) {
    msgs.tell({x.archive, ""}, "not extracted: cannot make a private folder in " + work,
              reason(error));
    return false;
  }
  // A failed extraction's folder goes at once: what it holds may fill WORK
  // for every archive after it.
  if (!extract_member(work, max_csv, x, msgs)) {
    discard(x);
    return false;
  }
  return true;
}

bool place_csv(extraction& x, messages& msgs) {
  const std::string member = x.folder + member_name;
  const bool moved = std::rename(member.c_str(), x.csv.c_str()) == 0;
  const int e = errno;
  discard(x);
  if (!moved) {
    // No member to rename is no failure of the system: the archive lacks it.
    if (e == ENOENT) {
      msgs.err("Error renaming CSV files\n");
      msgs.tell({x.archive, ""}, "holds no member " + std::string(member_name));
    } else {
      msgs.err("Error renaming CSV files: ", reason(e), '\n');
      msgs.tell({x.csv, x.archive}, "cannot rename its " + std::string(member_name) + " into place",
                reason(e));
    }
    return false;
  }
  msgs.out("Unziped CSV file -> ", x.csv, '\n');
  return true;
}

void discard(extraction& x) {
  if (!x.folder.empty()) remove_private_folder(x.folder);
  x.folder.clear();
}

}  // namespace tarvex
