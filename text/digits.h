// Internal to the text module: the fixed-width digit writer that the scaled
// numbers and the IAGA-2002 fields share.
#ifndef TARVEX_TEXT_DIGITS_H
#define TARVEX_TEXT_DIGITS_H

namespace text::detail {

// Writes the last n digits of v, with leading zeros; returns the end.
// Written by hand: the exports write several such fields per record.
inline char* put_digits(char* out, unsigned long long v, int n) {
  for (int k = n - 1; k >= 0; --k, v /= 10) out[k] = static_cast<char>('0' + v % 10);
  return out + n;
}

}  // namespace text::detail

#endif  // TARVEX_TEXT_DIGITS_H
