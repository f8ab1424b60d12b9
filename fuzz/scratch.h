// What the harnesses share: a trap for a broken promise, and a scratch folder
// made once per process and removed at exit.
#ifndef TARVEX_FUZZ_SCRATCH_H
#define TARVEX_FUZZ_SCRATCH_H

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The folder's name lives in a static array, which outlives every destructor
// that runs at exit.
inline char folder_name[] = "/tmp/tarvex-fuzz-XXXXXX";

// The scratch folder, with a trailing '/'.
inline const std::string& folder() {
  static const std::string dir = [] {
    if (mkdtemp(folder_name) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder_name, ec);
    });
    return std::string(folder_name) + "/";
  }();
  return dir;
}

}  // namespace fuzz

#endif  // TARVEX_FUZZ_SCRATCH_H
