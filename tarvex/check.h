// What a station file holds, in the one line of `tarvex --config FILE --check`.
#ifndef TARVEX_TARVEX_CHECK_H
#define TARVEX_TARVEX_CHECK_H

#include <string>

#include "station/station.h"

namespace tarvex {

// The settings in one text without a line end: the site (and IAGA code), the
// coordinates and height, the channels with their units, the calibration
// periods with the first and last start, the baseline points with the first
// and last time. For example:
//   site "Korvel Observatory" (KRV), 52.384 N 21.116 E, height 102.5 m;
//   channels X [nT], Y [nT], Z [nT], T [degC]; 2 calibration periods, from
//   2022-01-01T00:00:00Z to 2024-06-01T09:30:00Z; 0 baseline points
std::string station_summary(const station::settings& s);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_CHECK_H
