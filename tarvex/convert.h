// The conversion of one CSV file into one ddf dataset: the one-second grid
// from its first to its last time, the calibration, the writing.
#ifndef TARVEX_TARVEX_CONVERT_H
#define TARVEX_TARVEX_CONVERT_H

#include <string>

#include "datetime/dts.h"

namespace tarvex {

// Converts the CSV file work + name into the dataset out + name without its
// last four characters. Returns 0, or 1 after a failure (reported on stderr).
int convert(const std::string& work, const std::string& out, const std::string& name,
            const DT::time& sampling);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_CONVERT_H
