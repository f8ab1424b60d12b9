/*
 * Writes exports to a path without harming the source datasets. is_one_of finds out, by device and
 * inode, whether a path is one of the given files. export_to refuses such a target, writes text
 * exports for "-" to standard output, writes devices and pipes directly, and writes regular or new
 * files under a temporary name that is renamed into place only after a complete write. A remover
 * object removes the temporary file on every path that leaves it unrenamed.
 */
#include "ddfinfo/export_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ddfinfo/standard_output.h"

namespace ddfinfo {

bool is_one_of(const std::string& path, const std::vector<std::string>& files) {
  struct stat target;
  // A path that does not exist yet cannot be one of the files, so a new target passes.
  if (::stat(path.c_str(), &target) != 0) return false;
  for (const std::string& f : files) {
    struct stat st;
    if (::stat(f.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino)
      return true;
  }
  return false;
}

const char* const standard_output_path = "-";

std::string export_to(const std::string& path, const std::vector<std::string>& keep,
                      const std::function<std::string(std::FILE*)>& write, bool text) {
  // Only text exports go to standard output for "-"; a binary export to "-" is written to a file
  // named "-".
  if (text && path == standard_output_path) {
    const std::string why = write(standard_out());
    const std::string flushed = flush_standard_output();
    return why.empty() ? flushed : why;
  }
  // The source check comes before anything is opened, so a refused target is never truncated.
  if (is_one_of(path, keep)) return "it is a file of a source dataset";
  struct stat st;
  const bool there = ::stat(path.c_str(), &st) == 0;
  if (there && !S_ISREG(st.st_mode)) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return std::strerror(errno);
    std::string why = write(out);
    const bool bad = std::ferror(out) != 0;
    const int err = errno;
    if (std::fclose(out) != 0 || bad) return why.empty() ? std::strerror(err) : why;
    return why;
  }
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return std::strerror(errno);
  // The temporary file goes unless it is renamed into place, also when the
  // export is left half-way because memory ran out.
  struct remover {
    const std::string& path;
    bool placed = false;
    // The destructor also runs when write leaves by an exception, so the temporary file is removed
    // then too.
    ~remover() {
      if (!placed) unlink(path.c_str());
    }
  } partial{temp};
  // mkstemp makes the file private; an export gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::FILE* out = fdopen(fd, "wb");
  if (out == nullptr) {
    const int err = errno;
    close(fd);
    return std::strerror(err);
  }
  std::string why = write(out);
  int err = std::ferror(out) != 0 ? (errno != 0 ? errno : EIO) : 0;
  if (std::fclose(out) != 0 && err == 0) err = errno != 0 ? errno : EIO;
  if (why.empty() && err != 0) why = std::strerror(err);
  if (why.empty() && std::rename(temp.c_str(), path.c_str()) != 0) why = std::strerror(errno);
  // Setting placed only after a successful rename lets the destructor remove the temporary file on
  // every failure.
  partial.placed = why.empty();
  return why;
}

}  // namespace ddfinfo
