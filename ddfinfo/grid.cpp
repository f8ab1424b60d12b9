/*
 * Reads a dataset's channels chunk by chunk into one flat buffer, one slice of `per` values per
 * channel, and turns grid indices into date-time points. The constructor sizes the buffer once;
 * each next() moves the shared index window on and has every channel fill its slice for that
 * window.
 */
#include "ddfinfo/grid.h"

#include <algorithm>
#include <climits>

namespace ddfinfo {

grid_reader::grid_reader(iddf& dataset) : d(dataset) {
  // About 2 MB of values per chunk, whatever the number of channels.
  const int channels = std::max(1, d.Channels());
  // The 1024 floor means that beyond 256 channels the buffer grows past the 2^18-value total.
  per = std::max(1024, (1 << 18) / channels);
  buf.resize(static_cast<std::size_t>(channels) * static_cast<std::size_t>(per));
}

bool grid_reader::next() {
  if (next_at >= d.length) return false;
  at = static_cast<int>(next_at);
  // The last chunk is the remainder: length 70000 with per 65536 gives a second chunk of 4464.
  n = static_cast<int>(std::min<long long>(per, d.length - next_at));
  next_at += n;
  for (int k = 0; k < d.Channels(); ++k)
    d.chans[static_cast<std::size_t>(k)]->read(n, buf.data() + static_cast<std::size_t>(k) * per,
                                               at);
  return true;
}

// ---------------------------------------------------------------- time texts

DT::time steps(const iddf& d, long long count) {
  return DT::time(DT::sat_mul(d.sampling, count));
}

DT::date point(const iddf& d, long long i) {
  if (!d.date.good()) return DT::date();
  return d.date + steps(d, i);
}

int decimals(const iddf& d) {
  const long long start = d.date - DT::date(0);  // microseconds since the epoch
  const long long step = d.sampling;
  // Start on a whole second with 500000 µs sampling fails this test but passes the next, giving 3.
  if (start % 1000000 == 0 && step % 1000000 == 0) return 0;
  if (start % 1000 == 0 && step % 1000 == 0) return 3;
  return 6;
}

}  // namespace ddfinfo
