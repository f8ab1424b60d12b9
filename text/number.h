// Number texts: the one writer of each number form the programs write.
//
// The writers into a buffer work like std::to_chars: they write no NUL and
// return the end of what they wrote, so that a caller formatting a line per
// sample writes straight into its line (the ones it calls per sample are
// inline). Nothing here allocates but the std::string forms, and nothing
// depends on the locale.
#ifndef TARVEX_TEXT_NUMBER_H
#define TARVEX_TEXT_NUMBER_H

#include <charconv>
#include <string>
#include <system_error>

namespace text {

// Room for every text of shortest and significant, with a NUL to spare: the
// longest is "-1.2345678901234567e-308" (24 characters).
constexpr int number_size = 32;

// The shortest text that reads back (strtod, strtof for a float) as the same
// value; where fixed and scientific notation are equally short, the fixed
// one: "0.1", "100", "1e+22", "1e-05", "-0"; NaN and the infinities as "nan",
// "-nan", "inf", "-inf". At most number_size - 1 characters.
inline char* shortest(char* out, double v) {
  return std::to_chars(out, out + number_size - 1, v).ptr;
}
inline char* shortest(char* out, float v) {
  return std::to_chars(out, out + number_size - 1, v).ptr;
}

// printf's "%.*g" in the "C" locale: `digits` significant digits (1..17),
// scientific notation when the exponent is below -4 or not below `digits`,
// trailing zeros and a trailing point dropped: 1234567.0 with 6 digits gives
// "1.23457e+06". At most number_size - 1 characters.
inline char* significant(char* out, double v, int digits) {
  return std::to_chars(out, out + number_size - 1, v, std::chars_format::general, digits).ptr;
}

// printf's "%.*f" in the "C" locale: `decimals` (0..17) decimals, rounded
// from the exact binary value (an exact tie to the even digit: 0.125 gives
// "0.12"). Writes into [out, last) and returns the end, or nullptr, having
// written an unspecified part of the range, when the text does not fit there.
inline char* fixed(char* out, char* last, double v, int decimals) {
  const auto r = std::to_chars(out, last, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? r.ptr : nullptr;
}

// The shortest digits of shortest(), always in plain decimal notation while
// that is exact and not long: magnitudes from 1e-6 up to 2^53 (a float: 2^24)
// and 0; the others as shortest() writes them. -0 gives "0": 52.384 gives
// "52.384", 102.0 "102", 0.0001 "0.0001", 1e-7 "1e-07", 1e39 "1e+39".
std::string shortest_decimal(double v);
std::string shortest_decimal(float v);

// count / 10^decimals (decimals 0..18) in plain decimal notation with exactly
// `decimals` decimals, a negative count as "-" and its magnitude: (1234, 2)
// gives "12.34", (5, 2) "0.05", (-5, 1) "-0.5". At most 21 characters.
char* scaled(char* out, long long count, int decimals);
// As scaled, with the trailing zeros of the decimals dropped, and the point
// when every decimal is 0: (1500000, 6) gives "1.5", (60000000, 6) "60".
char* scaled_trimmed(char* out, long long count, int decimals);

}  // namespace text

#endif  // TARVEX_TEXT_NUMBER_H
