// Internal to the CDF library: integers and doubles as bytes. The internal
// records of a CDF file are big-endian; values in the IBMPC encoding are
// little-endian.
#ifndef TARVEX_CDF_BYTES_H
#define TARVEX_CDF_BYTES_H

#include <cstdint>
#include <cstring>

namespace cdf::detail {

inline void put_be(unsigned char* p, std::uint64_t v, int bytes) {
  for (int k = bytes - 1; k >= 0; --k, v >>= 8) p[k] = static_cast<unsigned char>(v);
}

inline void put_le64(unsigned char* p, std::uint64_t v) {
  for (int k = 0; k < 8; ++k, v >>= 8) p[k] = static_cast<unsigned char>(v);
}

inline void put_le(unsigned char* p, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  put_le64(p, u);
}

inline void put_le(unsigned char* p, long long v) {
  put_le64(p, static_cast<std::uint64_t>(v));
}

}  // namespace cdf::detail

#endif  // TARVEX_CDF_BYTES_H
