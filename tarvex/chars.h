// Character classes of the "C" locale for the byte loops of the CSV intake.
#ifndef TARVEX_TARVEX_CHARS_H
#define TARVEX_TARVEX_CHARS_H

namespace tarvex::detail {

inline bool is_digit(unsigned char c) {
  return static_cast<unsigned>(c - '0') < 10u;
}
inline bool is_letter(unsigned char c) {
  return (c | 0x20u) - 'a' < 26u;
}
// White space of the "C" locale: blank, \t, \n, \v, \f, \r.
inline bool is_space(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace tarvex::detail

#endif  // TARVEX_TARVEX_CHARS_H
