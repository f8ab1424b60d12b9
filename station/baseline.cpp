// The baseline at a time: the points around it and the interpolation between them.
#include "station/baseline.h"

#include <algorithm>

namespace station {
namespace {

// The offsets at t, given `after`, the number of points at or before t.
void offsets(const std::vector<baseline_point>& points, std::size_t after, const DT::date& t,
             double out[calibrated_count]) {
  if (after == 0 || after == points.size()) {
    const baseline_point& p = points[after == 0 ? 0 : after - 1];
    std::copy(p.offset, p.offset + calibrated_count, out);
    return;
  }
  const baseline_point& a = points[after - 1];
  const baseline_point& b = points[after];
  // Both differences are exact in a double for points less than 285 years
  // apart (2^53 microseconds); the share is 0 at a and approaches 1 towards b.
  const double share = static_cast<double>(static_cast<long long>(t - a.at)) /
                       static_cast<double>(static_cast<long long>(b.at - a.at));
  for (int k = 0; k < calibrated_count; ++k)
    out[k] = a.offset[k] + (b.offset[k] - a.offset[k]) * share;
}

// The number of points at or before t, searched among the first `end` points.
std::size_t points_by(const std::vector<baseline_point>& points, std::size_t end,
                      const DT::date& t) {
  const auto after = std::upper_bound(
      points.begin(), points.begin() + static_cast<std::ptrdiff_t>(end), t,
      [](const DT::date& time, const baseline_point& p) { return !(p.at <= time); });
  return static_cast<std::size_t>(after - points.begin());
}

}  // namespace

bool baseline_at(const std::vector<baseline_point>& points, const DT::date& t,
                 double out[calibrated_count]) {
  if (points.empty()) return false;
  offsets(points, points_by(points, points.size(), t), t, out);
  return true;
}

const double* baseline_cursor::at(const DT::date& t) {
  if (after_ > 0 && !(points_[after_ - 1].at <= t)) {
    // Back in time: only the points before the current ones can be after t.
    after_ = points_by(points_, after_ - 1, t);
  } else {
    while (after_ < points_.size() && points_[after_].at <= t) ++after_;
  }
  offsets(points_, after_, t, offset_);
  return offset_;
}

}  // namespace station
