// The summary of a dataset: its header values and, per channel, the defined
// samples, their range and mean, and the gaps.
#ifndef TARVEX_DDFINFO_SUMMARY_H
#define TARVEX_DDFINFO_SUMMARY_H

#include <cstdio>
#include <string>
#include <vector>

#include "dataset/ddf.h"

namespace ddfinfo {

// A run of undefined samples.
struct gap {
  int first;  // grid index of the first undefined sample
  int count;  // undefined samples in the run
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
// One pass over every channel of an open dataset.
std::vector<channel_summary> summarize(iddf& d);

// Writes the summary of an open dataset: header values, then per channel its
// counts, range, mean and gaps (the `maxgaps` longest when there are more;
// 0 lists them all). Channels with the same gaps share one gap list.
void write_summary(std::FILE* out, iddf& d, const std::vector<channel_summary>& s, int maxgaps);

namespace detail {
// "name [unit]", or the name alone when the unit is empty.
std::string label(const chan& c);
}  // namespace detail

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_SUMMARY_H
