// The value fields of the instrument's CSV lines: cleaning and reading a
// number, with a fast path for the plain form the instrument writes.
#ifndef TARVEX_TARVEX_VALUE_H
#define TARVEX_TARVEX_VALUE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvex {

// Cleans a value field: drops ASCII letters and white space, but keeps an 'e'
// or 'E' that stands between a digit (or a decimal point after a digit) and a
// digit, optionally with a sign between, so that an exponent stays part of its
// number. Writes at most cap characters to out and returns the length of the
// whole cleaned text.
std::size_t clean(std::string_view field, char* out, std::size_t cap);
std::string clean(std::string_view field);

// The number at the start of a cleaned value text: an optional sign, digits
// with an optional point, an optional exponent; what follows is ignored, so
// "12.5.7" gives 12.5. A text that holds no number there (empty, a lone sign
// or point) or that overflows double gives the undefined marker
// UNDEF::undef() widened to double.
double str2double(std::string_view text);
// str2double of the cleaned field; allocates nothing for fields whose cleaned
// text has up to 128 characters.
double field_value(std::string_view field);
}  // namespace tarvex

namespace tarvex::detail {

// The undefined marker of a sample, widened to double.
double undefined_value();

// The fast path of field_value for the form the instrument writes: optional
// white space, an optional '-', digits with at most one point, optional white
// space. When field has that form and the number is one that a single exact
// division reads correctly rounded (at most 19 digits, mantissa <= 2^53),
// stores the value field_value gives, bit for bit, and returns true;
// otherwise returns false and leaves value alone.
bool plain_value(std::string_view field, double& value);

// Reads the plain form of a value at p: white space, an optional '-', digits
// with at most one point, white space. Returns the first character after it,
// or nullptr when no such number stands there or it is not one that a single
// exact division reads: more than 19 digits or a mantissa above 2^53.
const char* plain_prefix(const char* p, const char* e, double& value);
// field_value without the fast path: str2double of the cleaned field.
double cleaned_value(std::string_view field);

}  // namespace tarvex::detail

#endif  // TARVEX_TARVEX_VALUE_H
