// What the harnesses share: a trap for a broken promise, and a scratch folder
// made once per process and removed at exit.
#ifndef TARVEX_FUZZ_SCRATCH_H
#define TARVEX_FUZZ_SCRATCH_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace fuzz {

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The lowest descriptor number the scratch folder may be held under; a fresh
// process has fewer descriptors open, so the folder gets exactly this one.
constexpr int scratch_descriptor = 100;

// The scratch folder, with a trailing '/', as /proc/self/fd/N/: a name that is
// the same in every run, unlike the temporary folder's own. libFuzzer feeds
// the operands of comparisons back into its mutations, so a random folder
// name in the paths the libraries compare would make two runs with the same
// seed part ways. The strings are never destroyed, so the removal at exit can
// still read them after the other statics are gone.
inline const std::string& folder() {
  static const std::string* const made = new std::string(support::make_temp_dir("tarvex-fuzz"));
  static const std::string* const dir = [] {
    if (made->empty()) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*made, ec);
    });
    const int fd = open(made->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) std::abort();
    const int held = fcntl(fd, F_DUPFD_CLOEXEC, scratch_descriptor);
    if (held < 0) std::abort();
    close(fd);
    return new std::string("/proc/self/fd/" + std::to_string(held) + "/");
  }();
  return *dir;
}

}  // namespace fuzz

#endif  // TARVEX_FUZZ_SCRATCH_H
