#include "ddfinfo/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ddfinfo {

namespace {

int first_error = 0;  // the system's error number of the first failed write; 0 none

// The stream's write function: all of buf to descriptor 1, or -1 (nothing
// more once a write has failed).
ssize_t write_out(void*, const char* buf, std::size_t size) {
  if (first_error != 0) return -1;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(STDOUT_FILENO, buf + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      first_error = n < 0 ? errno : EIO;
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

std::FILE* standard_out() {
  static std::FILE* const out = [] {
    std::FILE* f = fopencookie(nullptr, "w", {nullptr, write_out, nullptr, nullptr});
    if (f == nullptr) return stdout;
    // A terminal sees each line as it is written, as stdout would show it.
    if (isatty(STDOUT_FILENO)) std::setvbuf(f, nullptr, _IOLBF, BUFSIZ);
    return f;
  }();
  return out;
}

std::string flush_standard_output() {
  std::FILE* out = standard_out();
  errno = 0;
  if (std::fflush(out) == 0 && std::ferror(out) == 0) return "";
  const int error = first_error != 0 ? first_error : errno;  // errno: stdout itself
  return std::strerror(error != 0 ? error : EIO);
}

}  // namespace ddfinfo
