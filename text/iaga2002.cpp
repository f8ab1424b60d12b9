#include "text/iaga2002.h"

#include <cmath>
#include <cstring>

#include "text/digits.h"
#include "text/number.h"

namespace text {

using detail::put_digits;

const char iaga_missing[iaga_value_width + 1] = "  99999.00";
const char iaga_unrecorded[iaga_value_width + 1] = "  88888.00";

namespace {

const int last_year = 9999;  // the time field has four digits of year
const int us_per_ms = 1000;
const int value_decimals = 2;
const int coordinate_decimals = 3;
// Room for a coordinate: the whole part of the largest double has 309 digits.
const int coordinate_size = 320;

std::string three_decimals(double v) {
  char buf[coordinate_size];
  const char* const end = fixed(buf, buf + sizeof buf, v, coordinate_decimals);
  if (end == nullptr) return "";  // not for a double: its room is there
  const std::string t(buf, static_cast<std::size_t>(end - buf));
  return t == "-0.000" ? "0.000" : t;
}

}  // namespace

// The fields written by hand with fixed widths: the export writes one per
// sample, and DT::iso_text's general digit writer would add an eighth to its work.
bool iaga_time(char* out, const DT::date& t) {
  int f[7];
  if (!t.get(f) || f[2] > last_year) return false;
  char* p = put_digits(out, f[2], 4);
  *p++ = '-';
  p = put_digits(p, f[1], 2);
  *p++ = '-';
  p = put_digits(p, f[0], 2);
  *p++ = ' ';
  p = put_digits(p, f[3], 2);
  *p++ = ':';
  p = put_digits(p, f[4], 2);
  *p++ = ':';
  p = put_digits(p, f[5], 2);
  *p++ = '.';
  p = put_digits(p, f[6] / us_per_ms, 3);  // cut, as every time text is
  *p++ = ' ';
  put_digits(p, DT::relDay(f[0], f[1], f[2]), 3);  // 1..366
  return true;
}

void iaga_value(char* out, double v) {
  if (std::isfinite(v)) {
    char buf[iaga_value_width - 1];  // the blank of 1X is not the number's
    const char* const end = fixed(buf, buf + sizeof buf, v, value_decimals);
    if (end != nullptr) {
      const auto n = static_cast<std::size_t>(end - buf);
      std::memset(out, ' ', iaga_value_width - n);
      std::memcpy(out + iaga_value_width - n, buf, n);
      return;
    }
  }
  std::memcpy(out, iaga_missing, iaga_value_width);
}

std::string iaga_latitude(double degrees) {
  return three_decimals(degrees);
}

std::string iaga_longitude(double degrees) {
  return three_decimals(degrees < 0 ? degrees + 360 : degrees);
}

}  // namespace text
