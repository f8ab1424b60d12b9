#include "tarvex/publish.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "dataset/ddf.h"
#include "tarvex/channels.h"
#include "tarvex/messages.h"

namespace tarvex {
namespace {

// Flushes a file or a folder to disk; 0 or the errno.
int sync_path(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int e = fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return e;
}

std::string failed(const char* what, const std::string& path, int e) {
  return std::string(what) + " " + path + ": " + reason(e);
}

}  // namespace

std::string publish(const std::string& folder, const std::string& out,
                    const std::string& base_name) {
  std::string data[ls];
  for (int k = 0; k < ls; ++k) data[k] = base_name + "." + std::to_string(k + 1);
  const std::string header = base_name + iddf::ext;
  for (const std::string& name : data) {
    if (const int e = sync_path(folder + name)) return failed("cannot flush", folder + name, e);
  }
  if (const int e = sync_path(folder + header)) return failed("cannot flush", folder + header, e);
  // From here until the last rename the dataset has no header: a reader
  // sees it as absent, never as the old header over new data.
  if (std::remove((out + header).c_str()) != 0 && errno != ENOENT)
    return failed("cannot remove", out + header, errno);
  for (const std::string& name : data) {
    if (std::rename((folder + name).c_str(), (out + name).c_str()) != 0)
      return failed("cannot rename into place", out + name, errno);
  }
  if (const int e = sync_path(out)) return failed("cannot flush", out, e);
  if (std::rename((folder + header).c_str(), (out + header).c_str()) != 0)
    return failed("cannot rename into place", out + header, errno);
  if (const int e = sync_path(out)) return failed("cannot flush", out, e);
  return std::string();
}

}  // namespace tarvex
