#include "tarvex/extract.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "tarvex/workspace.h"

extern char** environ;

namespace tarvex {
namespace {

constexpr const char* member_name = "f.csv";
constexpr std::size_t archive_ending = 4;  // ".zip"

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

struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// Runs "unzip archive -d folder" without a shell, standard input from
// /dev/null and its output kept in msgs, and waits for it. A path that begins
// with '-' is handed over with "./" in front, and the wildcard characters * ?
// [ of the archive's file name are bracketed (its backslashes doubled) so that
// unzip matches the archive's own name only. True when unzip ended with
// status 0; otherwise why names how it ended.
bool run_unzip(const std::string& archive, const std::string& folder, messages& msgs,
               std::string& why) {
  std::string a = unzip_archive_arg(archive);
  std::string f = unzip_arg(folder);
  char program[] = "unzip";
  char option[] = "-d";
  char* argv[] = {program, a.data(), option, f.data(), nullptr};
  // unzip's own output is kept like the tool's, so that it stays with its
  // archive; standard input is /dev/null, so that a question of unzip's
  // (replace? continue?) ends it instead of waiting for an answer.
  const file_ptr out(std::tmpfile());
  const file_ptr err(std::tmpfile());
  if (!out || !err) {
    why = "no room for its output: " + reason(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fileno(out.get()), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fileno(err.get()), STDERR_FILENO);
  // A session of its own leaves unzip without a controlling terminal: the
  // password of an encrypted member is asked of /dev/tty, which then fails
  // at once instead of waiting unseen for someone at the terminal.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::vector<char*> env = unzip_environment();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "unzip", &actions, &attr, argv, env.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    why = "cannot start it: " + reason(spawned);
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      why = "cannot wait for it: " + reason(errno);
      return false;
    }
  }
  msgs.raw(messages::to_out, contents(out.get()));
  msgs.raw(messages::to_err, contents(err.get()));
  if (WIFSIGNALED(status))
    why = "ended by signal " + std::to_string(WTERMSIG(status));
  else if (!WIFEXITED(status))
    why = "ended abnormally";
  else if (WEXITSTATUS(status) != 0)
    why = "exit status " + std::to_string(WEXITSTATUS(status));
  return why.empty();
}

}  // namespace

std::string csv_name(const std::string& archive_name) {
  return archive_name.substr(0, archive_name.size() - archive_ending) + ".csv";
}

bool extract_archive(const std::string& in, const std::string& work, const std::string& name,
                     extraction& x, messages& msgs) {
  x.archive = in + name;
  x.csv = work + csv_name(name);
  x.folder.clear();
  int error = 0;
  if (!make_private_folder(work, x.folder, error)) {
    msgs.err("Error extracting ", x.archive, ": cannot make a private folder in ", work, ": ",
             reason(error), '\n');
    return false;
  }
  std::string failure;
  if (!run_unzip(x.archive, x.folder, msgs, failure)) {
    msgs.err("unzip error: unzip ", x.archive, " -d ", work, ": ", failure, '\n');
    return false;
  }
  // An archive may hold a link or a folder under the member's name: read as
  // the day's data, a link would take in whatever it points at (a device
  // that never ends, another day's file).
  const std::string member = x.folder + member_name;
  struct stat st;
  const bool found = lstat(member.c_str(), &st) == 0;
  if (found && !S_ISREG(st.st_mode)) {
    msgs.err("Error: ", member_name, " from ", x.archive, " is not a regular file\n");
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
    msgs.err("Error setting the mode of ", member_name, " from ", x.archive, ": ",
             reason(error_number), '\n');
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
      msgs.err("Error setting the time of ", member_name, " from ", x.archive, ": ", reason(errno),
               '\n');
      return false;
    }
  }
  return true;
}

bool place_csv(extraction& x, messages& msgs) {
  const std::string member = x.folder + member_name;
  const bool moved = std::rename(member.c_str(), x.csv.c_str()) == 0;
  const int e = errno;
  discard(x);
  if (!moved) {
    if (e == ENOENT) {
      msgs.err("Error renaming CSV files: ", x.archive, " holds no member ", member_name, ": ",
               reason(e), '\n');
    } else {
      msgs.err("Error renaming CSV files: ", member_name, " from ", x.archive, " to ", x.csv, ": ",
               reason(e), '\n');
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
