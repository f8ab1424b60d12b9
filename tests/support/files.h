// Files for the tests: reading, writing, looking at and listing them, and the
// bytes and lines they hold.
#ifndef TARVEX_TESTS_SUPPORT_FILES_H
#define TARVEX_TESTS_SUPPORT_FILES_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace support {

// The bytes of a file; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  char block[65536];
  ssize_t got = 0;
  while ((got = ::read(fd, block, sizeof block)) > 0)
    bytes.append(block, static_cast<std::size_t>(got));
  close(fd);
  return bytes;
}

// Writes a file whole, replacing what it held; throws when it cannot.
inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Everything left in a stream.
inline std::string drain(std::istream& in) {
  std::string out;
  char block[4096];
  while (in.read(block, sizeof block) || in.gcount() > 0)
    out.append(block, static_cast<std::size_t>(in.gcount()));
  return out;
}

// Whether a name is there at all: a link counts as itself, dangling or not.
inline bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The modification time of a file in nanoseconds; -1 when it has none.
inline long long mtime_ns(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The names in a folder in the order the system lists them, "." and ".."
// left out; nothing else is filtered.
inline std::vector<std::string> listing_order(const std::string& folder) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    v.push_back(e.path().filename().string());
  return v;
}

// The names in a folder, sorted.
inline std::vector<std::string> names(const std::string& folder) {
  std::vector<std::string> v = listing_order(folder);
  std::sort(v.begin(), v.end());
  return v;
}

// The lines of a text, line ends dropped; a last line without an end counts.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    v.push_back(text.substr(at, end - at));
  if (at != text.size()) v.push_back(text.substr(at));
  return v;
}

// Bytes as lower-case hex pairs separated by blanks: "99 76 16 7f".
inline std::string hex(const std::string& bytes) {
  std::string out;
  char pair[4];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", c);
    if (!out.empty()) out += ' ';
    out += pair;
  }
  return out;
}

}  // namespace support

#endif  // TARVEX_TESTS_SUPPORT_FILES_H
