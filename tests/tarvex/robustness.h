// Helpers of the robustness tests beyond e2e.h: ZIP archives written byte by
// byte (so that a member may carry any name, "../x" or an absolute path
// included), the listing order of a folder as the program sees it, and the
// files of a dataset.
#ifndef TARVEX_TESTS_TOOL_ROBUSTNESS_H
#define TARVEX_TESTS_TOOL_ROBUSTNESS_H

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace rob {

// CRC-32 of the ZIP format (reflected polynomial 0xEDB88320), bit by bit.
inline std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char ch : bytes) {
    crc ^= static_cast<unsigned char>(ch);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFFu);
  s += static_cast<char>((v >> 8) & 0xFFu);
}

inline void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFFu);
  put16(s, v >> 16);
}

// A member of a hand-made archive.
struct member {
  std::string name;               // written as given
  std::string data;               // the file's bytes, or the target of a link
  std::uint32_t mode = 0100644u;  // Unix mode: a regular file rw-r--r--, 0120777 a link
};

// A ZIP archive of stored (uncompressed) members: local headers with the data,
// the central directory, its end record.
inline std::string zip_bytes(const std::vector<member>& members) {
  std::string archive, central;
  for (const auto& [name, data, mode] : members) {
    const auto offset = static_cast<std::uint32_t>(archive.size());
    const std::uint32_t crc = crc32(data);
    const auto size = static_cast<std::uint32_t>(data.size());
    const auto name_length = static_cast<unsigned>(name.size());
    // Local header.
    put32(archive, 0x04034b50u);
    put16(archive, 10);      // version needed: 1.0
    put16(archive, 0);       // flags
    put16(archive, 0);       // method: stored
    put16(archive, 0);       // time 00:00:00
    put16(archive, 0x0021);  // date 01.01.1980
    put32(archive, crc);
    put32(archive, size);  // compressed size
    put32(archive, size);  // uncompressed size
    put16(archive, name_length);
    put16(archive, 0);  // extra field length
    archive += name;
    archive += data;
    // Its central directory entry.
    put32(central, 0x02014b50u);
    put16(central, 0x031E);  // made by: Unix, 3.0
    put16(central, 10);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0x0021);
    put32(central, crc);
    put32(central, size);
    put32(central, size);
    put16(central, name_length);
    put16(central, 0);               // extra field length
    put16(central, 0);               // comment length
    put16(central, 0);               // disk number
    put16(central, 0);               // internal attributes
    put32(central, mode << 16);      // external attributes: the Unix mode
    put32(central, offset);          // offset of the local header
    central += name;
  }
  const auto count = static_cast<unsigned>(members.size());
  const auto central_offset = static_cast<std::uint32_t>(archive.size());
  archive += central;
  put32(archive, 0x06054b50u);
  put16(archive, 0);  // this disk
  put16(archive, 0);  // disk of the central directory
  put16(archive, count);
  put16(archive, count);
  put32(archive, static_cast<std::uint32_t>(central.size()));
  put32(archive, central_offset);
  put16(archive, 0);  // comment length
  return archive;
}

// The names of a folder that the program takes (min_length bytes or more,
// ending in exactly lower or upper), in the system's listing order, which
// directory_iterator keeps.
inline std::vector<std::string> listing(const std::string& folder, std::size_t min_length,
                                        const std::string& lower, const std::string& upper) {
  std::vector<std::string> v;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const auto ends_in = [&](const std::string& tail) {
      return name.size() >= tail.size() &&
             name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (name.size() >= min_length && (ends_in(lower) || ends_in(upper))) v.push_back(name);
  }
  return v;
}

// The CSV files of a working folder and the archives of an input folder.
inline std::vector<std::string> csv_listing(const std::string& folder) {
  return listing(folder, 18, "csv", "CSV");
}
inline std::vector<std::string> zip_listing(const std::string& folder) {
  return listing(folder, 19, "zip", "ZIP");
}

// The five files of the dataset <folder><base>: header first, then the data
// files 1 to 4; a missing file gives "<missing>".
inline std::vector<std::string> dataset_files(const std::string& folder, const std::string& base) {
  std::vector<std::string> files;
  for (const char* ext : {".ddf", ".1", ".2", ".3", ".4"}) {
    const std::string path = folder + base + ext;
    files.push_back(e2e::exists(path) ? e2e::read_file(path) : "<missing>");
  }
  return files;
}

}  // namespace rob

#endif  // TARVEX_TESTS_TOOL_ROBUSTNESS_H
