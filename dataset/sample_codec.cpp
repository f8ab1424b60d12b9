// The sample codec: values to their stored little-endian samples and back.
//
// Integer codes store round((v - base) / (scale * sensitivity)) + rBase, half
// up; "f4" stores (v - base) / (scale * sensitivity) in single precision.
// Values that are not valid, or do not fit, store the code's marker.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "dataset/ddf.h"

namespace {

// Samples are converted into a stack block of this many bytes before they go
// to the stream. It divides by 2, 3 and 4 and stays below the 1 KiB above
// which libstdc++'s filebuf hands a write straight to the system, so blocks
// are gathered in the stream's own (large) buffer.
constexpr int blockbytes = 960;

// Little-endian bytes of a stored sample.
inline void putle(unsigned char* out, std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A stored sample from its little-endian bytes.
inline std::uint32_t getle(const unsigned char* in, int width) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return v;
}

inline float fromBits(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

inline std::uint32_t bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// The stored bits of the undefined marker of a code that stores samples.
std::uint32_t marker(int code) {
  return code == ddf_code::f4 ? bits(UNDEF::Undef) : chan::tValid[code];
}

}  // namespace

// ---------------------------------------------------------------- values to samples

bool chan::binary_code() {
  if (ddf_code::is_binary(code)) return true;
  status = ddf_status::code_unusable;
  return false;
}

void chan::wri(int count) {
  if (!binary_code()) return;
  seek();
  const int width = lSize[code];
  const std::uint32_t m = marker(code);
  unsigned char block[blockbytes];
  const int per = blockbytes / width;
  for (int i = 0; i < std::min(count, per); ++i) putle(block + i * width, m, width);
  while (count > 0 && stream.good()) {
    const int n = std::min(count, per);
    put(block, n * width);
    count -= n;
  }
  status = stream.fail() ? ddf_status::data_write_failed : ddf_status::ready;
}

template <class T>
void chan::wri(int count, const T* values) {
  if (!binary_code()) return;
  seek();
  if (code == ddf_code::f4)
    Wri<float>(count, values);
  else
    Wri<std::uint32_t>(count, values);
  status = stream.fail() ? ddf_status::data_write_failed : ddf_status::ready;
}

template <>
std::uint32_t chan::undef<std::uint32_t>() const {
  return tValid[code];
}

template <>
float chan::undef<float>() const {
  return UNDEF::Undef;
}

template <>
std::uint32_t chan::getValid<std::uint32_t>(const double& x) const {
  if (x >= 0 && x < static_cast<double>(tValid[code])) return static_cast<std::uint32_t>(x);
  return tValid[code];  // negative, too large, NaN
}

template <>
float chan::getValid<float>(const double& x) const {
  if (x <= static_cast<double>(UNDEF::maxValid)) return static_cast<float>(x);
  return UNDEF::Undef;  // too large, NaN
}

template <class S, class T>
void chan::Wri(int count, const T* values) {
  // An "f4" sample has 4 bytes: with the width known here the byte loop of
  // putle unrolls, which halves the cost of a sample.
  const int width = std::is_same<S, float>::value ? 4 : lSize[code];
  const double ss = scale * sensitivity;
  const double wb = wBase[code];
  unsigned char block[blockbytes];
  const int per = blockbytes / width;
  while (count > 0 && stream.good()) {
    const int m = std::min(count, per);
    for (int i = 0; i < m; ++i) {
      const double v = static_cast<double>(values[i]);
      S s;
      if (!UNDEF::isValid(v))
        s = undef<S>();
      else
        s = getValid<S>((v - base) / ss + wb);
      std::uint32_t u;
      if constexpr (std::is_same<S, float>::value)
        u = bits(s);
      else
        u = s;
      putle(block + i * width, u, width);
    }
    put(block, m * width);
    values += m;
    count -= m;
  }
}

// ---------------------------------------------------------------- samples to values

bool chan::open_to_read() {
  if (status != ddf_status::data_file_not_opened) return status <= 0;
  // Not open(): its fallback would create the file of a channel in update.
  openstream(opm[mode == ddf_mode::read ? ddf_mode::read : ddf_mode::update]);
  if (stream.fail()) {
    status = open_fault();
    stream.clear();
    return false;
  }
  status = ddf_status::ready;
  position = 0;
  return true;
}

int chan::check() {
  if (status > 0 || length <= 0 || !binary_code() || !open_to_read()) return status;
  stream.seekg(0, std::ios_base::end);
  const std::streamoff size = stream.tellg();
  filepos = -1;  // the next write seeks again
  if (stream.fail()) {
    stream.clear();
    status = ddf_status::data_file_read_failed;
  } else if (size < static_cast<std::streamoff>(length) * lSize[code]) {
    status = ddf_status::data_file_short;
  }
  return status;
}

int chan::read(int count, double* values, int p) {
  if (count <= 0) return status;
  const double undef = UNDEF::undef();
  // The requested indices that lie in the stored stretch, in 64 bits.
  const std::int64_t lo = std::max<std::int64_t>(p, offset);
  const std::int64_t hi = std::min<std::int64_t>(static_cast<std::int64_t>(p) + count,
                                                 static_cast<std::int64_t>(offset) + length);
  if (status > 0 || lo >= hi || !binary_code() || !open_to_read()) {
    std::fill(values, values + count, undef);
    return status;
  }
  // Outside the stored stretch the values are undefined; inside, each value
  // is written once, as it is decoded.
  std::fill(values, values + (lo - p), undef);
  std::fill(values + (hi - p), values + count, undef);
  const int width = lSize[code];
  // A read that goes on where the last one ended keeps what the stream has
  // buffered. Samples still buffered for writing go to the file first
  // either way, on the seek or on the first read.
  const std::int64_t target = (lo - offset) * width;
  if (filepos != target) stream.seekg(static_cast<std::streamoff>(target));
  filepos = -1;  // known again when every read below succeeds
  const double ss = scale * sensitivity;
  const double rb = rBase[code];
  const std::uint32_t m = marker(code);
  unsigned char block[blockbytes];
  const int per = blockbytes / width;
  double* out = values + (lo - p);
  std::int64_t left = hi - lo;
  while (left > 0) {
    const int want = static_cast<int>(std::min<std::int64_t>(left, per));
    // A stream that failed (a seek, say) reads nothing and counts 0.
    stream.read(reinterpret_cast<char*>(block), want * width);
    const int got = static_cast<int>(stream.gcount()) / width;
    // An "f4" sample has 4 bytes: with the width and the code known at the
    // call the byte loop unrolls, as in writing.
    const auto decode = [&](int w, bool f4) __attribute__((always_inline)) {
      for (int i = 0; i < got; ++i) {
        const std::uint32_t u = getle(block + i * w, w);
        const double v = f4 ? static_cast<double>(fromBits(u)) * ss + base
                            : (static_cast<double>(u) - rb) * ss + base;
        out[i] = u != m && UNDEF::isValid(v) ? v : undef;
      }
    };
    if (code == ddf_code::f4)
      decode(4, true);
    else
      decode(width, false);
    if (got < want) {
      // The end of the file, unless a call failed (the seek, or a read).
      status = stream.eof() && stream.error() == 0 ? ddf_status::data_file_short
                                                   : ddf_status::data_file_read_failed;
      stream.clear();
      std::fill(out + got, out + left, undef);
      return status;
    }
    out += want;
    left -= want;
  }
  filepos = (hi - offset) * width;
  return status;
}

// The element type used in this system.
template void chan::wri<double>(int, const double*);
