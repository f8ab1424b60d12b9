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

// The local header of a stored member, its name after it: version needed,
// no flags, method stored, time 00:00:00, date 01.01.1980, its CRC and both
// sizes, no extra field.
inline void put_local_header(std::string& s, unsigned version, std::uint32_t crc,
                             std::uint32_t size, const std::string& name) {
  put32(s, 0x04034b50u);
  put16(s, version);
  put16(s, 0);       // flags
  put16(s, 0);       // method: stored
  put16(s, 0);       // time 00:00:00
  put16(s, 0x0021);  // date 01.01.1980
  put32(s, crc);
  put32(s, size);  // compressed size
  put32(s, size);  // uncompressed size
  put16(s, static_cast<unsigned>(name.size()));
  put16(s, 0);  // extra field length
  s += name;
}

// The central directory entry of a stored member, its name after it (and
// then extra_length bytes of extra field, for the caller to add): made by
// made_by, the same fields as its local header, no comment, on disk 0, with
// the Unix mode and the local header's offset.
inline void put_central_entry(std::string& s, unsigned made_by, unsigned version, std::uint32_t crc,
                              std::uint32_t compressed, std::uint32_t uncompressed,
                              const std::string& name, unsigned extra_length, std::uint32_t mode,
                              std::uint32_t offset) {
  put32(s, 0x02014b50u);
  put16(s, made_by);
  put16(s, version);
  put16(s, 0);
  put16(s, 0);
  put16(s, 0);
  put16(s, 0x0021);
  put32(s, crc);
  put32(s, compressed);
  put32(s, uncompressed);
  put16(s, static_cast<unsigned>(name.size()));
  put16(s, extra_length);
  put16(s, 0);           // comment length
  put16(s, 0);           // disk number
  put16(s, 0);           // internal attributes
  put32(s, mode << 16);  // external attributes: the Unix mode
  put32(s, offset);      // offset of the local header
  s += name;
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
    detail::put_local_header(archive, 10, crc, size, name);  // version needed: 1.0
    archive += data;
    // Its central directory entry, made by Unix, 3.0.
    detail::put_central_entry(central, 0x031E, 10, crc, size, size, name, 0, mode, offset);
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
