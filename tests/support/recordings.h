// The instrument's recordings for the tests: CSV lines and files of a day,
// the names of day archives, and ZIP archives, made with the real zip or
// written byte by byte (so that a member may carry any name, "../x" or an
// absolute path included).
#ifndef TARVEX_TESTS_SUPPORT_RECORDINGS_H
#define TARVEX_TESTS_SUPPORT_RECORDINGS_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace support {

// The day of the CSV lines that name no other.
const std::string test_date = "2022-01-26";

// The date text "YYYY-MM-DD" of a day.
inline std::string date_text(int year, int month, int day) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

// The base name the instrument gives the recording of a date ("YYYY-MM-DD")
// from midnight on: QX317_YYYYMMDD_0000, 19 bytes before an ending.
inline std::string base_name(const std::string& date) {
  return "QX317_" + date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2) + "_0000";
}

// The time stamp of second s (0..86399) of a date: "YYYY-MM-DD hh:mm:ss".
inline std::string stamp(int s, const std::string& date = test_date) {
  char text[32];
  std::snprintf(text, sizeof text, " %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return date + text;
}

// A data line: the stamp of second s, status 0, the values of X, Y, Z and T
// (in %.10g, exact for the tests' values), then end.
inline std::string csv_line(int s, const std::array<double, 4>& xyzt,
                            const std::string& date = test_date, const char* end = "\n") {
  char text[128];
  std::snprintf(text, sizeof text, ",0,%.10g,%.10g,%.10g,%.10g%s", xyzt[0], xyzt[1], xyzt[2],
                xyzt[3], end);
  return stamp(s, date) + text;
}

// A data line whose values are x, x + 1, x + 2 and x + 3.
inline std::string csv_line(int s, double x, const std::string& date = test_date,
                            const char* end = "\n") {
  return csv_line(s, {x, x + 1, x + 2, x + 3}, date, end);
}

// The X value of second s in ramp_lines: x0 + s / 4, exact in binary.
inline double ramp(int s, double x0 = 10) {
  return x0 + s * 0.25;
}

// The lines csv_line(s, ramp(s, x0)) of seconds first..last of a date.
inline std::string ramp_lines(int first, int last, const std::string& date = test_date,
                              double x0 = 10) {
  std::string csv;
  for (int s = first; s <= last; ++s) csv += csv_line(s, ramp(s, x0), date);
  return csv;
}

// Writes member files into the stage folder and zips them (paths relative to
// the stage folder) into the archive in/<archive> with the real zip.
inline void make_zip(const run_dir& t, const std::string& archive,
                     const std::vector<std::pair<std::string, std::string>>& members) {
  // Made under a name of its own: zip appends ".zip" to a name without a dot.
  const std::string made = t.path + "/made.zip";
  std::vector<std::string> args{"-q", "-X", made};
  for (const auto& [name, bytes] : members) {
    const std::filesystem::path p = t.stage() + name;
    std::filesystem::create_directories(p.parent_path());
    write_file(p.string(), bytes);
    args.push_back(name);
  }
  run_options o;
  o.cwd = t.stage();
  o.capture_dir = t.path;
  const result r = run("zip", args, o);
  if (r.status != 0) throw std::runtime_error("zip failed: " + r.out + r.err);
  std::filesystem::rename(made, t.in() + archive);
  std::filesystem::remove_all(t.stage());
  std::filesystem::create_directory(t.stage());
}

// CRC-32 of the ZIP format (reflected polynomial 0xEDB88320), bit by bit.
inline std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char ch : bytes) {
    crc ^= static_cast<unsigned char>(ch);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

namespace detail {

inline void put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFFu);
  s += static_cast<char>((v >> 8) & 0xFFu);
}

inline void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFFu);
  put16(s, v >> 16);
}

}  // namespace detail

// A member of a hand-made archive.
struct member {
  std::string name;               // written as given
  std::string data;               // the file's bytes, or the target of a link
  std::uint32_t mode = 0100644u;  // Unix mode: a regular file rw-r--r--, 0120777 a link
};

// A ZIP archive of stored (uncompressed) members: local headers with the data,
// the central directory, its end record.
inline std::string zip_bytes(const std::vector<member>& members) {
  using detail::put16;
  using detail::put32;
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
    put16(central, 0);           // extra field length
    put16(central, 0);           // comment length
    put16(central, 0);           // disk number
    put16(central, 0);           // internal attributes
    put32(central, mode << 16);  // external attributes: the Unix mode
    put32(central, offset);      // offset of the local header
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

}  // namespace support

#endif  // TARVEX_TESTS_SUPPORT_RECORDINGS_H
