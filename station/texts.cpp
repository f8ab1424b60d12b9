#include "station/texts.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "station/station.h"

namespace station {
namespace detail {
namespace {

// Room for the longest text: a fixed-point text within the bounds below, or
// the shortest form of any value.
constexpr std::size_t number_text_room = 64;
// Below this magnitude the fixed-point text gets long ("0.0000001"): the
// shortest form ("1e-07") is taken instead.
constexpr double fixed_text_min = 1e-6;

template <typename T>
std::string shortest(T value) {
  // Adding zero turns -0 into +0: a header has no use for "-0".
  value += T(0);
  const T magnitude = std::fabs(value);
  // Fixed-point while its digits are the shortest ones: from 2^digits on,
  // fixed-point gives every digit of the binary value (1e39 would be
  // 999999999999999939709166371603178586112). NaN and infinities fail both
  // comparisons and come out as "nan" and "inf".
  const T fixed_max = static_cast<T>(std::uint64_t{1} << std::numeric_limits<T>::digits);
  const bool fixed =
      magnitude == 0 || (magnitude >= static_cast<T>(fixed_text_min) && magnitude < fixed_max);
  char buf[number_text_room];
  const auto res = fixed ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

}  // namespace

std::string number_text(double value) {
  return shortest(value);
}
std::string number_text(float value) {
  return shortest(value);
}
std::string number_text(std::int64_t value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

}  // namespace detail

std::string utc_text(const DT::date& t) {
  char buf[DT::iso_text_size];
  int n = DT::iso_text(buf, t, DT::max_decimals);  // "YYYY-MM-DD hh:mm:ss.ffffff"
  if (n == 0) return "";
  buf[10] = 'T';
  while (buf[n - 1] == '0') --n;  // the fraction's trailing zeros, and its point when all are
  if (buf[n - 1] == '.') --n;
  return std::string(buf, static_cast<std::size_t>(n)) + 'Z';
}

}  // namespace station
