#include "dataset/place.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "datetime/ascii.h"

namespace ddf_place {
namespace {

constexpr const char* random_part = "XXXXXX";  // mkdtemp's pattern
constexpr std::size_t random_length = 6;
constexpr mode_t private_mode = 0700;  // the mode mkdtemp gives
// Private folders made in a row when each one is taken away at once by a
// process that removes leftovers.
constexpr int make_attempts = 4;
// The folder, inside the private one, of the old files kept while the new
// dataset is put in place.
constexpr const char* old_folder = "old/";

// The system's description of an error number.
std::string description(int error_number) {
  char text[256];
  // The GNU strerror_r returns its text, which may or may not be in text.
  return strerror_r(error_number, text, sizeof text);
}

// Flushes files to disk; the index of the one that failed, with its error
// number, or paths.size(). The writeback of all of them is started first, so
// that the disk takes them together and one journal commit serves them all.
std::size_t sync_files(const std::vector<std::string>& paths, int& error) {
  std::vector<int> fds;
  std::size_t failed = paths.size();
  for (const std::string& p : paths) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      failed = fds.size();
      error = errno;
      break;
    }
    fds.push_back(fd);
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);  // a hint: fdatasync below decides
  }
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (failed == paths.size() && fdatasync(fds[i]) != 0) {
      failed = i;
      error = errno;
    }
    ::close(fds[i]);
  }
  return failed;
}

// Opens a folder (not a link to one) and takes its lock; the descriptor, or
// -1 with the system's error number (EWOULDBLOCK: another process holds it).
int lock_folder(const std::string& path, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    error = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

// The name a private folder of this prefix has: prefix and six of mkdtemp's
// characters.
bool private_name(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + random_length || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     ascii::is_alnum);
}

// A name of a file of the dataset whose file name is file: its header or a
// numbered data file.
bool dataset_file_name(const std::string& name, const std::string& file) {
  if (name.size() <= file.size() + 1 || name.compare(0, file.size(), file) != 0 ||
      name[file.size()] != '.')
    return false;
  if (name == file + iddf::ext) return true;
  const std::string ending = name.substr(file.size() + 1);
  return std::all_of(ending.begin(), ending.end(), ascii::is_digit);
}

// The folder holds nothing but regular files of the dataset whose file name
// is file and, with old, a folder "old/" of such files.
bool holds_only_dataset(const std::string& path, const std::string& file, bool old) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return false;
  std::vector<std::string> entries;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") entries.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : entries) {
    struct stat st;
    const std::string entry = path + '/' + name;
    if (lstat(entry.c_str(), &st) != 0) return false;
    const bool dataset_file = S_ISREG(st.st_mode) && dataset_file_name(name, file);
    const bool old_files = old && S_ISDIR(st.st_mode) && name + '/' == old_folder &&
                           holds_only_dataset(entry, file, false);
    if (!dataset_file && !old_files) return false;
  }
  return true;
}

}  // namespace

void remove_leftovers(const std::string& target, const std::string& prefix) {
  const std::string dir = common_errors::strpath(target);
  const std::string file = common_errors::strfile(target);
  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> found;
  while (const dirent* e = readdir(listing)) {
    if (private_name(e->d_name, prefix)) found.emplace_back(e->d_name);
  }
  closedir(listing);
  for (const std::string& name : found) {
    const std::string path = dir + name;
    int error = 0;
    // Held: its process is still at work. The lock is kept until the folder
    // is gone, so that a process that has only just made it sees it taken
    // and makes another.
    const int fd = lock_folder(path, error);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 07777) == private_mode &&
        holds_only_dataset(path, file, true)) {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
    ::close(fd);
  }
}

std::string data_file(const std::string& base, int channel) {
  return base + "." + std::to_string(channel);
}

std::vector<std::string> files(const std::string& base, const std::vector<int>& channels) {
  std::vector<std::string> all;
  all.reserve(channels.size() + 1);
  for (const int c : channels) all.push_back(data_file(base, c));
  all.push_back(base + iddf::ext);
  return all;
}

bool flush_folder(const std::string& folder, int& error) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  const bool ok = fsync(fd) == 0;
  error = ok ? 0 : errno;
  ::close(fd);
  return ok;
}

staged::~staged() {
  drop();
}

staged::staged(staged&& other) noexcept {
  *this = std::move(other);
}

staged& staged::operator=(staged&& other) noexcept {
  if (this == &other) return *this;
  drop();
  target_base = std::move(other.target_base);
  folder = std::move(other.folder);
  held = other.held;
  other.held = -1;
  staged_base = std::move(other.staged_base);
  channels = std::move(other.channels);
  status = other.status;
  error = other.error;
  path = std::move(other.path);
  incomplete = other.incomplete;
  other.folder.clear();
  other.status = ddf_status::nothing_staged;
  return *this;
}

bool staged::fail(int failure, int error_number, const std::string& concerned) {
  status = failure;
  error = error_number;
  path = concerned;
  return false;
}

bool staged::stage(const std::string& target, const std::vector<int>& numbers,
                   const std::string& prefix) {
  drop();
  target_base = target;
  channels = numbers;
  error = 0;
  path.clear();
  incomplete = false;
  const std::string dir = common_errors::strpath(target);
  int e = 0;
  if (!make_folder(dir, prefix, e)) return fail(ddf_status::stage_failed, e, dir);
  staged_base = folder + common_errors::strfile(target);
  status = ddf_status::ready;
  return true;
}

bool staged::flush() {
  if (status != ddf_status::ready) return false;
  const std::vector<std::string> made = files(staged_base, channels);
  int e = 0;
  const std::size_t failed = sync_files(made, e);
  if (failed < made.size()) return fail(ddf_status::flush_failed, e, made[failed]);
  return true;
}

bool staged::make_folder(const std::string& dir, const std::string& prefix, int& error_number) {
  for (int attempt = 0; attempt < make_attempts; ++attempt) {
    std::string pattern = dir + prefix + random_part;
    if (mkdtemp(pattern.data()) == nullptr) {
      error_number = errno;
      return false;
    }
    // Between mkdtemp and the lock another process may take the new folder
    // for a leftover: it then holds it, or has removed it already.
    int e = 0;
    const int fd = lock_folder(pattern, e);
    struct stat st;
    if (fd < 0 && (e == EWOULDBLOCK || e == ENOENT)) continue;
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    // A file system without locks: nothing there can take it away either,
    // since removing a leftover needs its lock.
    held = fd;
    folder = pattern + '/';
    return true;
  }
  error_number = EAGAIN;
  return false;
}

std::vector<std::string> staged::surplus() const {
  std::vector<std::string> found;
  const std::string header = target_base + iddf::ext;
  // Only a regular file is read: a pipe under the header's name would wait.
  struct stat st;
  if (stat(header.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return found;
  const iddf old(header);
  if (old.Status() != ddf_status::ready) return found;
  for (const auto& c : old.chans) {
    const bool kept = std::find(channels.begin(), channels.end(), c->channel) != channels.end();
    // A data file under another name than the standard one is not touched.
    if (!kept && c->path == data_file(target_base, c->channel)) found.push_back(c->path);
  }
  return found;
}

bool staged::keep_old(const std::vector<std::string>& places, std::vector<bool>& kept) {
  const std::string old = folder + old_folder;
  kept.assign(places.size(), false);
  for (std::size_t i = 0; i < places.size(); ++i) {
    // What is not there needs no keeping, and a folder in the way is no file
    // of a dataset (the renames fail on it, or remove takes an empty one).
    struct stat st;
    if (lstat(places[i].c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      return fail(ddf_status::keep_failed, errno, places[i]);
    }
    if (S_ISDIR(st.st_mode)) continue;
    if (mkdir(old.c_str(), 0700) != 0 && errno != EEXIST)
      return fail(ddf_status::keep_failed, errno, places[i]);
    if (link(places[i].c_str(), (old + common_errors::strfile(places[i])).c_str()) != 0)
      return fail(ddf_status::keep_failed, errno, places[i]);
    kept[i] = true;
  }
  return true;
}

bool staged::put_back(const std::vector<std::string>& places, const std::vector<bool>& kept,
                      std::size_t placed) {
  const std::string old = folder + old_folder;
  // The data files first: the old header comes back only over its own data.
  for (std::size_t i = 0; i < placed; ++i) {
    const bool back = kept[i] ? std::rename((old + common_errors::strfile(places[i])).c_str(),
                                            places[i].c_str()) == 0
                              : unlink(places[i].c_str()) == 0;
    if (!back) return false;
  }
  const std::size_t h = places.size() - 1;
  return !kept[h] ||
         std::rename((old + common_errors::strfile(places[h])).c_str(), places[h].c_str()) == 0;
}

bool staged::put_in_place() {
  if (status != ddf_status::ready) return false;
  const std::vector<std::string> gone = surplus();
  const std::vector<std::string> made = files(staged_base, channels);
  const std::vector<std::string> places = files(target_base, channels);
  const std::string& header = places.back();
  // The old header and the old files that the new ones replace stay reachable
  // in the private folder until the new dataset is in place.
  std::vector<bool> kept;
  if (!keep_old(places, kept)) return false;
  // From here until the last rename the dataset has no header: a reader
  // sees it as absent, never as the old header over new data.
  if (std::remove(header.c_str()) != 0 && errno != ENOENT)
    return fail(ddf_status::remove_failed, errno, header);
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (std::rename(made[i].c_str(), places[i].c_str()) != 0) {
      fail(ddf_status::rename_failed, errno, places[i]);
      incomplete = !put_back(places, kept, i);
      return false;
    }
  }
  for (const std::string& g : gone) unlink(g.c_str());
  return true;
}

void staged::drop() {
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  if (held >= 0) ::close(held);  // after the folder is gone: nobody takes it before
  held = -1;
  folder.clear();
  staged_base.clear();
  if (status == ddf_status::ready) status = ddf_status::nothing_staged;
}

std::string staged::why() const {
  if (status == ddf_status::ready) return std::string();
  std::string text = place_status_text(status);
  text += " " + path + ": " + description(error);
  if (incomplete)
    text += "; the dataset at " + target_base + " is now incomplete: it has no header";
  else if (status == ddf_status::rename_failed)
    text += "; the dataset at " + target_base + " is left as it was";
  return text;
}

}  // namespace ddf_place
