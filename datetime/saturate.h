// Saturating 64-bit arithmetic: a result beyond the range of long long is held
// at LLONG_MIN or LLONG_MAX, on the side of the exact result, instead of
// overflowing.
#ifndef TARVEX_DATETIME_SATURATE_H
#define TARVEX_DATETIME_SATURATE_H

#include <climits>

namespace DT {

// a + b, held at LLONG_MIN / LLONG_MAX.
inline long long sat_add(long long a, long long b) {
  long long r;
  if (__builtin_add_overflow(a, b, &r)) return b < 0 ? LLONG_MIN : LLONG_MAX;
  return r;
}

// a - b, held at LLONG_MIN / LLONG_MAX.
inline long long sat_sub(long long a, long long b) {
  long long r;
  if (__builtin_sub_overflow(a, b, &r)) return b > 0 ? LLONG_MIN : LLONG_MAX;
  return r;
}

// a * b, held at LLONG_MIN / LLONG_MAX.
inline long long sat_mul(long long a, long long b) {
  long long r;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? LLONG_MIN : LLONG_MAX;
  return r;
}

}  // namespace DT

#endif  // TARVEX_DATETIME_SATURATE_H
