#include "ddfinfo/value_scale.h"

#include <algorithm>
#include <cmath>

namespace ddfinfo::detail {

namespace {

const int coarse_bins = 1 << 15;
const int fine_bins = 1 << 15;
const double log_limit = 39;      // |log10(1 + |v|)| of every valid sample is below it
const double low_share = 0.001;   // the percentiles: 0.1 ...
const double high_share = 0.999;  // ... and 99.9
const double fence = 1.0;         // the extremes are kept within this many ranges beyond

// A monotonic map of every valid value into [-log_limit, log_limit].
double sign_log(double v) {
  return std::copysign(std::log10(1 + std::fabs(v)), v);
}
double from_sign_log(double t) {
  return std::copysign(std::pow(10.0, std::fabs(t)) - 1, t);
}

int coarse_bin(double v) {
  const double b = (sign_log(v) + log_limit) / (2 * log_limit) * coarse_bins;
  return std::clamp(static_cast<int>(b), 0, coarse_bins - 1);
}
double coarse_edge(int b) {  // the lowest value of bin b
  return from_sign_log(static_cast<double>(b) / coarse_bins * 2 * log_limit - log_limit);
}

// The bin that holds the sample of a 0-based rank.
int bin_of_rank(const std::vector<std::uint32_t>& bins, long long rank) {
  long long seen = 0;
  for (std::size_t b = 0; b < bins.size(); ++b) {
    seen += bins[b];
    if (seen > rank) return static_cast<int>(b);
  }
  return static_cast<int>(bins.size()) - 1;
}

}  // namespace

value_scale::value_scale() : coarse(coarse_bins, 0) {}

long long value_scale::rank_lo() const {
  return static_cast<long long>(std::floor(low_share * static_cast<double>(n - 1)));
}
long long value_scale::rank_hi() const {
  return static_cast<long long>(std::ceil(high_share * static_cast<double>(n - 1)));
}

void value_scale::add(double v) {
  if (n == 0) min = max = v;
  min = std::min(min, v);
  max = std::max(max, v);
  ++n;
  ++coarse[static_cast<std::size_t>(coarse_bin(v))];
}

bool value_scale::needs_second_pass() {
  // Few samples: the percentiles are the extremes.
  if (n == 0 || (rank_lo() == 0 && rank_hi() == n - 1)) return false;
  const int lo_bin = bin_of_rank(coarse, rank_lo());
  const int hi_bin = bin_of_rank(coarse, rank_hi());
  fine_lo = std::max(min, coarse_edge(lo_bin));
  fine_hi = std::min(max, coarse_edge(hi_bin + 1));
  fine.assign(fine_bins, 0);
  second = true;
  return true;
}

void value_scale::add_fine(double v) {
  if (v < fine_lo) {
    ++below;
    return;
  }
  if (v > fine_hi) return;
  const double b = (v - fine_lo) / (fine_hi - fine_lo) * fine_bins;  // NaN when the span is 0
  ++fine[static_cast<std::size_t>(b >= 0 && b < fine_bins ? static_cast<int>(b) : fine_bins - 1)];
}

void value_scale::range(double& lo, double& hi) const {
  lo = min;
  hi = max;
  if (!second) return;
  const double width = (fine_hi - fine_lo) / fine_bins;
  double p_lo = fine_lo + width * bin_of_rank(fine, rank_lo() - below);
  double p_hi = fine_lo + width * (bin_of_rank(fine, rank_hi() - below) + 1);
  p_lo = std::clamp(p_lo, min, max);
  p_hi = std::clamp(p_hi, p_lo, max);
  // The extremes stay on the scale unless they lie far out.
  const double reach = (p_hi - p_lo) * fence;
  lo = min >= p_lo - reach ? min : p_lo;
  hi = max <= p_hi + reach ? max : p_hi;
}

}  // namespace ddfinfo::detail
