// The texts of times, values and statuses that the summary and the exports share.
#ifndef TARVEX_DDFINFO_TEXTS_H
#define TARVEX_DDFINFO_TEXTS_H

#include "datetime/dts.h"

namespace ddfinfo {

// Writes the text of a defined value of a channel with the given sample code
// into out (at least 32 bytes); returns the length. "f4": the shortest text
// that reads back as the same single-precision value; integer codes: ten
// significant digits, which resolves every step of a "u4" channel.
int value_text(char* out, double v, int code);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_TEXTS_H
