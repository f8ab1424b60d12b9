// The member size read from an archive's central directory: hand-made
// archives, plain and damaged, each checked against the real `unzip -l`,
// which the reader stands in for: where the reader answers, unzip must list
// the same size; where the archive is anything but plain, the reader leaves
// it to unzip.
#include "tarvex/zip_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/recordings.h"
#include "tests/support/temp_dir.h"

namespace {

using support::member;
using support::zip_bytes;
using support::detail::put16;
using support::detail::put32;

void put64(std::string& s, std::uint64_t v) {
  put32(s, static_cast<std::uint32_t>(v));
  put32(s, static_cast<std::uint32_t>(v >> 32));
}

// Writes a little-endian field of n bytes at offset at of s.
void set(std::string& s, std::size_t at, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) s[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// The fields of the end record of an archive without comment, by offset from its start.
constexpr std::size_t end_record = 22;
std::size_t end_at(const std::string& zip) {
  return zip.size() - end_record;
}

// An archive with an archive comment: the end record says its length.
std::string with_comment(std::string zip, const std::string& comment) {
  set(zip, end_at(zip) + 20, comment.size(), 2);
  return zip + comment;
}

// An archive of one stored member name whose directory entry gives size as
// ZIP64 (its 32-bit sizes 0xFFFFFFFF and the values in an extra block),
// ended by the ZIP64 end records; with zip64_field false the extra block is
// left out. unzip -l reads only the directory, so the size may exceed the
// bytes stored.
std::string zip64_bytes(const std::string& name, const std::string& data, std::uint64_t size,
                        bool zip64_field = true) {
  std::string zip, central;
  const std::uint32_t crc = support::crc32(data);
  support::detail::put_local_header(zip, 45, crc, static_cast<std::uint32_t>(data.size()), name);
  zip += data;
  // Made by Unix, 4.5; both sizes in the ZIP64 block.
  support::detail::put_central_entry(central, 0x032D, 45, crc, 0xFFFFFFFFu, 0xFFFFFFFFu, name,
                                     zip64_field ? 20 : 0, 0100644u, 0);
  if (zip64_field) {
    put16(central, 0x0001);
    put16(central, 16);
    put64(central, size);
    put64(central, data.size());
  }
  const std::uint64_t central_at = zip.size();
  zip += central;
  const std::uint64_t end64_at = zip.size();
  put32(zip, 0x06064b50u);
  put64(zip, 44);
  put16(zip, 0x032D);
  put16(zip, 45);
  put32(zip, 0);
  put32(zip, 0);
  put64(zip, 1);
  put64(zip, 1);
  put64(zip, central.size());
  put64(zip, central_at);
  put32(zip, 0x07064b50u);  // the locator
  put32(zip, 0);
  put64(zip, end64_at);
  put32(zip, 1);
  put32(zip, 0x06054b50u);
  put16(zip, 0);
  put16(zip, 0);
  put16(zip, 0xFFFF);
  put16(zip, 0xFFFF);
  put32(zip, 0xFFFFFFFFu);
  put32(zip, 0xFFFFFFFFu);
  put16(zip, 0);
  return zip;
}

const std::string day = "2022-01-26 00:00:00,0,1,2,3,4\n";
const std::string plain = zip_bytes({{"f.csv", day}});

// The central directory entry of the member "f.csv" in plain.
constexpr std::size_t entry_size = 46;
std::size_t entry_at(const std::string& zip, std::size_t entries_size) {
  return end_at(zip) - entries_size;
}

// plain with an extra field of the given bytes in its one directory entry.
std::string with_extra(const std::string& extra) {
  std::string zip = plain;
  const std::size_t entry = entry_at(zip, entry_size + 5);
  set(zip, entry + 30, extra.size(), 2);
  zip.insert(entry + entry_size + 5, extra);
  set(zip, end_at(zip) + 12, entry_size + 5 + extra.size(), 4);
  return zip;
}

std::string extra_block(unsigned id, const std::string& data) {
  std::string block;
  put16(block, id);
  put16(block, static_cast<unsigned>(data.size()));
  return block + data;
}

// The total size on the last line of an `unzip -l` listing.
std::uint64_t listed(const std::string& listing) {
  const std::size_t end = listing.find_last_not_of(" \n");
  const std::size_t start = listing.rfind('\n', end) + 1;
  const std::size_t digits = listing.find_first_not_of(' ', start);
  std::uint64_t total = 0;
  std::from_chars(listing.data() + digits, listing.data() + end, total);
  return total;
}

TEST(ZipDirectory, AnswersOnlyForPlainArchivesAndAgreesWithUnzip) {
  std::string truncated = plain.substr(0, plain.size() - 1);
  std::string two_disks = plain;
  set(two_disks, end_at(two_disks) + 4, 1, 2);
  std::string miscounted = plain;
  set(miscounted, end_at(miscounted) + 8, 2, 2);
  set(miscounted, end_at(miscounted) + 10, 2, 2);
  std::string short_directory = plain;
  set(short_directory, end_at(short_directory) + 12, entry_size, 4);
  std::string far_directory = plain;
  set(far_directory, end_at(far_directory) + 16, plain.size(), 4);
  const std::string big(2 << 20, 'x');  // the directory lies beyond the first read of the end

  struct row {
    const char* what;
    std::string zip;
    bool answered;       // the reader gives a size
    std::uint64_t size;  // when answered
  };
  const std::vector<row> rows = {
      // what                          archive                                answered size
      {"one member f.csv", plain, true, day.size()},
      {"f.csv among others", zip_bytes({{"a.txt", "a"}, {"f.csv", day}, {"z/b", "bb"}}), true,
       day.size()},
      {"an empty f.csv", zip_bytes({{"f.csv", ""}}), true, 0},
      {"a member of 2 MiB", zip_bytes({{"f.csv", big}}), true, big.size()},
      {"an archive comment", with_comment(plain, "made by hand"), true, day.size()},
      {"the longest comment", with_comment(plain, std::string(0xFFFF, 'c')), true, day.size()},
      {"a comment with an end signature",
       with_comment(plain, std::string("PK\x05\x06", 4) + std::string(18, '\0')), false, 0},
      {"ZIP64, 5 GiB", zip64_bytes("f.csv", day, 5ULL << 30), true, 5ULL << 30},
      {"ZIP64 without its block", zip64_bytes("f.csv", day, 0, false), false, 0},
      {"extra blocks", with_extra(extra_block(0x5455, std::string("\x01\x00\x00\x00\x00", 5))),
       true, day.size()},
      {"an extra block past its field", with_extra(std::string("\x55\x54\x09\x00\x01", 5)), false,
       0},
      {"another name in an extra block", with_extra(extra_block(0x7075, "\x01....f.csv")), false,
       0},
      {"no f.csv", zip_bytes({{"g.csv", day}}), false, 0},
      {"F.CSV", zip_bytes({{"F.CSV", day}}), false, 0},
      {"f.csv in a folder", zip_bytes({{"d/f.csv", day}}), false, 0},
      {"f.csv twice", zip_bytes({{"f.csv", day}, {"f.csv", "2"}}), false, 0},
      {"a name with NUL", zip_bytes({{std::string("f.csv\0x", 7), day}}), false, 0},
      {"a name with a byte above ASCII", zip_bytes({{"f.csv", day}, {"\xe9t\xe9", "e"}}), false, 0},
      {"a name with a backslash", zip_bytes({{"f.csv", day}, {"d\\f.csv", "e"}}), false, 0},
      {"bytes before the archive", "JUNKJUNK" + plain, false, 0},
      {"bytes after the archive", plain + "JUNK", false, 0},
      {"the last byte cut off", truncated, false, 0},
      {"a second disk", two_disks, false, 0},
      {"more entries counted than made", miscounted, false, 0},
      {"a directory size short of its entry", short_directory, false, 0},
      {"a directory beyond the end", far_directory, false, 0},
      {"no archive", "f.csv,0,1,2,3,4\n", false, 0},
      {"an empty file", "", false, 0},
      {"a bare end record", plain.substr(plain.size() - end_record), false, 0},
  };
  support::temp_dir t("tarvex-zipdir");
  const std::string path = t.path + "/day.zip";
  support::run_options o;
  o.capture_dir = t.path;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::uint64_t size = 12345;
    EXPECT_EQ(tarvex::zip_member_size(r.zip, 0, r.zip.size(), "f.csv", size), r.answered);
    if (r.answered) {
      EXPECT_EQ(size, r.size);
    }
    support::write_file(path, r.zip);
    std::uint64_t file_size = 12345;
    EXPECT_EQ(tarvex::zip_member_size(path, "f.csv", file_size), r.answered);
    if (r.answered) {
      EXPECT_EQ(file_size, r.size);
    }
    if (!r.answered) continue;
    // The stand-in agrees with what it stands in for.
    const support::result listing = support::run("unzip", {"-l", path, "f.csv"}, o);
    EXPECT_EQ(listing.status, 0) << listing.out << listing.err;
    EXPECT_EQ(listed(listing.out), r.size) << listing.out;
  }
}

TEST(ZipDirectory, ArchivesOfTheRealZip) {
  support::run_dir t;
  support::make_zip(t, "day.zip", {{"f.csv", day}});
  std::uint64_t size = 0;
  EXPECT_TRUE(tarvex::zip_member_size(t.in() + "day.zip", "f.csv", size));
  EXPECT_EQ(size, day.size());
}

TEST(ZipDirectory, NoAnswerForWhatIsNoRegularFile) {
  support::temp_dir t("tarvex-zipdir");
  const std::string fifo = t.path + "/fifo.zip";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::uint64_t size = 0;
  // Opened without blocking: a FIFO without a writer is no wait.
  for (const std::string& path :
       {fifo, t.path, t.path + "/missing.zip", std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(tarvex::zip_member_size(path, "f.csv", size));
  }
}

}  // namespace
