#include "tarvex/publish.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "dataset/ddf.h"
#include "tarvex/channels.h"
#include "tarvex/messages.h"

namespace tarvex {
namespace {

std::string failed(const char* what, const std::string& path, int e) {
  return std::string(what) + " " + path + ": " + reason(e);
}

// Flushes files to disk; "" or what failed. The writeback of all of them is
// started first, so that the disk takes them together and one journal
// commit serves them all.
std::string sync_files(const std::vector<std::string>& paths) {
  std::vector<int> fds;
  std::string failure;
  for (const std::string& path : paths) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      failure = failed("cannot flush", path, errno);
      break;
    }
    fds.push_back(fd);
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);  // a hint: fdatasync below decides
  }
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (failure.empty() && fdatasync(fds[i]) != 0)
      failure = failed("cannot flush", paths[i], errno);
    ::close(fds[i]);
  }
  return failure;
}

// The name of data file k (0-based) of a dataset.
std::string data_name(const std::string& base_name, int k) {
  return base_name + "." + std::to_string(k + 1);
}

}  // namespace

int flush_folder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int e = fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return e;
}

std::string flush_dataset(const std::string& folder, const std::string& base_name) {
  std::vector<std::string> made;
  for (int k = 0; k < ls; ++k) made.push_back(folder + data_name(base_name, k));
  made.push_back(folder + base_name + iddf::ext);
  return sync_files(made);
}

std::string publish(const std::string& folder, const std::string& out,
                    const std::string& base_name) {
  const std::string header = base_name + iddf::ext;
  // From here until the last rename the dataset has no header: a reader
  // sees it as absent, never as the old header over new data.
  if (std::remove((out + header).c_str()) != 0 && errno != ENOENT)
    return failed("cannot remove", out + header, errno);
  for (int k = 0; k < ls; ++k) {
    const std::string name = data_name(base_name, k);
    if (std::rename((folder + name).c_str(), (out + name).c_str()) != 0)
      return failed("cannot rename into place", out + name, errno);
  }
  if (std::rename((folder + header).c_str(), (out + header).c_str()) != 0)
    return failed("cannot rename into place", out + header, errno);
  return std::string();
}

}  // namespace tarvex
