// Datasets as bytes, worked out here independently of the dataset library: the
// files of a dataset, the stored bytes of samples and the data files tarvex
// writes with its compiled calibration.
#ifndef TARVEX_TESTS_SUPPORT_DATASET_H
#define TARVEX_TESTS_SUPPORT_DATASET_H

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace support {

// The five files of the dataset <folder><base> as tarvex writes it: the header
// first, then the data files 1 to 4; "<missing>" for a file that is not there.
inline std::vector<std::string> dataset_files(const std::string& folder, const std::string& base) {
  std::vector<std::string> files;
  for (const char* ext : {".ddf", ".1", ".2", ".3", ".4"}) {
    const std::string path = folder + base + ext;
    files.push_back(exists(path) ? read_file(path) : "<missing>");
  }
  return files;
}

// The stored bytes of a defined "f4" sample: the float's bytes, taken from its
// memory with memcpy, little-endian. A double argument is rounded to float first.
inline std::string f4(float value) {
  std::uint32_t u;
  std::memcpy(&u, &value, sizeof u);
  std::string b;
  for (int i = 0; i < 4; ++i) b += static_cast<char>((u >> (8 * i)) & 0xFF);
  return b;
}

// The stored bytes of a missing "f4" sample.
inline std::string marker() {
  return std::string("\x99\x76\x16\x7f", 4);
}

// The unsigned little-endian samples of a data file of the given width (1..4 bytes).
inline std::vector<std::uint32_t> samples(const std::string& bytes, int width) {
  std::vector<std::uint32_t> out;
  const auto w = static_cast<std::size_t>(width);
  for (std::size_t i = 0; i + w <= bytes.size(); i += w) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < w; ++k)
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
    out.push_back(v);
  }
  return out;
}

// tarvex's compiled calibration factors of X, Y, Z and T, widened from single precision.
const double factor[4] = {static_cast<double>(50.19f), static_cast<double>(51.36f),
                          static_cast<double>(56.53f), 1.0};

// A data file of channel k (0..3) as tarvex writes it with its compiled
// factors, for the given raw values per position (none: a missing sample).
inline std::string channel_bytes(const std::vector<std::optional<double>>& raw, int k) {
  std::string bytes;
  for (const auto& v : raw) bytes += v ? f4(*v * factor[k]) : marker();
  return bytes;
}

}  // namespace support

#endif  // TARVEX_TESTS_SUPPORT_DATASET_H
