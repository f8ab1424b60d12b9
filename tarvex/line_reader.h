// The line reading of the CSV intake: a block reader that hands out lines as
// views into its buffer, and the line list of a file. Results as everywhere
// in tarvex (tarvex.h): true when done; this reading is beneath the words, so
// the system's error number of a failure is kept for the caller.
#ifndef TARVEX_TARVEX_LINE_READER_H
#define TARVEX_TARVEX_LINE_READER_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

// Reads a file in large blocks and hands out its lines as views into its
// buffer. The text is cut at every '\n' (not kept), so k line ends give k + 1
// lines: a file that ends with a line end gives a last empty line, an empty
// file one empty line. A '\r' stays in its line. A line longer than max_line
// is never held: its bytes are passed over as they are read, and it comes out
// as an empty view with overlong() true, so that a file of one endless line
// needs no more memory than any other.
class line_reader {
 public:
  static constexpr std::size_t default_block = std::size_t{1} << 18;  // bytes per read
  static constexpr std::size_t min_block = 16;
  // The longest line held, its end excluded: a data line of the instrument
  // is under a hundred bytes, and a megabyte of blanks is no data.
  static constexpr std::size_t max_line = std::size_t{64} << 10;

  explicit line_reader(std::size_t block = default_block);
  ~line_reader();
  line_reader(const line_reader&) = delete;
  line_reader& operator=(const line_reader&) = delete;

  // error() of an entry that is no regular file.
  static constexpr int not_regular = -1;

  // Opens path for reading without blocking; false when it cannot be opened
  // (error()) or is no regular file, a link to one aside (error() is
  // not_regular): a FIFO would wait for a writer, a device never end.
  bool open(const std::string& path);
  // The next line; valid until the next call. False after the last line and
  // on a read error (then error() is not 0).
  bool next(std::string_view& line);
  // The line last handed out was longer than max_line (and is empty).
  bool overlong() const { return skipped; }
  // Back to the first line; false when that fails (error()).
  bool rewind();
  // The system's error number of the last failed open, read or rewind,
  // not_regular, or 0 when none failed.
  int error() const { return err; }

 private:
  int fd = -1;
  std::vector<char> buf;
  std::size_t beg = 0;   // first byte of the unread text in buf
  std::size_t end = 0;   // one past the last byte read into buf
  bool eof = false;      // the file has no more bytes
  bool done = false;     // the last line has been handed out
  bool skipped = false;  // the last line handed out was too long to hold
  int err = 0;
};

// Appends the lines of a file to lines, an overlong line as an empty one. False when the file
// cannot be opened or a read fails before its end (lines then holds what was read), with the
// system's error number in error.
bool read(const std::string& path, std::vector<std::string>& lines, int& error);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_LINE_READER_H
