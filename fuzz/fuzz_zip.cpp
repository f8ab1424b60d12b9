// Fuzzes the member size read from a ZIP central directory: the input is an
// archive, read whole from memory, as the end of the file from offsets
// spread over it, and as a file in a folder made once per process. Every reading must end without
// touching a byte outside the input (the sanitizers watch), and all must agree: the file's answer
// is the whole bytes' answer, and a reading of the end alone answers only as the whole does.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/scratch.h"
#include "tarvex/zip_directory.h"

namespace {

using fuzz::check;
using fuzz::folder;

constexpr const char* member = "f.csv";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view zip(reinterpret_cast<const char*>(data), size);
  std::uint64_t whole_size = 0;
  const bool whole = tarvex::zip_member_size(zip, 0, size, member, whole_size);
  // Ends of the input from offsets closer together near its start (where
  // the directory of a small archive begins): the reader takes whatever lies
  // before the offset as unknown.
  for (std::size_t from = 1; from <= size; from += 1 + from / 8) {
    std::uint64_t tail_size = 0;
    if (tarvex::zip_member_size(zip.substr(from), from, size, member, tail_size)) {
      check(whole && tail_size == whole_size);
    }
  }
  const std::string path = folder() + "fz.zip";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(zip.data(), static_cast<std::streamsize>(zip.size()));
    check(static_cast<bool>(out.flush()));
  }
  std::uint64_t file_size = 0;
  const bool from_file = tarvex::zip_member_size(path, member, file_size);
  check(from_file == whole && (!whole || file_size == whole_size));
  return 0;
}
