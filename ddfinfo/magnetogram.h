// The magnetogram export: an SVG picture.
#ifndef TARVEX_DDFINFO_MAGNETOGRAM_H
#define TARVEX_DDFINFO_MAGNETOGRAM_H

#include <cstdio>

#include "dataset/ddf.h"

namespace ddfinfo {

// One panel per channel over a shared time axis, gaps marked.
void write_svg(std::FILE* out, iddf& d);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_MAGNETOGRAM_H
