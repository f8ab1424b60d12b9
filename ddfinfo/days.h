// The table of days: one line per UT day of a series.
#ifndef TARVEX_DDFINFO_DAYS_H
#define TARVEX_DDFINFO_DAYS_H

#include <cstdio>
#include <string>
#include <vector>

#include "ddfinfo/series.h"

namespace ddfinfo {

// Writes a title line, then per UT day that the series touches the date and,
// per channel, the share of defined samples among all the grid points of the
// whole day and the number of gaps (runs of undefined samples; a run across
// midnight counts on both days). The day's grid points before the series'
// start or after its end are undefined: a series from 00:10 or to 23:30
// leaves its first or last day short of 100 % with a gap at that end.
// Returns "" or why the series has no days (its start is undefined; nothing
// written then). The data files that could not be read go to faults.
std::string write_days(std::FILE* out, const series& s, std::vector<read_fault>& faults);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_DAYS_H
