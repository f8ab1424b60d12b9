// Reading a dataset's samples over its grid, and the times of grid indices.
#ifndef TARVEX_DDFINFO_GRID_H
#define TARVEX_DDFINFO_GRID_H

#include <vector>

#include "dataset/ddf.h"
#include "datetime/dts.h"

namespace ddfinfo {

// Reads every channel of an open dataset over its grid, indices 0 .. length - 1,
// a chunk at a time: all channels see the same indices in one chunk. Memory
// stays flat however long the dataset is.
class grid_reader {
 public:
  explicit grid_reader(iddf& dataset);
  // The next chunk; false after the last one.
  bool next();
  int first() const { return at; }  // grid index of the chunk's first sample
  int count() const { return n; }   // samples per channel in the chunk
  // The chunk's values of channel k (index into chans): physical values, or
  // UNDEF::undef() where undefined or where the data file could not be read
  // (the channel's Status() is then above 0).
  const double* values(int k) const { return buf.data() + static_cast<std::size_t>(k) * per; }

 private:
  iddf& d;
  int per;  // samples per channel and chunk
  std::vector<double> buf;
  int at = 0;
  int n = 0;
  long long next_at = 0;
};

// True for a defined sample value, as read by grid_reader.
inline bool defined(double v) {
  return UNDEF::isValid(v);
}

// A span of `count` sampling steps, held at the 64-bit limits.
DT::time steps(const iddf& d, long long count);
// The date-time point of grid index i: the start plus i sampling steps, held
// at the 64-bit limits; the undefined point when the start is undefined.
DT::date point(const iddf& d, long long i);

// Decimals of a second that the dataset's time texts need: 0 when the start
// and the sampling are whole seconds, 3 when both are whole milliseconds, else 6.
int decimals(const iddf& d);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_GRID_H
