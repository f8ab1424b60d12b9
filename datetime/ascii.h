// Character classes and case mapping of the "C" locale, for plain char.
//
// No locale, no int conversion, no undefined behaviour for negative char
// values: every byte from 0x80 up belongs to none of the classes and maps to
// itself. The same answers as <cctype>'s isdigit, isalpha, isalnum, isspace,
// isupper, islower, tolower and toupper in the "C" locale for the bytes 0..0x7f.
#ifndef TARVEX_DATETIME_ASCII_H
#define TARVEX_DATETIME_ASCII_H

namespace ascii {

constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}
constexpr bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
constexpr bool is_alpha(char c) {
  return is_upper(c) || is_lower(c);
}
constexpr bool is_alnum(char c) {
  return is_digit(c) || is_alpha(c);
}
// The six white-space bytes: blank, \t, \n, \v, \f, \r.
constexpr bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr char to_lower(char c) {
  return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char to_upper(char c) {
  return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace ascii

#endif  // TARVEX_DATETIME_ASCII_H
