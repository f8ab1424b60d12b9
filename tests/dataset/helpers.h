// Temporary folders and file access for the dataset tests.
#ifndef TARVEX_TESTS_DATASET_HELPERS_H
#define TARVEX_TESTS_DATASET_HELPERS_H

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "tests/support/temp_dir.h"

namespace testing_ddf {

// A fresh folder, removed with everything in it at the end of the scope.
struct tempdir : support::temp_dir {
  tempdir() : support::temp_dir("dataset-test") {}
};

inline void writefile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Everything left in a stream.
inline std::string drain(std::istream& in) {
  std::string out;
  char buf[4096];
  while (in.read(buf, sizeof buf) || in.gcount() > 0)
    out.append(buf, static_cast<std::size_t>(in.gcount()));
  return out;
}

inline std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return drain(in);
}

inline bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Bytes as lower-case hex pairs separated by blanks: "99 76 16 7f".
inline std::string hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

// The little-endian bytes of a float, taken from its memory with memcpy.
inline std::string floatbytes(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  std::string b;
  for (int i = 0; i < 4; ++i) b += static_cast<char>((u >> (8 * i)) & 0xFF);
  return b;
}

// The unsigned little-endian samples of a data file of the given width.
inline std::vector<std::uint32_t> samples(const std::string& bytes, int width) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i + static_cast<std::size_t>(width) <= bytes.size();
       i += static_cast<std::size_t>(width)) {
    std::uint32_t v = 0;
    for (int k = 0; k < width; ++k)
      v |= static_cast<std::uint32_t>(
               static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]))
           << (8 * k);
    out.push_back(v);
  }
  return out;
}

}  // namespace testing_ddf

#endif  // TARVEX_TESTS_DATASET_HELPERS_H
