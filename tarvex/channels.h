// The channel table of every dataset tarvex writes: four "f4" channels X, Y,
// Z and T with their names, units and calibration factors.
#ifndef TARVEX_TARVEX_CHANNELS_H
#define TARVEX_TARVEX_CHANNELS_H

namespace tarvex {

// Number of channels of every dataset.
constexpr int ls = 4;
// Calibration factors of X, Y, Z and T, single precision; the widened values
// multiply the samples.
constexpr float Scale[ls] = {50.19f, 51.36f, 56.53f, 1.0f};
constexpr const char* chan_name[ls] = {"X", "Y", "Z", "T"};
constexpr const char* chan_unit[ls] = {"nT", "nT", "nT", ""};

}  // namespace tarvex

#endif  // TARVEX_TARVEX_CHANNELS_H
