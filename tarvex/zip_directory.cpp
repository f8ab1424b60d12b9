#include "tarvex/zip_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace tarvex {
namespace {

// The records of the ZIP format (PKWARE's APPNOTE), their signatures and
// fixed sizes.
constexpr std::uint32_t end_signature = 0x06054b50;      // end of central directory
constexpr std::uint64_t end_size = 22;                   // without its comment
constexpr std::uint64_t end_comment_max = 0xFFFF;        // its comment's largest length
constexpr std::uint32_t locator_signature = 0x07064b50;  // ZIP64 end locator
constexpr std::uint64_t locator_size = 20;
constexpr std::uint32_t end64_signature = 0x06064b50;  // ZIP64 end of central directory
constexpr std::uint64_t end64_size = 56;               // without extensible data
constexpr std::uint32_t entry_signature = 0x02014b50;  // central directory entry
constexpr std::uint64_t entry_size = 46;               // without name, extra field, comment
constexpr std::uint16_t zip64_block = 0x0001;          // extra block of the 64-bit fields
constexpr std::uint16_t unicode_path_block = 0x7075;   // extra block of another name
constexpr std::uint64_t block_head = 4;                // an extra block's id and length

// A 16-bit or 32-bit field that says "see the ZIP64 record".
constexpr std::uint16_t max16 = 0xFFFF;
constexpr std::uint32_t max32 = 0xFFFFFFFF;

// Little-endian fields of a byte range; the callers check that each field
// lies within it before it is read.
class reader {
 public:
  explicit reader(std::string_view bytes) : b(bytes) {}
  // The field of n bytes (1..8) at at.
  std::uint64_t field(std::uint64_t at, int n) const {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
  }
  std::uint16_t u16(std::uint64_t at) const { return static_cast<std::uint16_t>(field(at, 2)); }
  std::uint32_t u32(std::uint64_t at) const { return static_cast<std::uint32_t>(field(at, 4)); }
  std::uint64_t u64(std::uint64_t at) const { return field(at, 8); }

 private:
  std::string_view b;
};

// Where the central directory lies, by the end records.
struct directory {
  std::uint64_t offset = 0, size = 0, entries = 0;
  std::uint64_t end = 0;  // where the record after it begins
};

// A 32-bit end field agrees with its 64-bit value when it equals it or
// defers to it; readers differ in which they take, so both must agree.
bool agrees(std::uint64_t narrow, std::uint64_t max, std::uint64_t wide) {
  return narrow == max || narrow == wide;
}

// The end records of the archive in r (its bytes from tail_offset on, of a
// file of file_size bytes): true when they are plain and consistent.
bool find_directory(const reader& r, std::uint64_t tail_offset, std::uint64_t file_size,
                    directory& d) {
  if (file_size < end_size) return false;
  // The last end signature within reach of a comment's length, as unzip
  // searches it: from the end backwards.
  const std::uint64_t last = file_size - end_size;
  const std::uint64_t first = last > end_comment_max ? last - end_comment_max : 0;
  std::uint64_t at = last + 1;
  for (std::uint64_t p = last + 1; p-- > std::max(first, tail_offset);) {
    if (r.u32(p - tail_offset) == end_signature) {
      at = p;
      break;
    }
  }
  if (at > last) return false;
  const std::uint64_t e = at - tail_offset;
  // The comment ends the file: bytes after it are no part of the archive.
  if (at + end_size + r.u16(e + 20) != file_size) return false;
  const std::uint16_t disk = r.u16(e + 4), directory_disk = r.u16(e + 6);
  const std::uint16_t here = r.u16(e + 8), total = r.u16(e + 10);
  const std::uint32_t size = r.u32(e + 12), offset = r.u32(e + 16);
  const bool zip64 =
      at >= tail_offset + locator_size && r.u32(e - locator_size) == locator_signature;
  if (!zip64) {
    if (disk != 0 || directory_disk != 0 || here != total || total == max16 || size == max32 ||
        offset == max32) {
      return false;
    }
    d = {offset, size, total, at};
    return true;
  }
  const std::uint64_t l = e - locator_size;
  const std::uint64_t end64 = r.u64(l + 8);
  // The ZIP64 record right before its locator, without extensible data.
  if (r.u32(l + 4) != 0 || r.u32(l + 16) != 1 || end64 < tail_offset ||
      end64 + end64_size + locator_size != at) {
    return false;
  }
  const std::uint64_t z = end64 - tail_offset;
  if (r.u32(z) != end64_signature || r.u64(z + 4) != end64_size - 12 || r.u32(z + 16) != 0 ||
      r.u32(z + 20) != 0) {
    return false;
  }
  const std::uint64_t here64 = r.u64(z + 24), total64 = r.u64(z + 32);
  d = {r.u64(z + 48), r.u64(z + 40), total64, end64};
  return here64 == total64 && agrees(disk, max16, 0) && agrees(directory_disk, max16, 0) &&
         agrees(here, max16, here64) && agrees(total, max16, total64) &&
         agrees(size, max32, d.size) && agrees(offset, max32, d.offset);
}

// A name that every reader takes as the same bytes: printable ASCII without
// the backslash, which some take for a folder separator, and without NUL,
// which ends a name early.
bool plain_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (c < 0x20 || c > 0x7E || c == '\\') return false;
  }
  return true;
}

// The uncompressed size of the entry at e (its fields read through r, its
// extra field the next extra_length bytes after its name), with its ZIP64
// fields; false when a field it needs is missing, its extra field is not a
// plain sequence of blocks, or a block gives it another name.
bool entry_size_of(const reader& r, std::uint64_t e, std::uint64_t extra,
                   std::uint64_t extra_length, std::uint64_t& size) {
  const std::uint32_t usize = r.u32(e + 24), csize = r.u32(e + 20), offset = r.u32(e + 42);
  const std::uint16_t disk = r.u16(e + 34);
  // The ZIP64 fields, each present when its narrow field is at its largest.
  const std::uint64_t needed =
      8 * (usize == max32) + 8 * (csize == max32) + 8 * (offset == max32) + 4 * (disk == max16);
  bool found64 = false;
  size = usize;
  std::uint64_t at = extra;
  const std::uint64_t stop = extra + extra_length;
  while (at < stop) {
    if (stop - at < block_head) return false;
    const std::uint16_t id = r.u16(at), length = r.u16(at + 2);
    at += block_head;
    if (length > stop - at) return false;
    if (id == unicode_path_block) return false;
    if (id == zip64_block) {
      if (found64 || length < needed) return false;
      found64 = true;
      if (usize == max32) size = r.u64(at);
    }
    at += length;
  }
  return needed == 0 || found64;
}

}  // namespace

bool zip_member_size(std::string_view tail, std::uint64_t tail_offset, std::uint64_t file_size,
                     std::string_view member, std::uint64_t& size) {
  if (tail_offset > file_size || tail.size() != file_size - tail_offset) return false;
  const reader r(tail);
  directory d;
  if (!find_directory(r, tail_offset, file_size, d)) return false;
  // The directory ends where the end records begin: no bytes between them,
  // and its start lies in the bytes at hand.
  if (d.size > zip_directory_limit || d.offset < tail_offset || d.offset > d.end ||
      d.end - d.offset != d.size) {
    return false;
  }
  std::uint64_t at = d.offset - tail_offset;
  const std::uint64_t stop = at + d.size;
  std::uint64_t entries = 0, matches = 0;
  while (at < stop) {
    if (stop - at < entry_size || r.u32(at) != entry_signature) return false;
    const std::uint64_t name_length = r.u16(at + 28), extra_length = r.u16(at + 30),
                        comment_length = r.u16(at + 32);
    const std::uint64_t name = at + entry_size, extra = name + name_length;
    const std::uint64_t next = extra + extra_length + comment_length;
    if (next > stop) return false;
    const std::string_view entry_name = tail.substr(name, name_length);
    std::uint64_t entry_size_value = 0;
    if (!plain_name(entry_name) || !entry_size_of(r, at, extra, extra_length, entry_size_value)) {
      return false;
    }
    if (entry_name == member) {
      ++matches;
      size = entry_size_value;
    }
    ++entries;
    at = next;
  }
  return entries == d.entries && matches == 1;
}

namespace {

// Reads bytes at..end of fd into tail; false when they cannot all be read.
bool read_tail(int fd, std::uint64_t at, std::uint64_t end, std::string& tail) {
  tail.assign(end - at, '\0');
  std::uint64_t got = 0;
  while (got < tail.size()) {
    const ssize_t n = pread(fd, tail.data() + got, tail.size() - got, static_cast<off_t>(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace

bool zip_member_size(const std::string& path, std::string_view member, std::uint64_t& size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool known = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0) {
    const auto file_size = static_cast<std::uint64_t>(st.st_size);
    // First the end records; then, unless those bytes reach back to it
    // already, from the directory's start on.
    const std::uint64_t reach = end64_size + locator_size + end_size + end_comment_max;
    std::uint64_t from = file_size > reach ? file_size - reach : 0;
    std::string tail;
    directory d;
    known = read_tail(fd, from, file_size, tail) &&
            find_directory(reader(tail), from, file_size, d) && d.offset <= file_size &&
            file_size - d.offset <= zip_directory_limit + reach;
    if (known && d.offset < from) {
      from = d.offset;
      known = read_tail(fd, from, file_size, tail);
    }
    known = known && zip_member_size(tail, from, file_size, member, size);
  }
  ::close(fd);
  return known;
}

}  // namespace tarvex
