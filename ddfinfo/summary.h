// The summary of a dataset (or of its window): its header values and, per
// channel, the defined samples, their range and mean, and the gaps.
#ifndef TARVEX_DDFINFO_SUMMARY_H
#define TARVEX_DDFINFO_SUMMARY_H

#include <cstdio>
#include <vector>

#include "ddfinfo/series.h"

namespace ddfinfo {

// A run of undefined samples.
struct gap {
  long long first;  // index of the first undefined sample
  long long count;  // undefined samples in the run
};
inline bool operator==(const gap& a, const gap& b) {
  return a.first == b.first && a.count == b.count;
}
// What one pass over a channel found.
struct channel_summary {
  long long defined = 0;  // defined samples
  double min = 0, max = 0, sum = 0;
  std::vector<gap> gaps;  // runs of undefined samples, in time order
};
// One pass over every channel of a series; the data files that could not be
// read go to faults.
std::vector<channel_summary> summarize(const series& s, std::vector<read_fault>& faults);

// Writes the summary: header values, then per channel its counts, range,
// mean and gaps (the `maxgaps` longest when there are more; 0 lists them
// all), and the data files that could not be read. Channels with the same
// gaps share one gap list.
void write_summary(std::FILE* out, const series& s, const std::vector<channel_summary>& sums,
                   const std::vector<read_fault>& faults, int maxgaps);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_SUMMARY_H
