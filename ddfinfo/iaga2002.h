// The IAGA-2002 export.
#ifndef TARVEX_DDFINFO_IAGA2002_H
#define TARVEX_DDFINFO_IAGA2002_H

#include <cstdio>
#include <string>
#include <vector>

#include "ddfinfo/series.h"
#include "station/station.h"

namespace ddfinfo {

// The IAGA code used when none is given.
extern const char* const default_iaga_code;

// True when text is three ASCII letters; code is then their capitals.
using station::iaga_code;

// Writes the series as IAGA-2002 with the given three-letter IAGA code.
// Returns "" when written, else why the series cannot be given in this
// format (nothing was written then). The data files that could not be read
// go to faults.
std::string write_iaga2002(std::FILE* out, const series& s, const std::string& code,
                           std::vector<read_fault>& faults);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_IAGA2002_H
