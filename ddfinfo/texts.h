// The texts of times, values and statuses that the summary and the exports share.
#ifndef TARVEX_DDFINFO_TEXTS_H
#define TARVEX_DDFINFO_TEXTS_H

#include "datetime/dts.h"

namespace ddfinfo {

// Writes "YYYY-MM-DD hh:mm:ss" and, for decimals > 0, "." and that many digits
// (cut, not rounded) into out, which holds at least 40 bytes; returns the
// length. An undefined point gives "" (length 0).
int iso_text(char* out, const DT::date& t, int decimals);

// Writes the text of a defined value of a channel with the given sample code
// into out (at least 32 bytes); returns the length. "f4": the shortest text
// that reads back as the same single-precision value; integer codes: ten
// significant digits, which resolves every step of a "u4" channel.
int value_text(char* out, double v, int code);

// The meaning of a dataset status (iddf::Status()) in words.
const char* dataset_status_text(int status);
// The meaning of a channel status (chan::Status()) in words.
const char* channel_status_text(int status);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_TEXTS_H
