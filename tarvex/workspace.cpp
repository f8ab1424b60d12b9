/*
 * Checks that a folder can be listed and written, takes exclusive non-blocking flock locks on
 * folders through descriptors of the folders themselves, makes and removes mkdtemp folders named
 * with private_prefix, and tells a file's kind from a descriptor opened without blocking. Each
 * step that can fail returns false or absent and leaves errno in error. folder_locks keeps every
 * locking descriptor open until it is destroyed, because closing one releases its lock, and
 * records device and inode pairs so that one folder is locked only once.
 */
#include "tarvex/workspace.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tarvex {

bool check_folder(const std::string& path, bool writable, int& error) {
  error = 0;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    error = errno;
  } else if (!S_ISDIR(st.st_mode)) {
    error = ENOTDIR;
  } else if (DIR* dir = opendir(path.c_str()); dir == nullptr) {
    error = errno;
  } else {
    closedir(dir);
    // Write permission alone does not let entries be made or renamed in a folder; search
    // permission (X_OK) is needed as well.
    if (writable && access(path.c_str(), W_OK | X_OK) != 0) error = errno;
  }
  return error == 0;
}

folder_locks::~folder_locks() {
  for (const int fd : fds) ::close(fd);
}

bool folder_locks::lock(const std::string& folder, int& error) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = errno;
    ::close(fd);
    return false;
  }
  // Two descriptors of one folder would each wait for the other's lock.
  for (const auto& [dev, ino] : held) {
    if (dev == st.st_dev && ino == st.st_ino) {
      ::close(fd);
      return true;
    }
  }
  // With LOCK_NB a lock held elsewhere fails at once with EWOULDBLOCK instead of waiting; only
  // EINTR is retried.
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    error = errno;
    ::close(fd);
    return false;
  }
  fds.push_back(fd);
  held.emplace_back(st.st_dev, st.st_ino);
  return true;
}

bool make_private_folder(const std::string& folder, std::string& made, int& error) {
  // folder ends with '/', so the pattern names an entry inside it; mkdtemp replaces the six Xs and
  // creates the folder with mode 0700.
  std::string pattern = folder + private_prefix + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    error = errno;
    return false;
  }
  made = pattern + '/';
  return true;
}

void remove_private_folder(const std::string& path) {
  std::error_code ec;
  // The error_code overload keeps remove_all from throwing; its failure is dropped.
  std::filesystem::remove_all(path, ec);
}

void remove_leftovers(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> found;
  const std::size_t prefix_length = std::strlen(private_prefix);
  while (const dirent* entry = readdir(dir)) {
    // The "." and ".." entries never match the prefix, so remove_all is never given the folder
    // itself or its parent.
    if (std::strncmp(entry->d_name, private_prefix, prefix_length) == 0)
      found.emplace_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : found) remove_private_folder(folder + name);
}

entry_kind file_kind(const std::string& path, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return entry_kind::absent;
  }
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  // errno is copied whether or not fstat failed; it tells the cause only when the result is
  // absent.
  error = errno;
  ::close(fd);
  if (!known) return entry_kind::absent;
  return S_ISREG(st.st_mode) ? entry_kind::regular : entry_kind::other;
}

}  // namespace tarvex
