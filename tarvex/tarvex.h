// tarvex: extracts the QX-317 magnetometer's ZIP archives with the external
// unzip and turns every CSV file of the working folder into a ddf dataset of
// four "f4" channels X, Y, Z, T on a one-second grid.
//
// Exit status of a run: 0 when every file was converted (a surplus of CSV
// samples is only a warning), 1 on any failure that ends the run, 2 on a wrong
// argument count.
#ifndef TARVEX_TOOL_TARVEX_H
#define TARVEX_TOOL_TARVEX_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "datetime/dts.h"

// Number of channels of every dataset.
constexpr int ls = 4;
// Calibration factors of X, Y, Z and T, single precision; the widened values
// multiply the samples.
constexpr float Scale[ls] = {50.19f, 51.36f, 56.53f, 1.0f};

// The folder string of a path: the text itself when it ends with '/',
// otherwise the text with one '/' appended ("" gives "/").
std::string slash(const std::string& text);

// Names in a folder's listing order (not sorted) that are 19 or more bytes
// long and end in exactly "zip" or "ZIP"; empty when the folder cannot be listed.
std::vector<std::string> read_zip_dir(const std::string& folder);
// The same for names of 18 or more bytes ending in exactly "csv" or "CSV".
std::vector<std::string> read_csv_dir(const std::string& folder);

// Reads a file in large blocks and hands out its lines as views into its
// buffer. The text is cut at every '\n' (not kept), so k line ends give k + 1
// lines: a file that ends with a line end gives a last empty line, an empty
// file one empty line. A '\r' stays in its line.
class line_reader {
 public:
  explicit line_reader(std::size_t block = std::size_t{1} << 18);
  ~line_reader();
  line_reader(const line_reader&) = delete;
  line_reader& operator=(const line_reader&) = delete;

  // 0, or the errno of the failed open.
  int open(const std::string& path);
  // The next line; valid until the next call. False after the last line and
  // on a read error (then error() is not 0).
  bool next(std::string_view& line);
  // Back to the first line; 0 or an errno.
  int rewind();
  int error() const { return err; }

 private:
  int fd = -1;
  std::vector<char> buf;
  std::size_t beg = 0;  // first byte of the unread text in buf
  std::size_t end = 0;  // one past the last byte read into buf
  bool eof = false;     // the file has no more bytes
  bool done = false;    // the last line has been handed out
  int err = 0;
};

// The line list of a file. 0 on success, 1 when the file cannot be opened,
// 2 when a read fails before its end (lines then holds what was read).
int read(const std::string& path, std::vector<std::string>& lines);

// Cuts a line at every comma (no quoting, no trimming): k commas give k + 1
// fields. Stores the first max fields into fields and returns the number of
// all fields.
std::size_t spliter(std::string_view line, std::string_view* fields, std::size_t max);
std::vector<std::string> spliter(std::string_view line);

// The longest text to_dt_ddf makes.
constexpr std::size_t time_text_max = 23;
// Rewrites the instrument's time stamp "YYYY-MM-DD hh:mm:ss..." (fixed
// positions, separators and anything after position 18 not looked at, no check
// of the digits) into "DD.MM.YYYY hh:mm:ss.000". Positions past the end of a
// short stamp give no character. Writes the text and a NUL into out (room for
// time_text_max + 1) and returns its length.
std::size_t to_dt_ddf(std::string_view stamp, char* out);
std::string to_dt_ddf(std::string_view stamp);

// The DT::date count of a time stamp (negative when it holds no date), as
// DT::date reads the text of to_dt_ddf. scratch is a reusable buffer, so that
// the call allocates nothing once scratch has room for the text.
long long stamp_count(std::string_view stamp, std::string& scratch);

// The fast path of stamp_count for the form the instrument writes. The lines
// of a file share their date for a whole day, so the count of the date's
// midnight is kept and the calendar consulted only when the date changes.
class stamp_reader {
 public:
  // When the 14 date and time positions of stamp are all digits: stores the
  // count that stamp_count gives (or its failure, negative) and returns true.
  // Otherwise returns false and leaves count alone.
  bool plain(std::string_view stamp, long long& count);

 private:
  char date[10] = {};      // the kept date: positions 0..9 of its last stamp
  long long midnight = 0;  // its count at 00:00:00
  bool kept = false;       // a date is kept: every second of it has a count
};

// Cleans a value field: drops ASCII letters and white space, but keeps an 'e'
// or 'E' that stands between a digit (or a decimal point after a digit) and a
// digit, optionally with a sign between, so that an exponent stays part of its
// number. Writes at most cap characters to out and returns the length of the
// whole cleaned text.
std::size_t clean(std::string_view field, char* out, std::size_t cap);
std::string clean(std::string_view field);

// The number at the start of a cleaned value text: an optional sign, digits
// with an optional point, an optional exponent; what follows is ignored, so
// "12.5.7" gives 12.5. A text that holds no number there (empty, a lone sign
// or point) or that overflows double gives the undefined marker
// UNDEF::undef() widened to double.
double str2double(std::string_view text);
// str2double of the cleaned field; allocates nothing for fields whose cleaned
// text has up to 128 characters.
double field_value(std::string_view field);
// The fast path of field_value for the form the instrument writes: optional
// white space, an optional '-', digits with at most one point, optional white
// space. When field has that form and the number is one that a single exact
// division reads correctly rounded (at most 19 digits, mantissa <= 2^53),
// stores the value field_value gives, bit for bit, and returns true;
// otherwise returns false and leaves value alone.
bool plain_value(std::string_view field, double& value);

// One data line: its time as a DT::date count and its four values.
struct sample {
  long long t;  // DT::date count; negative: no date. Later also the grid position.
  double v[ls];
};

// The outcome of reading a CSV file into its sample table.
enum class read_status { ok, open_failed, read_failed, too_many };

// Reads the data lines (six or more fields) of a CSV file into table, in file
// order. errno_out gets the errno of a failed open or read.
read_status read_table(const std::string& path, std::vector<sample>& table, int& errno_out);

// Runs "unzip archive -d folder" without a shell and waits for it. A path that
// begins with '-' is handed over with "./" in front, and the wildcard
// characters * ? [ of the archive's file name are bracketed (its backslashes
// doubled) so that unzip matches the archive's own name only. True when unzip
// ended with status 0.
bool run_unzip(const std::string& archive, const std::string& folder);

// Extraction stage: every archive of in is extracted into work and its "f.csv"
// renamed after the archive. Returns the exit status: 0, or 1 after a failure.
int extract(const std::string& in, const std::string& work);

// Converts the CSV file work + name into the dataset out + name without its
// last four characters. Returns 0, or 1 after a failure (reported on stderr).
int convert(const std::string& work, const std::string& out, const std::string& name,
            const DT::time& sampling);

// The whole program: arguments as main gets them; returns the exit status.
int tarvex_main(int argc, char** argv);

#endif  // TARVEX_TOOL_TARVEX_H
