// Time texts built on the ISO date-time text of the datetime library
// (DT::iso_text, "YYYY-MM-DD hh:mm:ss" with the chosen decimals, which reads
// back as it is written): its date alone, its UTC form with a T and a Z, and
// spans as seconds.
#ifndef TARVEX_TEXT_TIME_H
#define TARVEX_TEXT_TIME_H

#include <string>

#include "datetime/dts.h"

namespace text {

// Writes the first ten characters of the ISO text of a point ("YYYY-MM-DD"
// up to the year 9999) and a closing NUL into out, which holds at least
// DT::iso_text_size bytes; returns the length. An undefined point gives ""
// (length 0).
int date_text(char* out, const DT::date& t);

// The point as "YYYY-MM-DDThh:mm:ssZ", with ".ffffff" (trailing zeros
// dropped) before the Z when it has a fraction of a second. "" when undefined.
std::string utc_text(const DT::date& t);

// A span of microseconds as seconds in the shortest decimal text: "60",
// "0.5", "0.000001", "-1.25".
std::string seconds_text(long long us);

}  // namespace text

#endif  // TARVEX_TEXT_TIME_H
