/*
 * Implements a buffered std::streambuf over a POSIX file descriptor that records the error number
 * of the first failing system call, plus an iostream that wraps it. A single buffer, allocated by
 * the first open, serves either as the put area or as the get area, never both at once. to_writing
 * drops the get area after moving the descriptor back over unread bytes, and end_writing and
 * to_reading flush the put area before a read or seek. Every failure goes through failed(), which
 * keeps only the first error number until the next open. file_stream only turns file_buf's false
 * results into failbit.
 */
#include "dataset/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace ddf_io {
namespace {

// The open(2) flags of a standard file stream's mode; -1 for a mode that
// stream would refuse.
int open_flags(std::ios_base::openmode how) {
  using std::ios_base;
  // binary and ate are masked off before matching, so that, for example, in|binary matches the
  // plain in case.
  const ios_base::openmode m = how & ~(ios_base::binary | ios_base::ate);
  if (m == ios_base::in) return O_RDONLY;
  if (m == (ios_base::in | ios_base::out)) return O_RDWR;
  if (m == (ios_base::in | ios_base::out | ios_base::trunc)) return O_RDWR | O_CREAT | O_TRUNC;
  if (m == ios_base::out || m == (ios_base::out | ios_base::trunc))
    return O_WRONLY | O_CREAT | O_TRUNC;
  // Any other combination, such as one with app or in|trunc without out, ends here.
  return -1;
}

}  // namespace

// A requested size below 16 is raised to 16, so a size of 0 still gives a usable buffer; the
// memory is allocated by open.
file_buf::file_buf(std::size_t bytes) : size(bytes < 16 ? 16 : bytes) {}

file_buf::~file_buf() {
  close();
}

// Only the first error is kept; later failures leave err as it is. An error number of 0 is stored
// as EIO, so error() is nonzero after any failure. It returns false so callers can write return
// failed(e).
bool file_buf::failed(int e) {
  if (err == 0) err = e != 0 ? e : EIO;
  return false;
}

bool file_buf::open(const std::string& path, std::ios_base::openmode how) {
  // Any file already open is flushed and closed first; its failure is then forgotten, since err is
  // reset on the next line.
  close();
  err = 0;
  const int flags = open_flags(how);
  if (flags < 0) return failed(EINVAL);
  irregular = false;
  // The buffer is allocated once and kept across reopenings; nothrow turns an allocation failure
  // into ENOMEM instead of an exception.
  if (!buf) buf.reset(new (std::nothrow) char[size]);
  if (!buf) return failed(ENOMEM);
  // A file opened for reading only must be a regular file: a FIFO or a device
  // would block or never end. Opened without blocking, checked on the open
  // descriptor (a link to a regular file still works).
  const bool read_only = (flags & O_ACCMODE) == O_RDONLY;
  fd = ::open(path.c_str(), flags | O_CLOEXEC | (read_only ? O_NONBLOCK : 0), 0666);
  if (fd < 0) return failed(errno);
  if (read_only) {
    struct stat st;
    // A regular file has O_NONBLOCK cleared, so later reads block as usual; any other file, or a
    // failed fstat or fcntl, closes the descriptor.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
      const int e = errno;
      // irregular comes from the file type, so a failing fcntl on a regular file reports its own
      // errno rather than EINVAL.
      irregular = S_ISREG(st.st_mode) == 0;
      ::close(fd);
      fd = -1;
      return failed(irregular ? EINVAL : e);
    }
  }
  // O_RDWR sets both flags.
  readable = (flags & O_ACCMODE) != O_WRONLY;
  writable = (flags & O_ACCMODE) != O_RDONLY;
  return true;
}

bool file_buf::close() {
  if (fd < 0) return true;
  // A put area exists only while writing, so pending output is flushed before the descriptor
  // closes; both areas are cleared so that no pointers into the buffer outlive the file.
  bool ok = pbase() == nullptr || write_out();
  setp(nullptr, nullptr);
  setg(nullptr, nullptr, nullptr);
  // A close error is passed to failed() even after a failed flush, but failed() keeps the first
  // error.
  if (::close(fd) != 0) ok = failed(errno);
  fd = -1;
  return ok;
}

bool file_buf::write_all(const char* s, std::size_t n) {
  // write(2) may take fewer bytes than asked; the loop advances past each partial write and
  // retries on EINTR, so success means all n bytes were written.
  while (n > 0) {
    const ssize_t put = ::write(fd, s, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return failed(errno);
    }
    s += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

std::streamsize file_buf::read_some(char* s, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, s, n);
    // 0 means end of file, which is returned like any other count.
    if (got >= 0) return got;
    if (errno != EINTR) {
      failed(errno);
      return -1;
    }
  }
}

bool file_buf::write_out() {
  // For example, with 100 bytes buffered n is 100; afterwards the put area spans the whole buffer
  // again, even when the write failed.
  const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
  const bool ok = write_all(pbase(), n);
  // A failed write is not tried again: the stream has failed already.
  setp(buf.get(), buf.get() + size);
  return ok;
}

bool file_buf::to_writing() {
  if (pbase() != nullptr) return true;
  // As write(2) would say, at once rather than when the buffer is written.
  if (!writable) return failed(EBADF);
  // Unread bytes mean the descriptor is ahead of the reader, and gptr()-egptr() is negative: with
  // 4096 bytes read and 96 consumed, it seeks by -4000, so writing starts where the reader stood.
  if (gptr() != egptr() && lseek(fd, gptr() - egptr(), SEEK_CUR) < 0) return failed(errno);
  setg(nullptr, nullptr, nullptr);
  setp(buf.get(), buf.get() + size);
  return true;
}

bool file_buf::end_writing() {
  if (pbase() == nullptr) return true;
  const bool ok = write_out();
  setp(nullptr, nullptr);
  return ok;
}

bool file_buf::to_reading() {
  // This is checked before flushing, so reading a write-only file fails with EBADF.
  if (!readable) return failed(EBADF);
  return end_writing();
}

file_buf::int_type file_buf::overflow(int_type c) {
  if (fd < 0 || !to_writing()) return traits_type::eof();
  // A full put area is flushed first, so the character always fits afterwards.
  if (pptr() == epptr() && !write_out()) return traits_type::eof();
  // eof as the argument stores no character; not_eof reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize file_buf::xsputn(const char* s, std::streamsize n) {
  // Returns 0, meaning nothing was written, for a closed file, a non-positive count or a file not
  // open for writing.
  if (fd < 0 || n <= 0 || !to_writing()) return 0;
  const std::size_t want = static_cast<std::size_t>(n);
  const std::size_t room = static_cast<std::size_t>(epptr() - pptr());
  if (want <= room) {
    std::memcpy(pptr(), s, want);
    pbump(static_cast<int>(want));
    return n;
  }
  // More than fits: what is buffered goes first, then a large block goes
  // straight to the file and a small rest into the buffer.
  if (!write_out()) return 0;
  // After write_out the buffer is empty, so a rest smaller than size fits. With a 64 KiB buffer,
  // 100 KiB goes straight to the file, while 40 KiB that did not fit the remaining room is
  // buffered.
  if (want >= size) return write_all(s, want) ? n : 0;
  std::memcpy(pptr(), s, want);
  pbump(static_cast<int>(want));
  return n;
}

file_buf::int_type file_buf::underflow() {
  // Buffered data is returned without a read.
  if (gptr() != egptr()) return traits_type::to_int_type(*gptr());
  if (fd < 0 || !to_reading()) return traits_type::eof();
  const std::streamsize got = read_some(buf.get(), size);
  // On end of file or error the get area is cleared, so the next call tries the read again.
  if (got <= 0) {
    setg(nullptr, nullptr, nullptr);
    return traits_type::eof();
  }
  setg(buf.get(), buf.get(), buf.get() + got);
  return traits_type::to_int_type(*gptr());
}

std::streamsize file_buf::xsgetn(char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    const std::streamsize held = egptr() - gptr();
    if (held > 0) {
      const std::streamsize take = held < n - done ? held : n - done;
      std::memcpy(s + done, gptr(), static_cast<std::size_t>(take));
      gbump(static_cast<int>(take));
      done += take;
      continue;
    }
    // With at least a buffer's worth still wanted (for example 200 KiB with a 64 KiB buffer),
    // read(2) fills s directly; a smaller rest goes through underflow, which refills the buffer.
    if (static_cast<std::size_t>(n - done) >= size) {
      // A large rest is read straight into place.
      if (fd < 0 || !to_reading()) break;
      const std::streamsize got = read_some(s + done, static_cast<std::size_t>(n - done));
      // A short read is not taken as the end: the loop reads again until read_some gives 0 or
      // fails.
      if (got <= 0) break;
      done += got;
    } else if (traits_type::eq_int_type(underflow(), traits_type::eof())) {
      break;
    }
  }
  return done;
}

file_buf::pos_type file_buf::seekoff(off_type off, std::ios_base::seekdir dir,
                                     std::ios_base::openmode) {
  const pos_type bad(off_type(-1));
  if (fd < 0) return bad;
  // Pending output is written first, so the seek starts from the true file position.
  if (!end_writing()) return bad;
  int whence = SEEK_SET;
  if (dir == std::ios_base::cur) {
    whence = SEEK_CUR;
    // With 4000 bytes still buffered, a relative seek of 0 becomes lseek(-4000, SEEK_CUR), which
    // returns the reader's own position.
    off -= egptr() - gptr();  // the file stands past what is still buffered
  } else if (dir == std::ios_base::end) {
    whence = SEEK_END;
  }
  // The get area is dropped whether or not lseek succeeds, since its contents no longer follow the
  // file position.
  setg(nullptr, nullptr, nullptr);
  const off_t at = lseek(fd, static_cast<off_t>(off), whence);
  if (at < 0) {
    failed(errno);
    return bad;
  }
  return pos_type(off_type(at));
}

file_buf::pos_type file_buf::seekpos(pos_type pos, std::ios_base::openmode which) {
  // The position is taken as an offset from the beginning; the openmode is ignored.
  return seekoff(off_type(pos), std::ios_base::beg, which);
}

int file_buf::sync() {
  // Only the put area is flushed. A failed write returns -1, which the stream's flush reports with
  // badbit.
  if (pbase() == nullptr || fd < 0) return 0;
  return write_out() ? 0 : -1;
}

// The base is built without a buffer because fb is constructed after it; init attaches fb once fb
// exists.
file_stream::file_stream(std::size_t buffer_bytes) : std::iostream(nullptr), fb(buffer_bytes) {
  init(&fb);
}

void file_stream::open(const std::string& path, std::ios_base::openmode how) {
  // clear() resets state left from an earlier file, so a reopened stream is usable again.
  if (fb.open(path, how))
    clear();
  else
    setstate(std::ios_base::failbit);
}

void file_stream::close() {
  // A successful close leaves the stream state as it was.
  if (!fb.close()) setstate(std::ios_base::failbit);
}

}  // namespace ddf_io
