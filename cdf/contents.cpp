/*
 * Builds attribute entries: a text keeps its characters as one-byte elements, while a double or a
 * TT2000 count becomes one 8-byte element with its bytes little-endian, by detail::put_le.
 */
#include "cdf/contents.h"

#include "cdf/bytes.h"

namespace cdf {

namespace {

const int value_bytes = 8;  // a double or a TT2000 count

template <typename T>
entry one_value(data_type type, T value) {
  unsigned char b[value_bytes];
  detail::put_le(b, value);
  return entry{type, 1, std::string(reinterpret_cast<const char*>(b), value_bytes)};
}

}  // namespace

int element_size(data_type type) {
  // Any type but cdf_char counts as 8 bytes.
  return type == cdf_char ? 1 : value_bytes;
}

entry text(std::string_view characters) {
  return entry{cdf_char, static_cast<std::int32_t>(characters.size()), std::string(characters)};
}

entry number(double value) {
  return one_value(cdf_double, value);
}

entry time(long long tt2000) {
  return one_value(cdf_time_tt2000, tt2000);
}

}  // namespace cdf
