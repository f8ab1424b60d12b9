/*
 * Streams a CDF file through a caller's descriptor. open has detail::lay_out place the whole file,
 * writes every internal record with pwrite, and makes one column per variable span. append goes
 * through put into that column's buffer, which flush writes at the column's next offset once it is
 * full. finish flushes every column, checks every count and cuts a longer regular file. All calls
 * share the sticky status in now, set only by fail, and must come as open, appends, then finish
 * once.
 */
#include "cdf/writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cdf/bytes.h"
#include "cdf/layout.h"

namespace cdf {

namespace {

// A column whose values need fewer bytes gets exactly that many: 10 records of 8 bytes get an
// 80-byte buffer.
const std::size_t buffer_bytes = 65536;  // per variable

// Writes all n bytes at offset, going on after short writes and interrupts.
// False with err set when the system refuses.
bool write_at(int fd, const void* data, std::size_t n, long long offset, int& err) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t done = ::pwrite(fd, p, n, static_cast<off_t>(offset));
    if (done < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    // A zero return with bytes left would loop forever, so it counts as a failure.
    if (done == 0) {  // no progress and no reason given
      err = EIO;
      return false;
    }
    p += done;
    n -= static_cast<std::size_t>(done);
    offset += done;
  }
  return true;
}

}  // namespace

status writer::fail(status s, int error_number) {
  // Only the first failure and its error number are kept; later calls just return it.
  if (now == status::ok) {
    now = s;
    err = error_number;
  }
  return now;
}

status writer::open(int file, const contents& c) {
  if (now != status::ok) return now;
  if (opened) return fail(status::out_of_order);
  detail::layout l;
  if (const status s = detail::lay_out(c, l); s != status::ok) return fail(s);
  for (const detail::piece& p : l.pieces) {
    int e = 0;
    if (!write_at(file, p.bytes.data(), p.bytes.size(), p.offset, e))
      return fail(status::write_failed, e);
  }
  // The column state is set only after every piece was written, so a failed write leaves opened
  // false.
  fd = file;
  opened = true;
  length = l.size;
  columns.clear();
  for (const detail::span& s : l.spans) {
    column col{s.type, s.offset, s.records, {}, 0};
    const long long bytes = s.records * element_size(s.type);
    // A variable without records gets an empty buffer, but put never reaches it: left is 0, so any
    // n above 0 is bad_append.
    col.buffer.resize(static_cast<std::size_t>(std::min<long long>(bytes, buffer_bytes)));
    columns.push_back(std::move(col));
  }
  return status::ok;
}

bool writer::flush(column& c) {
  if (c.used == 0) return true;
  int e = 0;
  if (!write_at(fd, c.buffer.data(), c.used, c.next, e)) {
    fail(status::write_failed, e);
    return false;
  }
  c.next += static_cast<long long>(c.used);
  c.used = 0;
  return true;
}

template <typename T>
status writer::put(std::size_t v, data_type type, const T* values, std::size_t n) {
  if (now != status::ok) return now;
  if (!opened || finished) return fail(status::out_of_order);
  // left never goes below 0, since it starts at the record count and drops only by an n already
  // checked against it.
  if (v >= columns.size() || columns[v].type != type ||
      static_cast<unsigned long long>(columns[v].left) < n)
    return fail(status::bad_append);
  static_assert(sizeof(T) == 8, "CDF_DOUBLE and CDF_TIME_TT2000 values have 8 bytes");
  column& c = columns[v];
  const std::size_t size = static_cast<std::size_t>(element_size(type));
  // The buffer holds whole values; it takes as many as fit, then is written.
  for (std::size_t k = 0; k < n;) {
    // Example: a 65536-byte buffer holds 8192 values; 10000 values copy 8192, flush, then copy
    // 1808.
    if (c.used == c.buffer.size() && !flush(c)) return now;
    const std::size_t fit = std::min(n - k, (c.buffer.size() - c.used) / size);
    unsigned char* to = c.buffer.data() + c.used;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(to, values + k, fit * size);  // the host's bytes are the file's
#else
    for (std::size_t j = 0; j < fit; ++j) detail::put_le(to + j * size, values[k + j]);
#endif
    c.used += fit * size;
    k += fit;
  }
  // If a flush fails mid-way, left stays unchanged, but the sticky failure blocks every later
  // call.
  c.left -= static_cast<long long>(n);
  return status::ok;
}

status writer::append(std::size_t v, const double* values, std::size_t n) {
  return put(v, cdf_double, values, n);
}

status writer::append(std::size_t v, const long long* tt2000, std::size_t n) {
  return put(v, cdf_time_tt2000, tt2000, n);
}

status writer::finish() {
  if (now != status::ok) return now;
  if (!opened || finished) return fail(status::out_of_order);
  // Buffered values are written before the counts are checked, so even a records_missing file
  // holds every value appended.
  for (column& c : columns)
    if (!flush(c)) return now;
  for (const column& c : columns)
    if (c.left != 0) return fail(status::records_missing);
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(status::write_failed, errno);
  // A device, or a file no longer than the layout, is left as it is.
  if (S_ISREG(st.st_mode) && st.st_size > length && ::ftruncate(fd, length) != 0)
    return fail(status::write_failed, errno);
  finished = true;
  columns.clear();
  return status::ok;
}

}  // namespace cdf
