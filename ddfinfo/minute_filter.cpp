/*
 * Builds the 91 normalised Gaussian weights once, at static initialisation, and turns a window of
 * one-second samples into a one-minute value by skipping the undefined samples and dividing out
 * only the weight of those that remain.
 */
#include "ddfinfo/minute_filter.h"

#include <cmath>

#include "dataset/ddf.h"

namespace ddfinfo {

namespace {

struct weight_table {
  double w[filter_width];
  weight_table() {
    double sum = 0;
    for (int k = -filter_half; k <= filter_half; ++k) {
      w[k + filter_half] =
          std::exp(-static_cast<double>(k * k) / (2 * filter_sigma * filter_sigma));
      sum += w[k + filter_half];
    }
    for (double& x : w) x /= sum;
  }
};

const weight_table table;

}  // namespace

const double* filter_weights() {
  return table.w;
}

double filtered_minute(const double* v) {
  double sum = 0, weight = 0;
  for (int k = 0; k < filter_width; ++k) {
    if (!UNDEF::isValid(v[k])) continue;
    sum += table.w[k] * v[k];
    weight += table.w[k];
  }
  if (weight < filter_least_weight) return UNDEF::undef();
  return sum / weight;
}

}  // namespace ddfinfo
