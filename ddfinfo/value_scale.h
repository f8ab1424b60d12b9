// The default value scale of a magnetogram panel, robust against a few bad
// samples: the range between the 0.1 and the 99.9 percentile of the defined
// samples, widened to the lowest and highest sample where they lie within
// one such range beyond it. Samples outside the scale are drawn at the
// panel's edge. Found in one or two passes over the samples with histograms
// of a fixed size, so memory stays flat however long the series is.
#ifndef TARVEX_DDFINFO_VALUE_SCALE_H
#define TARVEX_DDFINFO_VALUE_SCALE_H

#include <cstdint>
#include <vector>

namespace ddfinfo::detail {

class value_scale {
 public:
  value_scale();
  // The first pass: every defined, finite sample.
  void add(double v);
  // After the first pass: true when a second pass must feed add_fine.
  bool needs_second_pass();
  // The second pass: every defined, finite sample again.
  void add_fine(double v);
  // The scale: lo <= hi; both 0 when no sample was added.
  void range(double& lo, double& hi) const;

 private:
  long long rank_lo() const;  // 0-based ranks of the two percentiles
  long long rank_hi() const;
  std::vector<std::uint32_t> coarse;  // sign-log bins over every valid value
  std::vector<std::uint32_t> fine;    // linear bins over [fine_lo, fine_hi)
  long long n = 0;
  double min = 0, max = 0;
  double fine_lo = 0, fine_hi = 0;
  long long below = 0;  // second pass: samples below fine_lo
  bool second = false;
};

}  // namespace ddfinfo::detail

#endif  // TARVEX_DDFINFO_VALUE_SCALE_H
