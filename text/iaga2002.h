// The fixed-width fields of the IAGA-2002 exchange format: the time of a
// data record and its values, FORTRAN 4(1X,F9.2), and the coordinates of
// the header.
#ifndef TARVEX_TEXT_IAGA2002_H
#define TARVEX_TEXT_IAGA2002_H

#include <string>

#include "datetime/dts.h"

namespace text {

// Characters of the time field "YYYY-MM-DD hh:mm:ss.sss DOY".
constexpr int iaga_time_width = 27;
// Characters of a value field, 1X,F9.2.
constexpr int iaga_value_width = 10;
// The format's reserved values as whole value fields (the NUL is not part of
// them): a sample that is not there, and an element that no channel holds.
extern const char iaga_missing[iaga_value_width + 1];     // "  99999.00"
extern const char iaga_unrecorded[iaga_value_width + 1];  // "  88888.00"

// Writes the time field of the point t into out (iaga_time_width characters,
// no NUL): its ISO text cut to the millisecond (DT::iso_text with three
// decimals), a blank and the day of the year in three digits. False, and nothing written, when t is
// undefined or beyond the year 9999, which the four digits of the year cannot hold.
bool iaga_time(char* out, const DT::date& t);

// Writes v right-aligned with two decimals (rounded as text::fixed rounds)
// into out (iaga_value_width characters, no NUL). A value whose text does not
// fit the nine characters after the blank, or that is not finite, is written
// as iaga_missing: the format cannot carry it.
void iaga_value(char* out, double v);

// A latitude in degrees with three decimals, as the header gives it: "52.384";
// a value that rounds to -0.000 as "0.000".
std::string iaga_latitude(double degrees);
// A longitude in degrees east (0..360) with three decimals: a negative one
// gets 360 added, once (below -360 it stays negative); otherwise as a latitude.
std::string iaga_longitude(double degrees);

}  // namespace text

#endif  // TARVEX_TEXT_IAGA2002_H
