#include "text/number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "text/digits.h"

namespace text {

namespace {

// Below this magnitude the plain decimal text gets long ("0.0000001"): the
// shortest form ("1e-07") is taken instead.
constexpr double plain_min = 1e-6;

// Room for a plain decimal text within the bounds of shortest_decimal, and
// for any shortest text.
constexpr std::size_t plain_size = 64;

// 10^n, n = 0..19.
unsigned long long power_of_ten(int n) {
  unsigned long long p = 1;
  for (; n > 0; --n) p *= 10;
  return p;
}

template <typename T>
std::string plain(T v) {
  // Adding zero turns -0 into +0: a header has no use for "-0".
  v += T(0);
  const T magnitude = std::fabs(v);
  // Plain decimal while its digits are the shortest ones: from 2^digits on,
  // it gives every digit of the binary value (1e39 would be
  // 999999999999999939709166371603178586112). NaN and the infinities fail
  // both comparisons and come out as "nan" and "inf".
  const T plain_max = static_cast<T>(std::uint64_t{1} << std::numeric_limits<T>::digits);
  const bool decimal =
      magnitude == 0 || (magnitude >= static_cast<T>(plain_min) && magnitude < plain_max);
  char buf[plain_size];
  const auto r = decimal ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Writes count / 10^decimals: the whole part, then the point and the
// decimals; with trim the trailing zeros of the decimals are dropped, and the
// point when all are.
char* put_scaled(char* out, long long count, int decimals, bool trim) {
  unsigned long long u = static_cast<unsigned long long>(count);
  if (count < 0) {
    *out++ = '-';
    u = 0ULL - u;  // the magnitude, also of LLONG_MIN
  }
  const unsigned long long unit = power_of_ten(decimals);
  out =
      std::to_chars(out, out + std::numeric_limits<unsigned long long>::digits10 + 1, u / unit).ptr;
  unsigned long long frac = u % unit;
  int n = decimals;
  if (trim) {
    if (frac == 0) return out;
    for (; frac % 10 == 0; frac /= 10) --n;
  }
  if (n == 0) return out;
  *out++ = '.';
  return detail::put_digits(out, frac, n);
}

}  // namespace

std::string shortest_decimal(double v) {
  return plain(v);
}

std::string shortest_decimal(float v) {
  return plain(v);
}

char* scaled(char* out, long long count, int decimals) {
  return put_scaled(out, count, decimals, false);
}

char* scaled_trimmed(char* out, long long count, int decimals) {
  return put_scaled(out, count, decimals, true);
}

}  // namespace text
