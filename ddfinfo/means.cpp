// Hourly and daily means: the sums of the open period, and a row for each one that closes.
#include "ddfinfo/means.h"

#include <algorithm>

namespace ddfinfo {

// Integer division rounds a non-negative count down to a multiple of the length, e.g. a point 90
// minutes into an hour period gives the start 60 minutes in.
DT::date period_start(const mean_period& period, const DT::date& t) {
  return DT::date(t.count() / period.length * period.length);
}

mean_accumulator::mean_accumulator(const mean_period& period, int channels, const DT::date& from)
    : period_(period),
      current_(from.count() / period.length),
      sum_(static_cast<std::size_t>(channels)),
      defined_(static_cast<std::size_t>(channels)) {}

void mean_accumulator::add(const DT::date& at, const double* const* values, int minutes,
                           std::vector<double>& out) {
  const long long first = at.count();
  int j = 0;
  while (j < minutes) {
    const long long stamp = first + j * minute;
    const long long p = stamp / period_.length;
    const long long end = (p + 1) * period_.length;  // the start of the next period
    // The minutes of the chunk that fall in period p.
    const int n =
        static_cast<int>(std::min<long long>(minutes - j, (end - 1 - stamp) / minute + 1));
    // A chunk of a period already closed (p below current_) is passed over whole, though j still
    // advances past it.
    if (p >= current_) {
      while (current_ < p) close(out);
      for (std::size_t k = 0; k < sum_.size(); ++k) {
        const double* v = values[k];
        for (int i = j; i < j + n; ++i) {
          if (!defined(v[i])) continue;
          sum_[k] += v[i];
          ++defined_[k];
        }
      }
      fed_ = true;
      // The period closes as soon as its last minute is fed. Hourly, a chunk stamped 00:50 gives n
      // = (3600 s - 1 µs - 3000 s) / 60 s + 1 = 10, and 00:50 + 10 minutes reaches end.
      if (stamp + n * minute >= end) close(out);
    }
    j += n;
  }
}

void mean_accumulator::finish(const DT::date& until, std::vector<double>& out) {
  const long long u = until.count();
  // until is exclusive: the last period counted is the one holding until minus one microsecond,
  // and none when until is 0 or less; the loop then also closes an open period that was fed.
  const long long last = u > 0 ? (u - 1) / period_.length : -1;
  while (current_ <= last || fed_) close(out);
}

void mean_accumulator::close(std::vector<double>& out) {
  for (std::size_t k = 0; k < sum_.size(); ++k) {
    // A channel whose defined minutes fall short of least gets undefined for this period; the
    // others in the same row still get their mean.
    out.push_back(defined_[k] >= period_.least ? sum_[k] / defined_[k]
                                               : static_cast<double>(UNDEF::undef()));
    sum_[k] = 0;
    defined_[k] = 0;
  }
  ++current_;
  fed_ = false;
}

}  // namespace ddfinfo
