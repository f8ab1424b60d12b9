// The channels of every dataset tarvex writes: four "f4" channels X, Y, Z
// and T. Their names, units and calibration factors are station settings
// (station/station.h), with the compiled values as defaults.
#ifndef TARVEX_TARVEX_CHANNELS_H
#define TARVEX_TARVEX_CHANNELS_H

#include "station/station.h"

namespace tarvex {

// Number of channels of every dataset.
constexpr int ls = station::channel_count;

}  // namespace tarvex

#endif  // TARVEX_TARVEX_CHANNELS_H
