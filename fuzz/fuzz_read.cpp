// Fuzzes the sample reader: the first bytes of the input choose a channel's
// code, offset, length, calibration and open mode and the window to read; the
// rest becomes its data file. Every value read must be the marker or a valid
// value equal to the stored sample's own reading, indices outside the stored
// stretch must read as the marker, a file too short must give status 26 (also
// to chan::check, for any claimed length up to the int range), and the data
// file must stay as it was.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dataset/ddf.h"
#include "fuzz/scratch.h"

namespace {

using fuzz::check;
using fuzz::folder;

const double factors[8] = {1, 0.5, -2, 0, 1e-3, 1e30, NAN, INFINITY};
const double bases[4] = {0, 20000.5, -1e38, 1e38};

int i16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
int u16(const std::uint8_t* p) {
  return p[0] | (p[1] << 8);
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of stored sample k read straight from the bytes.
double expected(const std::string& file, int code, std::int64_t k, double factor, double base) {
  const int width = chan::lSize[code];
  std::uint32_t u = 0;
  for (int b = 0; b < width; ++b)
    u |= static_cast<std::uint32_t>(static_cast<unsigned char>(file[k * width + b])) << (8 * b);
  double v;
  if (code == ddf_code::f4) {
    if (u == 0x7f167699u) return UNDEF::undef();
    float f;
    std::memcpy(&f, &u, sizeof f);
    v = static_cast<double>(f) * factor + base;
  } else {
    if (u == chan::tValid[code]) return UNDEF::undef();
    v = (static_cast<double>(u) - chan::rBase[code]) * factor + base;
  }
  return UNDEF::isValid(v) ? v : static_cast<double>(UNDEF::undef());
}

bool same(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  const int code = ddf_code::none + data[0] % (ddf_code::known_count + 1);  // none .. txt
  const int offset = i16(data + 1);
  // The top bit of the mode byte claims the longest stretch an int holds, as a
  // hostile header may; the file is then always shorter.
  const int length = data[11] & 0x80 ? INT_MAX - std::max(offset, 0) : u16(data + 3);
  const int p = offset + i16(data + 5);
  const int count = u16(data + 7) % 5000;
  const double factor = factors[data[9] % 8];
  const double base = bases[data[10] % 4];
  const int mode = data[11] % ddf_mode::count;
  const std::string file(reinterpret_cast<const char*>(data) + 12, size - 12);
  const std::string name = folder() + "rd";
  {
    std::ofstream out(name + ".1", std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!out) std::abort();
  }

  std::vector<double> v(static_cast<std::size_t>(count) + 1, 0.0);
  int status;
  {
    chan c(name, 1, code, offset, mode);
    c.length = length;
    c.scale = factor;
    status = c.read(count, v.data(), p);
    c.base = base;  // the second read sees the new base
    check(status == c.Status());
    const std::int64_t lo = std::max<std::int64_t>(p, offset);
    const std::int64_t hi =
        std::min<std::int64_t>(std::int64_t{p} + count, std::int64_t{offset} + length);
    const bool needed = lo < hi;
    if (!needed) {
      check(status == ddf_status::data_file_not_opened);
    } else if (!ddf_code::is_binary(code)) {
      check(status == ddf_status::code_unusable);
    } else {
      const std::int64_t stored = static_cast<std::int64_t>(file.size()) / chan::lSize[code];
      check(status == (hi - offset > stored ? ddf_status::data_file_short : ddf_status::ready));
    }
    for (int i = 0; i < count; ++i) {
      const double x = v[static_cast<std::size_t>(i)];
      check(same(x, UNDEF::undef()) || UNDEF::isValid(x));
    }
    check(v[static_cast<std::size_t>(count)] == 0.0);  // nothing written past count

    if (status == ddf_status::ready && needed) {
      std::fill(v.begin(), v.end(), 0.0);
      check(c.read(count, v.data(), p) == ddf_status::ready);
      for (int i = 0; i < count; ++i) {
        const std::int64_t at = std::int64_t{p} + i;
        const double want = at < offset || at >= std::int64_t{offset} + length
                                ? static_cast<double>(UNDEF::undef())
                                : expected(file, code, at - offset, factor, base);
        check(same(v[static_cast<std::size_t>(i)], want));
      }
    }
  }
  {
    // The check before reading tells a short file as a read of the whole
    // stretch would, and opens nothing when nothing is stored.
    chan c(name, 1, code, offset, mode);
    c.length = length;
    const int checked = c.check();
    check(checked == c.Status());
    if (length <= 0)
      check(checked == ddf_status::data_file_not_opened);
    else if (!ddf_code::is_binary(code))
      check(checked == ddf_status::code_unusable);
    else
      check(checked ==
            (static_cast<std::int64_t>(file.size()) < std::int64_t{length} * chan::lSize[code]
                 ? ddf_status::data_file_short
                 : ddf_status::ready));
  }
  check(slurp(name + ".1") == file);
  return 0;
}
