// The CSV export.
#ifndef TARVEX_DDFINFO_CSV_H
#define TARVEX_DDFINFO_CSV_H

#include <cstdio>

#include "dataset/ddf.h"

namespace ddfinfo {

// A title line, then one line per grid index: the time text and every
// channel's value, an empty field for undefined. The caller checks the
// stream and the channels' statuses afterwards.
void write_csv(std::FILE* out, iddf& d);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_CSV_H
