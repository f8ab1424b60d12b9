// The size of an archive's member, read from the ZIP central directory in
// this process: a plainly formed archive needs no listing by the external
// unzip before its extraction. Only an archive whose every structure is
// plain and consistent is answered; anything else (damage, data before or
// after the archive, split archives, names that unzip might read another
// way) is left to unzip, whose messages then say what is wrong with it.
// Reads are bounded: the end record's search, the directory and every field
// in it are checked against the file's size before they are read.
#ifndef TARVEX_TARVEX_ZIP_DIRECTORY_H
#define TARVEX_TARVEX_ZIP_DIRECTORY_H

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex {

// The central directory of an archive larger than this is left to unzip: a
// day's archive has one entry of some fifty bytes.
constexpr std::uint64_t zip_directory_limit = 1 << 20;

// The uncompressed size of the one member named member (byte for byte) in
// the archive's bytes: the end of the file, from its first byte at offset
// tail_offset, where file_size is the file's whole size (tail_offset 0 and
// file_size == tail.size() for an archive held whole). True only when the
// archive is plainly formed (see above), tail reaches back to its central
// directory, and exactly one entry has that name; false when unsure.
bool zip_member_size(std::string_view tail, std::uint64_t tail_offset, std::uint64_t file_size,
                     std::string_view member, std::uint64_t& size);

// The same for the archive file at path: opened without blocking, only a
// regular file, at most zip_directory_limit bytes of its end and the end
// record's largest search read.
bool zip_member_size(const std::string& path, std::string_view member, std::uint64_t& size);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_ZIP_DIRECTORY_H
