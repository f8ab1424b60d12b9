// What the harnesses share: a trap for a broken promise, and a scratch folder
// made once per process and removed at exit.
#ifndef TARVEX_FUZZ_SCRATCH_H
#define TARVEX_FUZZ_SCRATCH_H

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace fuzz {

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The scratch folder, with a trailing '/'. Its name is never destroyed, so the
// removal at exit can still read it after the other statics are gone.
inline const std::string& folder() {
  static const std::string* const dir = [] {
    auto* made = new std::string(support::make_temp_dir("tarvex-fuzz"));
    if (made->empty()) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*dir, ec);
    });
    *made += "/";
    return made;
  }();
  return *dir;
}

}  // namespace fuzz

#endif  // TARVEX_FUZZ_SCRATCH_H
