// Texts shared by the loading of a station file and the dataset texts: the
// channel keys, and the number texts of the coordinates, the elevation and the
// factors of the calibration record.
#ifndef TARVEX_STATION_TEXTS_H
#define TARVEX_STATION_TEXTS_H

#include <cstdint>
#include <string>

#include "station/station.h"

namespace station {
namespace detail {

// The keys of the channels in a station file, in channel order; also their
// names in the calibration record of a dataset comment.
constexpr const char* channel_key[channel_count] = {"X", "Y", "Z", "T"};

// The shortest text that reads back as the same value, in fixed-point while
// that is short and exact: 52.384 gives "52.384", 102.0 gives "102", 0.0001
// gives "0.0001" (not "1e-04"), -0.0 gives "0". Magnitudes below 1e-6 or of
// 2^53 (a float: 2^24) and more take the shortest form of all ("1e-07",
// "1e+39"), as do NaN and the infinities ("nan", "inf", "-inf").
std::string number_text(double value);
std::string number_text(float value);
std::string number_text(std::int64_t value);

}  // namespace detail
}  // namespace station

#endif  // TARVEX_STATION_TEXTS_H
