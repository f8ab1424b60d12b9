// ddfinfo: shows what ddf datasets hold (the header values and, per channel,
// the defined samples, their range and the gaps) and exports a dataset as CSV,
// as IAGA-2002 and as an SVG magnetogram.
//
// Every pass over the samples goes through grid_reader, a chunk at a time, so
// memory stays flat however long the dataset is.
#ifndef TARVEX_TOOL_DDFINFO_H
#define TARVEX_TOOL_DDFINFO_H

#include <cstdio>
#include <string>
#include <vector>

#include "dataset/ddf.h"
#include "datetime/dts.h"

namespace info {

// Reads every channel of an open dataset over its grid, indices 0 .. length - 1,
// a chunk at a time: all channels see the same indices in one chunk.
class grid_reader {
 public:
  explicit grid_reader(iddf& dataset);
  // The next chunk; false after the last one.
  bool next();
  int first() const { return at; }  // grid index of the chunk's first sample
  int count() const { return n; }   // samples per channel in the chunk
  // The chunk's values of channel k (index into chans): physical values, or
  // UNDEF::undef() where undefined or where the data file could not be read
  // (the channel's Status() is then above 0).
  const double* values(int k) const { return buf.data() + static_cast<std::size_t>(k) * per; }

 private:
  iddf& d;
  int per;  // samples per channel and chunk
  std::vector<double> buf;
  int at = 0;
  int n = 0;
  long long next_at = 0;
};

// True for a defined sample value, as read by grid_reader.
inline bool defined(double v) {
  return UNDEF::isValid(v);
}

// A span of `count` sampling steps, held at the 64-bit limits.
DT::time steps(const iddf& d, long long count);
// The date-time point of grid index i: the start plus i sampling steps, held
// at the 64-bit limits; the undefined point when the start is undefined.
DT::date point(const iddf& d, long long i);

// Decimals of a second that the dataset's time texts need: 0 when the start
// and the sampling are whole seconds, 3 when both are whole milliseconds, else 6.
int decimals(const iddf& d);

// Writes "YYYY-MM-DD hh:mm:ss" and, for decimals > 0, "." and that many digits
// (cut, not rounded) into out, which holds at least 40 bytes; returns the
// length. An undefined point gives "" (length 0).
int iso_text(char* out, const DT::date& t, int decimals);

// Writes the text of a defined value of a channel with the given sample code
// into out (at least 32 bytes); returns the length. "f4": the shortest text
// that reads back as the same single-precision value; integer codes: ten
// significant digits, which resolves every step of a "u4" channel.
int value_text(char* out, double v, int code);

// The meaning of a dataset status (iddf::Status()) in words.
const char* dataset_status_text(int status);
// The meaning of a channel status (chan::Status()) in words.
const char* channel_status_text(int status);

// What one pass over a channel found.
struct gap {
  int first;  // grid index of the first undefined sample
  int count;  // undefined samples in the run
};
inline bool operator==(const gap& a, const gap& b) {
  return a.first == b.first && a.count == b.count;
}
struct channel_summary {
  long long defined = 0;  // defined samples
  double min = 0, max = 0, sum = 0;
  std::vector<gap> gaps;  // runs of undefined samples, in time order
};
// One pass over every channel of an open dataset.
std::vector<channel_summary> summarize(iddf& d);

// Writes the summary of an open dataset: header values, then per channel its
// counts, range, mean and gaps (the `maxgaps` longest when there are more;
// 0 lists them all). Channels with the same gaps share one gap list.
void write_summary(std::FILE* out, iddf& d, const std::vector<channel_summary>& s, int maxgaps);

// The exports of an open dataset. Each writes the whole grid; the caller checks
// the stream and the channels' statuses afterwards.
// CSV: a title line, then one line per grid index: the time text and every
// channel's value, an empty field for undefined.
void write_csv(std::FILE* out, iddf& d);
// IAGA-2002 with the given three-letter IAGA code. "" when written, else why
// the dataset cannot be given in this format (nothing was written then).
std::string write_iaga2002(std::FILE* out, iddf& d, const std::string& code);
// The IAGA code used when none is given.
extern const char* const default_iaga_code;
// A magnetogram: one panel per channel over a shared time axis.
void write_svg(std::FILE* out, iddf& d);

// The program: ddfinfo [options] DATASET...; returns the exit status.
int ddfinfo_main(int argc, char** argv);

}  // namespace info

#endif  // TARVEX_TOOL_DDFINFO_H
