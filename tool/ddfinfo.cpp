/*
 * Reads a ddf dataset's channels chunk by chunk over their shared sample grid and turns its times
 * and values into text for the reports. A grid_reader fills one buffer holding a block per channel
 * on each call of next(). point and decimals derive a sample's time and the decimals its text
 * needs, and iso_text writes that time.
 */
#include "ddfinfo.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace info {

// ---------------------------------------------------------------- reading the grid

grid_reader::grid_reader(iddf& dataset) : d(dataset) {
  // About 2 MB of values per chunk, whatever the number of channels.
  const int channels = std::max(1, d.Channels());
  // Chunk length per channel, at least 1024: four channels give 65536 samples each, 262144 values
  // in all. A channel count below 1 counts as 1.
  per = std::max(1024, (1 << 18) / channels);
  buf.resize(static_cast<std::size_t>(channels) * static_cast<std::size_t>(per));
}

// Reads n = min(per, samples left) from next_at, channel k into buf at k*per. With length 150000
// and per 65536 the chunks start at 0, 65536 and 131072, the last 18928 long. False once every
// sample is read.
bool grid_reader::next() {
  if (next_at >= d.length) return false;
  at = static_cast<int>(next_at);
  n = static_cast<int>(std::min<long long>(per, d.length - next_at));
  next_at += n;
  for (int k = 0; k < d.Channels(); ++k)
    d.chans[static_cast<std::size_t>(k)]->read(n, buf.data() + static_cast<std::size_t>(k) * per,
                                               at);
  return true;
}

// ---------------------------------------------------------------- time texts

DT::date point(const iddf& d, long long i) {
  if (!d.date.good()) return DT::date();
  const long long step = d.sampling;
  long long span;
  // On overflow the offset step*i saturates at LLONG_MIN or LLONG_MAX, chosen by the signs of step
  // and i, instead of wrapping.
  if (__builtin_mul_overflow(step, i, &span)) span = (step < 0) != (i < 0) ? LLONG_MIN : LLONG_MAX;
  return d.date + DT::time(span);
}

int decimals(const iddf& d) {
  const long long start = d.date - DT::date(0);  // microseconds since the epoch
  const long long step = d.sampling;
  // A start and step both on whole seconds give 0 decimals, both on whole milliseconds give 3,
  // anything else 6: a step of 500000 on a whole-second start gives 3.
  if (start % 1000000 == 0 && step % 1000000 == 0) return 0;
  if (start % 1000 == 0 && step % 1000 == 0) return 3;
  return 6;
}

int iso_text(char* out, const DT::date& t, int decimals) {
  int f[7];
  if (!t.get(f)) {
    out[0] = '\0';
    return 0;
  }
  int len = std::snprintf(out, 40, "%04d-%02d-%02d %02d:%02d:%02d", f[2], f[1], f[0], f[3], f[4],
                          f[5]);
  if (decimals > 0) {
    const int w = std::min(decimals, 6);
    len += std::snprintf(out + len, static_cast<std::size_t>(40 - len), ".%0*d", w,
                         f[6] / DT::pwd[w - 1]);
  }
  return len;
}

int value_text(char* out, double v, int code) {
  std::to_chars_result r;
  // Code 3 writes the shortest text of the value as a float; any other code writes ten significant
  // digits.
  if (code == 3)
    r = std::to_chars(out, out + 31, static_cast<float>(v));
  else
    r = std::to_chars(out, out + 31, v, std::chars_format::general, 10);
  *r.ptr = '\0';
  return static_cast<int>(r.ptr - out);
}

// ---------------------------------------------------------------- statuses in words

const char* dataset_status_text(int status) {
  // Any code not listed gets the generic last sentence.
  switch (status) {
    case 0: return "ready";
    case 1: return "no dataset open";
    case 3: return "the header file cannot be opened for reading";
    case 4: return "the header file is too short to be a ddf header";
    case 5: return "the header is of the compressed kind, which cannot be read";
    case 6: return "the header file is not a ddf header (unknown type identification)";
    case 18: return "the header is damaged: it does not end at its closing line \"[]\"";
    case 19: return "the header's \"file\" entry does not match the header file's name";
    case 20: return "the header's sampling interval is zero";
    default: return "unknown dataset status";
  }
}

const char* channel_status_text(int status) {
  switch (status) {
    case -8: return "data file not opened";
    case 0: return "ready";
    case 9: return "the data file cannot be opened";
    case 11: return "the sample code cannot be read";
    case 26: return "the data file is shorter than the header says";
    case 27: return "the data file cannot be read";
    default: return "unknown channel status";
  }
}

}  // namespace info

namespace info {
std::vector<channel_summary> summarize(iddf&) { return {}; }
void write_summary(std::FILE*, iddf&, const std::vector<channel_summary>&, int) {}
void write_csv(std::FILE*, iddf&) {}
int ddfinfo_main(int, char**) { return 0; }
}  // namespace info
