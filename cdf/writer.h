// A CDF version 3 file, written as it streams: single file, uncompressed,
// IBMPC encoding (little-endian values), zVariables of 0 dimensions of
// CDF_DOUBLE or CDF_TIME_TT2000, global and variable attributes of CDF_CHAR,
// CDF_DOUBLE and CDF_TIME_TT2000 entries.
//
// open() lays the whole file out from its description (every record count is
// known in advance) and writes every internal record at its place; the values
// then go to their places as they arrive, each variable's in record order,
// the variables in any interleaving. Each variable buffers up to 64 KiB of
// values before it writes them with pwrite, so memory does not grow with the
// record count. finish() writes what is buffered and checks that every record
// got its value.
//
// Results: every call returns a status (status.h). The first failure sticks:
// every later call returns it and does nothing. For write_failed, error()
// gives the system's error number. The writer never prints or throws.
//
// The file descriptor stays the caller's: the writer neither opens nor closes
// it, nor syncs it. It must accept pwrite (a regular file or a device; a pipe
// fails with ESPIPE). A regular file longer than the new one is cut to its
// length at finish().
#ifndef TARVEX_CDF_WRITER_H
#define TARVEX_CDF_WRITER_H

#include <cstddef>
#include <vector>

#include "cdf/contents.h"
#include "cdf/status.h"

namespace cdf {

class writer {
 public:
  writer() = default;
  writer(const writer&) = delete;
  writer& operator=(const writer&) = delete;

  // Lays out the file of c and writes its internal records to fd. ok, or
  // bad_name, bad_entry, bad_variable (c is faulty), out_of_order (called twice),
  // write_failed.
  status open(int fd, const contents& c);

  // Appends n values to variable v (numbered from 0), after those appended
  // before. bad_append for a variable that is not there, of the other type, or
  // when the values would pass its record count; write_failed.
  status append(std::size_t v, const double* values, std::size_t n);
  status append(std::size_t v, const long long* tt2000, std::size_t n);

  // Writes every buffered value. ok, records_missing (a variable has fewer
  // values than its records: the file is incomplete), write_failed, out_of_order.
  status finish();

  status state() const { return now; }
  int error() const { return err; }
  long long size() const { return length; }  // of the file laid out; 0 before

 private:
  struct column {
    data_type type;
    long long next;  // file offset of the first buffered value
    long long left;  // values still to come
    std::vector<unsigned char> buffer;
    std::size_t used = 0;  // bytes in buffer
  };

  template <typename T>
  status put(std::size_t v, data_type type, const T* values, std::size_t n);
  bool flush(column& c);
  status fail(status s, int error_number = 0);

  int fd = -1;
  bool opened = false;
  bool finished = false;
  status now = status::ok;
  int err = 0;
  long long length = 0;
  std::vector<column> columns;
};

}  // namespace cdf

#endif  // TARVEX_CDF_WRITER_H
