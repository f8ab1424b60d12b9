// The magnetogram export: an SVG picture.
#ifndef TARVEX_DDFINFO_MAGNETOGRAM_H
#define TARVEX_DDFINFO_MAGNETOGRAM_H

#include <cstdio>
#include <vector>

#include "ddfinfo/options.h"
#include "ddfinfo/series.h"

namespace ddfinfo {

// One panel per channel over a shared time axis (UT), gaps marked; a
// channel named in ranges gets that value scale, the others a default one
// that a few bad samples do not widen (see value_scale.h). The data files
// that could not be read go to faults.
void write_svg(std::FILE* out, const series& s, const std::vector<value_range>& ranges,
               std::vector<read_fault>& faults);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_MAGNETOGRAM_H
