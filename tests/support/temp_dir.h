// The one temporary-folder helper of the tests, the benchmarks and the fuzz
// harnesses.
#ifndef TARVEX_TESTS_SUPPORT_TEMP_DIR_H
#define TARVEX_TESTS_SUPPORT_TEMP_DIR_H

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace support {

// Makes a fresh folder "<prefix>-XXXXXX" under the system's temporary folder;
// its path without a trailing '/', or "" when it cannot be made.
inline std::string make_temp_dir(const std::string& prefix) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// A fresh folder, removed with everything in it at the end of the scope.
struct temp_dir {
  explicit temp_dir(const std::string& prefix = "tarvex-test") : path(make_temp_dir(prefix)) {}
  ~temp_dir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;

  // The path of a name inside the folder.
  std::string operator/(const std::string& name) const { return path + "/" + name; }

  const std::string path;  // no trailing '/'; "" when the folder could not be made
};

}  // namespace support

#endif  // TARVEX_TESTS_SUPPORT_TEMP_DIR_H
