#include "text/iaga2002.h"

#include <cmath>
#include <cstring>

#include "text/number.h"

namespace text {

const char iaga_missing[iaga_value_width + 1] = "  99999.00";
const char iaga_unrecorded[iaga_value_width + 1] = "  88888.00";

namespace {

const int time_decimals = 3;  // the time field goes to the millisecond
const int iso_width = 23;     // "YYYY-MM-DD hh:mm:ss.sss"
const int value_decimals = 2;
const int coordinate_decimals = 3;
// Room for a coordinate: the whole part of the largest double has 309 digits.
const int coordinate_size = 320;

// The number of n digits at p.
int number_at(const char* p, int n) {
  int v = 0;
  for (int k = 0; k < n; ++k) v = v * 10 + (p[k] - '0');
  return v;
}

std::string three_decimals(double v) {
  char buf[coordinate_size];
  const char* const end = fixed(buf, buf + sizeof buf, v, coordinate_decimals);
  if (end == nullptr) return "";  // not for a double: its room is there
  const std::string t(buf, static_cast<std::size_t>(end - buf));
  return t == "-0.000" ? "0.000" : t;
}

}  // namespace

bool iaga_time(char* out, const DT::date& t) {
  char iso[DT::iso_text_size];
  // Any other length is an undefined point (0) or a year of five digits and more.
  if (DT::iso_text(iso, t, time_decimals) != iso_width) return false;
  std::memcpy(out, iso, iso_width);
  out[iso_width] = ' ';
  int doy = DT::relDay(number_at(iso + 8, 2), number_at(iso + 5, 2), number_at(iso, 4));  // 1..366
  for (int k = iaga_time_width - 1; k > iso_width; --k, doy /= 10)
    out[k] = static_cast<char>('0' + doy % 10);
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
