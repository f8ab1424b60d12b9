// The CSV export.
#ifndef TARVEX_DDFINFO_CSV_H
#define TARVEX_DDFINFO_CSV_H

#include <cstdio>
#include <vector>

#include "ddfinfo/series.h"

namespace ddfinfo {

// A title line, then one line per index: the time text and every channel's
// value, an empty field for undefined. The data files that could not be
// read go to faults; the caller checks the stream.
void write_csv(std::FILE* out, const series& s, std::vector<read_fault>& faults);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_CSV_H
