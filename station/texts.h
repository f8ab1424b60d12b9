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

// A number of the station file as a header text: the shortest text that
// reads back as the same value, in plain decimal notation while that is short
// and exact (text::shortest_decimal): 52.384 gives "52.384", 102.0 gives
// "102", 0.0001 gives "0.0001", 1e-7 gives "1e-07", -0.0 gives "0". An
// integer in decimal.
std::string number_text(double value);
std::string number_text(float value);
std::string number_text(std::int64_t value);

}  // namespace detail
}  // namespace station

#endif  // TARVEX_STATION_TEXTS_H
