/*
 * Reads a file through one buffer in which [beg, end) is text that has been read but not yet
 * handed out. next scans for '\n' and refills by moving the unfinished line to the front and
 * reading behind it. Once a line passes max_line, next switches to skipping that line. open and
 * rewind reset the positions and flags, so one reader can serve several passes. read copies a
 * whole file into strings.
 */
#include "tarvex/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvex {

// A smaller block is raised; 0 gives a 16-byte buffer, which still works because a full buffer
// doubles.
line_reader::line_reader(std::size_t block) : buf(block < min_block ? min_block : block) {}

line_reader::~line_reader() {
  if (fd >= 0) ::close(fd);
}

bool line_reader::open(const std::string& path) {
  if (fd >= 0) ::close(fd);
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the S_ISREG check
  // could refuse it.
  fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return false;
  }
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    // errno from fstat is taken here, before the close below can change it.
    err = known ? not_regular : errno;
    ::close(fd);
    fd = -1;
    return false;
  }
  beg = end = 0;
  eof = done = false;
  err = 0;
  return true;
}

bool line_reader::rewind() {
  if (fd < 0) {
    err = EBADF;
    return false;
  }
  if (lseek(fd, 0, SEEK_SET) < 0) {
    err = errno;
    return false;
  }
  beg = end = 0;
  eof = done = false;
  err = 0;
  return true;
}

bool line_reader::next(std::string_view& line) {
  if (done || fd < 0) return false;
  skipped = false;
  // Each refill searches only the newly read bytes, not the part already scanned.
  std::size_t scanned = beg;  // bytes before this have no line end
  for (;;) {
    const void* nl = std::memchr(buf.data() + scanned, '\n', end - scanned);
    if (nl != nullptr) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(nl) - buf.data());
      // While skipping, the line ends here as an empty view, with skipped left true for
      // overlong().
      line = skipped ? std::string_view() : std::string_view(buf.data() + beg, at - beg);
      beg = at + 1;
      return true;
    }
    if (eof) {
      line = skipped ? std::string_view() : std::string_view(buf.data() + beg, end - beg);
      beg = end;
      done = true;
      return true;
    }
    // A line past the longest one held is dropped; its rest is read over.
    if (skipped || end - beg > max_line) {
      // From here on, every refill throws away what was read, so the buffer stops growing for this
      // line.
      skipped = true;
      beg = end = 0;
    }
    // Keep the started line at the front and read the next block behind it;
    // only a line longer than the buffer makes it grow.
    if (beg > 0) {
      std::memmove(buf.data(), buf.data() + beg, end - beg);
      end -= beg;
      beg = 0;
    }
    scanned = end;
    // The buffer grows only when one line fills it from the front; for example, 16 bytes of one
    // line in a 16-byte buffer give 32.
    if (end == buf.size()) buf.resize(buf.size() * 2);
    const ssize_t got = ::read(fd, buf.data() + end, buf.size() - end);
    if (got < 0) {
      // A read cut short by a signal is retried, not reported.
      if (errno == EINTR) continue;
      err = errno;
      done = true;
      return false;
    }
    if (got == 0) {
      eof = true;
    } else {
      end += static_cast<std::size_t>(got);
    }
  }
}

bool read(const std::string& path, std::vector<std::string>& lines, int& error) {
  line_reader reader;
  if (reader.open(path)) {
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
  }
  // error() is 0 after a clean end, so every line having been read is the same as success.
  error = reader.error();
  return error == 0;
}

}  // namespace tarvex
