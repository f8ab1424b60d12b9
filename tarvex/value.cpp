#include "tarvex/value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "dataset/ddf.h"
#include "datetime/ascii.h"

namespace tarvex {
namespace {

using detail::undefined_value;

// The e or E at field[i] is an exponent mark: a digit (or a point after a
// digit) before it and a digit after it, optionally behind a sign.
bool exponent_at(std::string_view field, std::size_t i) {
  if (i == 0) return false;
  const char prev = field[i - 1];
  const bool after_number =
      ascii::is_digit(prev) || (prev == '.' && i >= 2 && ascii::is_digit(field[i - 2]));
  if (!after_number) return false;
  std::size_t j = i + 1;
  if (j < field.size() && (field[j] == '+' || field[j] == '-')) ++j;
  return j < field.size() && ascii::is_digit(field[j]);
}

// Adds the digits at p to mantissa (wrapping after the 19th) and returns the
// first character that is no digit.
const char* add_digits(const char* p, const char* e, std::uint64_t& mantissa) {
  for (; p != e; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    mantissa = mantissa * 10 + digit;
  }
  return p;
}

}  // namespace

std::size_t clean(std::string_view field, char* out, std::size_t cap) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (ascii::is_space(c)) continue;
    if (ascii::is_alpha(c) && !((c == 'e' || c == 'E') && exponent_at(field, i))) continue;
    if (n < cap) out[n] = field[i];
    ++n;
  }
  return n;
}

std::string clean(std::string_view field) {
  std::string text(field.size(), '\0');
  text.resize(clean(field, text.data(), text.size()));
  return text;
}

double str2double(std::string_view text) {
  const char* first = text.data();
  const char* const last = first + text.size();
  // from_chars takes no '+'; a sign after it is no number, as in stream input.
  if (first != last && *first == '+') {
    ++first;
    if (first != last && (*first == '+' || *first == '-')) return undefined_value();
  }
  double value = 0;
  const auto [stop, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::invalid_argument) return undefined_value();
  if (ec == std::errc::result_out_of_range) {
    // Overflow is no usable number; underflow is a tiny value or 0, which
    // strtod gives (the "C" locale is in force: nothing sets another one).
    const std::string number(first, stop);
    value = std::strtod(number.c_str(), nullptr);
    if (std::isinf(value)) return undefined_value();
  }
  return value;
}

double field_value(std::string_view field) {
  double value = 0;
  if (detail::plain_value(field, value)) return value;  // the usual field: nothing to clean
  return detail::cleaned_value(field);
}

namespace detail {

double undefined_value() {
  return static_cast<double>(UNDEF::undef());
}

// The cleaned text of a plain field is the number itself.
const char* plain_prefix(const char* p, const char* e, double& value) {
  // Powers of ten that are exact doubles (5^22 < 2^53).
  static constexpr double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  while (p != e && ascii::is_space(*p)) ++p;
  const bool negative = p != e && *p == '-';
  if (negative) ++p;
  std::uint64_t mantissa = 0;
  const char* const first = p;
  p = add_digits(p, e, mantissa);
  std::ptrdiff_t digits = p - first;
  std::ptrdiff_t decimals = 0;  // digits after the point
  if (p != e && *p == '.') {
    const char* const point = ++p;
    p = add_digits(p, e, mantissa);
    decimals = p - point;
    digits += decimals;
  }
  if (digits == 0 || digits > 19 || mantissa > (std::uint64_t{1} << 53)) return nullptr;
  while (p != e && ascii::is_space(*p)) ++p;
  // Both operands are exact doubles, so the one correctly rounded division
  // gives the correctly rounded value of the decimal text, as from_chars does.
  static_assert(sizeof pow10 / sizeof pow10[0] > 19, "every count of decimals has its power");
  const double magnitude = static_cast<double>(mantissa) / pow10[decimals];
  value = negative ? -magnitude : magnitude;
  return p;
}

bool plain_value(std::string_view field, double& value) {
  const char* const e = field.data() + field.size();
  double v = 0;
  if (plain_prefix(field.data(), e, v) != e) return false;
  value = v;
  return true;
}

double cleaned_value(std::string_view field) {
  char text[128];
  const std::size_t n = clean(field, text, sizeof text);
  if (n <= sizeof text) return str2double(std::string_view(text, n));
  return str2double(clean(field));  // a very long field: rare, may allocate
}

}  // namespace detail
}  // namespace tarvex
