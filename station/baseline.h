// The baseline: the offsets that turn variation values of X, Y and Z into
// adjusted values, at any time, from the points of the station file.
//
// Between two points the offsets go linearly in time; before the first point
// they are the first point's and from the last point on the last point's, so
// a series never waits for the next absolute measurement.
#ifndef TARVEX_STATION_BASELINE_H
#define TARVEX_STATION_BASELINE_H

#include <cstddef>
#include <utility>
#include <vector>

#include "station/station.h"

namespace station {

// The offsets of X, Y and Z at `t` into `out`, from points in strictly
// ascending order of `at`: at or before the first point the first point's, at
// or after the last point the last point's, and between two points the linear
// interpolation in time, in double precision. An undefined `t` is before every
// point. False when there are no points (then `out` is not written).
bool baseline_at(const std::vector<baseline_point>& points, const DT::date& t,
                 double out[calibrated_count]);

// Hands out the offsets of sample times as baseline_at does, bit for bit:
// constant time per sample while the times do not decrease (the order of a
// series), a binary search when a time goes back.
class baseline_cursor {
 public:
  // The points in strictly ascending order of `at`; they are copied.
  explicit baseline_cursor(std::vector<baseline_point> points) : points_(std::move(points)) {}
  // No points: there is no baseline to apply.
  bool empty() const { return points_.empty(); }
  // The offsets X, Y, Z at `t`. Only for a cursor that is not empty. The
  // pointer stays valid until the next call.
  const double* at(const DT::date& t);

 private:
  std::vector<baseline_point> points_;
  std::size_t after_ = 0;                 // the points at or before the last time asked for
  double offset_[calibrated_count] = {};  // the offsets of the last time asked for
};

}  // namespace station

#endif  // TARVEX_STATION_BASELINE_H
