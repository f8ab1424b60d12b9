/*
 * Summarizes and exports ddf datasets for the ddfinfo program. grid_reader reads every channel of
 * an open iddf a chunk at a time, and summarize, write_csv and the other exports each make their
 * own pass with it. summarize collects per-channel counts, range, sum and runs of undefined
 * samples, which write_summary prints after the header values. ddfinfo_main parses the options,
 * opens each dataset, prints its summary and passes each requested export to export_to, which
 * writes into a temporary file and renames it over the target. The exit status collects failures
 * to open a dataset, to read a channel, to export and to flush standard output.
 */
#include "ddfinfo/ddfinfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace info {

// ---------------------------------------------------------------- reading the grid

grid_reader::grid_reader(iddf& dataset) : d(dataset) {
  // About 2 MB of values per chunk, whatever the number of channels.
  const int channels = std::max(1, d.Channels());
  // 1 << 18 doubles are 2 MB. For 3 channels, per is 87381. From 257 channels on, the quotient
  // falls below 1024, so per stays at 1024 and the buffer grows past 2 MB. A dataset with no
  // channels still gets a buffer, because channels is at least 1.
  per = std::max(1024, (1 << 18) / channels);
  // Channel k owns the slot from k * per to (k + 1) * per; values() hands out a pointer to the
  // start of that slot.
  buf.resize(static_cast<std::size_t>(channels) * static_cast<std::size_t>(per));
}

bool grid_reader::next() {
  // next_at is 64-bit, so the comparison holds even for lengths beyond int. The narrowing to int
  // below assumes that the grid indices fit in int.
  if (next_at >= d.length) return false;
  at = static_cast<int>(next_at);
  // The last chunk is shorter. For length 2500 and per 1024, the chunks are 1024, 1024 and 452
  // samples.
  n = static_cast<int>(std::min<long long>(per, d.length - next_at));
  next_at += n;
  // Every channel is read over the same indices into its own slot. A channel whose data file
  // cannot be read is left for values() to report as undefined, as the header says.
  for (int k = 0; k < d.Channels(); ++k)
    d.chans[static_cast<std::size_t>(k)]->read(n, buf.data() + static_cast<std::size_t>(k) * per,
                                               at);
  return true;
}

// ---------------------------------------------------------------- time texts

DT::time steps(const iddf& d, long long count) {
  const long long step = d.sampling;
  long long span;
  // Saturates instead of wrapping. A negative product clamps to LLONG_MIN and a positive one to
  // LLONG_MAX, so a far grid index gives an extreme span, never a wrapped one.
  if (__builtin_mul_overflow(step, count, &span))
    span = (step < 0) != (count < 0) ? LLONG_MIN : LLONG_MAX;
  return DT::time(span);
}

DT::date point(const iddf& d, long long i) {
  if (!d.date.good()) return DT::date();
  return d.date + steps(d, i);
}

int decimals(const iddf& d) {
  // Only the remainders matter, so a start before the epoch is handled too: a negative multiple of
  // 1000000 still leaves remainder 0.
  const long long start = d.date - DT::date(0);  // microseconds since the epoch
  const long long step = d.sampling;
  // A start on a whole second with a 60 s sampling needs no decimals. A 0.5 s sampling fails this
  // test but passes the next, which gives 3.
  if (start % 1000000 == 0 && step % 1000000 == 0) return 0;
  if (start % 1000 == 0 && step % 1000 == 0) return 3;
  return 6;
}

int iso_text(char* out, const DT::date& t, int decimals) {
  int f[7];
  // An undefined point fails get, and the empty text lets callers such as time_or pick their own
  // placeholder.
  if (!t.get(f)) {
    out[0] = '\0';
    return 0;
  }
  int len =
      std::snprintf(out, 40, "%04d-%02d-%02d %02d:%02d:%02d", f[2], f[1], f[0], f[3], f[4], f[5]);
  if (decimals > 0) {
    // The fraction is an integer division of f[6], so digits are cut, never rounded. At most 6 are
    // written, and the 40-byte limit is kept by passing 40 - len to the second snprintf.
    const int w = std::min(decimals, 6);
    len += std::snprintf(out + len, static_cast<std::size_t>(40 - len), ".%0*d", w,
                         f[6] / DT::pwd[w - 1]);
  }
  return len;
}

int value_text(char* out, double v, int code) {
  std::to_chars_result r;
  // Code 3 is printed through float so that a single-precision value gets its shortest exact text,
  // not the digits of its widened double. Every other code gets ten significant digits.
  if (code == 3)
    r = std::to_chars(out, out + 31, static_cast<float>(v));
  else
    r = std::to_chars(out, out + 31, v, std::chars_format::general, 10);
  *r.ptr = '\0';
  return static_cast<int>(r.ptr - out);
}

// ---------------------------------------------------------------- statuses in words

const char* dataset_status_text(int status) {
  // Only the numbered statuses listed here have words; every other value falls through to the
  // default text.
  switch (status) {
    case 0:
      return "ready";
    case 1:
      return "no dataset open";
    case 3:
      return "the header file cannot be opened for reading";
    case 4:
      return "the header file is too short to be a ddf header";
    case 5:
      return "the header is of the compressed kind, which cannot be read";
    case 6:
      return "the header file is not a ddf header (unknown type identification)";
    case 18:
      return "the header is damaged: it does not end at its closing line \"[]\"";
    case 19:
      return "the header's \"file\" entry does not match the header file's name";
    case 20:
      return "the header's sampling interval is zero";
    default:
      return "unknown dataset status";
  }
}

const char* channel_status_text(int status) {
  // A channel status above 0 is a read failure (see write_summary and ddfinfo_main). Values not
  // listed get the default text.
  switch (status) {
    case -8:
      return "data file not opened";
    case 0:
      return "ready";
    case 9:
      return "the data file cannot be opened";
    case 11:
      return "the sample code cannot be read";
    case 26:
      return "the data file is shorter than the header says";
    case 27:
      return "the data file cannot be read";
    default:
      return "unknown channel status";
  }
}

}  // namespace info

// ---------------------------------------------------------------- the summary

namespace info {

namespace {

std::string time_or(const DT::date& t, int dec, const char* none) {
  char buf[40];
  // The 40-byte buffer matches the size iso_text requires.
  return iso_text(buf, t, dec) > 0 ? std::string(buf) : std::string(none);
}

std::string value_or(double v, int code, const char* none) {
  char buf[32];
  // Undefined values never reach value_text; the caller's placeholder is returned instead.
  if (!defined(v)) return none;
  value_text(buf, v, code);
  return buf;
}

// "name [unit]", or the name alone when the unit is empty.
std::string label(const chan& c) {
  return c.unit.empty() ? c.name : c.name + " [" + c.unit + "]";
}

// The share of defined samples in percent, cut (not rounded) to two
// decimals, so that 100.00 means every sample and 0.00 none.
std::string percent(long long defined, long long length) {
  char buf[32];
  // A dataset with no samples has no share, so "-" is shown rather than a division by zero.
  if (length <= 0) return "-";
  // Cutting would turn a small nonzero share into 0.00, which is kept for no samples at all. For 1
  // defined sample of 20000, 10000 < 20000 gives "<0.01".
  if (defined > 0 && defined * 10000 < length) return "<0.01";
  // For 2 of 3 samples, 20000 / 3 = 6666 hundredths gives "66.66". Only a full channel reaches
  // 10000, which gives "100.00".
  const long long hundredths = defined * 10000 / length;
  std::snprintf(buf, sizeof buf, "%lld.%02lld", hundredths / 100, hundredths % 100);
  return buf;
}

// A header line "key  value"; the lines of a multi-line value are indented alike.
void header_line(std::FILE* out, const char* key, const std::string& value) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = value.find('\n', from);
    // The last line runs to the end of value, because substr with npos takes the rest.
    const std::string part = value.substr(from, end == std::string::npos ? end : end - from);
    // An empty part prints the key with no padding. For the first line, that is a key with an
    // empty value; for a later line, the key is "" and the result is a blank line.
    if (part.empty())
      std::fprintf(out, "%s\n", key);
    else
      std::fprintf(out, "%-10s %s\n", key, part.c_str());
    if (end == std::string::npos) break;
    // Lines after the first get an empty key padded to 10 columns, which lines them up under the
    // first value.
    key = "";
    from = end + 1;
  }
}

// The gap list shared by the channels `who` (their labels, joined).
void write_gaps(std::FILE* out, const iddf& d, const std::string& who, const channel_summary& s,
                int maxgaps) {
  const int dec = decimals(d);
  long long missing = 0;
  for (const gap& g : s.gaps) missing += g.count;
  // With maxgaps 0, or with no more gaps than maxgaps, every gap is listed in time order.
  const bool some = maxgaps > 0 && s.gaps.size() > static_cast<std::size_t>(maxgaps);
  std::fprintf(out, "\ngaps in %s: %zu gap%s, %lld sample%s (%s) in all%s\n", who.c_str(),
               s.gaps.size(), s.gaps.size() == 1 ? "" : "s", missing, missing == 1 ? "" : "s",
               steps(d, missing).get().c_str(), some ? "; the longest:" : "");
  // A copy, so that sorting for the longest gaps leaves the summary's time order alone.
  std::vector<gap> shown = s.gaps;
  if (some) {
    // The longest first; among equal ones the earlier first.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const gap& a, const gap& b) { return a.count > b.count; });
    shown.resize(static_cast<std::size_t>(maxgaps));
  }
  for (const gap& g : shown)
    std::fprintf(out, "  %s - %s  %10d sample%s  %s\n",
                 time_or(point(d, g.first), dec, "?").c_str(),
                 time_or(point(d, static_cast<long long>(g.first) + g.count - 1), dec, "?").c_str(),
                 g.count, g.count == 1 ? " " : "s", steps(d, g.count).get().c_str());
  if (some) std::fprintf(out, "  ... and %zu more\n", s.gaps.size() - shown.size());
}

}  // namespace

std::vector<channel_summary> summarize(iddf& d) {
  const std::size_t nc = d.chans.size();
  std::vector<channel_summary> s(nc);
  // run[k] carries an open run across chunk borders, so a gap that spans two chunks is stored as
  // one gap.
  std::vector<long long> run(nc, -1);  // first index of the open run of undefined samples
  grid_reader g(d);
  while (g.next()) {
    for (std::size_t k = 0; k < nc; ++k) {
      const double* v = g.values(static_cast<int>(k));
      channel_summary& c = s[k];
      long long r = run[k];
      for (int i = 0; i < g.count(); ++i) {
        const double x = v[i];
        if (!defined(x)) {
          // Only the first undefined index of a run is kept; its length comes out when the next
          // defined sample or the end of the grid closes it.
          if (r < 0) r = static_cast<long long>(g.first()) + i;
          continue;
        }
        if (r >= 0) {
          // The gap's length is the distance from its first index to this defined sample. For
          // undefined samples at indices 5 to 7, the defined sample at 8 gives {5, 3}.
          c.gaps.push_back({static_cast<int>(r), static_cast<int>(g.first() + i - r)});
          r = -1;
        }
        // The first defined value seeds min and max, so the zero defaults of channel_summary never
        // enter the range.
        if (c.defined == 0) {
          c.min = c.max = x;
        } else {
          c.min = std::min(c.min, x);
          c.max = std::max(c.max, x);
        }
        c.sum += x;
        ++c.defined;
      }
      run[k] = r;
    }
  }
  // A run still open after the last chunk reaches the end of the grid, so its length is d.length
  // minus its first index.
  for (std::size_t k = 0; k < nc; ++k)
    if (run[k] >= 0)
      s[k].gaps.push_back({static_cast<int>(run[k]), static_cast<int>(d.length - run[k])});
  return s;
}

void write_summary(std::FILE* out, iddf& d, const std::vector<channel_summary>& s, int maxgaps) {
  const int dec = decimals(d);
  // The name shown is always the base name with the header extension, whether the dataset was
  // given by its base name or by its header file.
  header_line(out, "dataset", d.basename + iddf::ext);
  header_line(out, "site", d.site);
  header_line(out, "latitude", d.latitude);
  header_line(out, "longitude", d.longitude);
  header_line(out, "height", d.height);
  header_line(out, "comment", d.comment);
  header_line(out, "start", time_or(d.date, dec, "(undefined)"));
  header_line(out, "end",
              d.length > 0 ? time_or(point(d, d.length - 1), dec, "(undefined)")
                           : std::string("(no samples)"));
  // The sampling is shown as a DT::time span text.
  header_line(out, "sampling", DT::time(d.sampling).get());
  header_line(out, "length", std::to_string(d.length) + " samples");

  // The channel table, its columns as wide as their widest text.
  const std::vector<std::string> titles = {"channel", "name", "unit", "code", "defined",
                                           "%",       "min",  "max",  "mean"};
  std::vector<std::vector<std::string>> rows;
  for (std::size_t k = 0; k < d.chans.size(); ++k) {
    const chan& c = *d.chans[k];
    const channel_summary& cs = s[k];
    // With no defined sample, min, max and sum mean nothing, so those columns show "-". The mean
    // is made undefined here, which value_or turns into "-".
    const bool any = cs.defined > 0;
    const double mean = any ? cs.sum / static_cast<double>(cs.defined) : UNDEF::undef();
    // The row order matches titles, which line() relies on through the column index j. A sample
    // code outside 0..4 has no entry in chan::cod, so it shows as "-".
    rows.push_back({std::to_string(c.channel), c.name, c.unit,
                    c.code >= 0 && c.code <= 4 ? chan::cod[c.code] : "-",
                    std::to_string(cs.defined) + "/" + std::to_string(d.length),
                    percent(cs.defined, d.length), any ? value_or(cs.min, c.code, "-") : "-",
                    any ? value_or(cs.max, c.code, "-") : "-", value_or(mean, c.code, "-")});
  }
  std::vector<std::size_t> width(titles.size());
  for (std::size_t j = 0; j < titles.size(); ++j) {
    width[j] = titles[j].size();
    // Each column is as wide as the widest of its title and its cells, so titles and values line
    // up.
    for (const auto& r : rows) width[j] = std::max(width[j], r[j].size());
  }
  // Names and units are text, left-aligned; the rest are numbers.
  auto line = [&](const std::vector<std::string>& r) {
    std::string text;
    for (std::size_t j = 0; j < r.size(); ++j) {
      const std::string pad(width[j] - r[j].size(), ' ');
      // Columns 1 to 3 (name, unit and code) are left-aligned; the other columns are
      // right-aligned.
      const bool left = j == 1 || j == 2 || j == 3;
      text += j == 0 ? "" : "  ";
      text += left ? r[j] + pad : pad + r[j];
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::fprintf(out, "%s\n", text.c_str());
  };
  std::fprintf(out, "\n");
  line(titles);
  for (const auto& r : rows) line(r);

  for (std::size_t k = 0; k < d.chans.size(); ++k) {
    const chan& c = *d.chans[k];
    // Read failures are listed with the data file's path, after the table and before the gaps.
    if (c.Status() > 0)
      std::fprintf(out, "\nchannel %d (%s): %s: %s\n", c.channel, c.name.c_str(),
                   channel_status_text(c.Status()), c.path.c_str());
  }
  // A missing line of the instrument leaves the same gap in every channel: one list.
  std::vector<bool> done(d.chans.size(), false);
  for (std::size_t k = 0; k < d.chans.size(); ++k) {
    if (done[k] || s[k].gaps.empty()) continue;
    std::string who = label(*d.chans[k]);
    for (std::size_t j = k + 1; j < d.chans.size(); ++j) {
      // Only channels whose gap lists are exactly equal, gap by gap, are joined into one list.
      // done keeps a channel from being printed twice.
      if (done[j] || s[j].gaps != s[k].gaps) continue;
      who += ", " + label(*d.chans[j]);
      done[j] = true;
    }
    write_gaps(out, d, who, s[k], maxgaps);
  }
}

// ---------------------------------------------------------------- CSV

namespace {

// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string csv_field(const std::string& text) {
  // Text without a comma, quote, CR or LF is written as it is.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string q = "\"";
  for (char c : text) {
    // A quote inside the field is doubled, so a"b becomes "a""b".
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

}  // namespace

void write_csv(std::FILE* out, iddf& d) {
  std::string title = "time";
  // Each title is the channel's label, "name [unit]", quoted when needed.
  for (const auto& c : d.chans) title += "," + csv_field(label(*c));
  title += "\n";
  std::fwrite(title.data(), 1, title.size(), out);

  const int dec = decimals(d);
  const std::size_t nc = d.chans.size();
  // A time text fits in 40 bytes. Each channel adds a comma and at most 32 more bytes: value_text
  // writes up to 31 characters plus a terminating zero, which the next write overwrites.
  const std::size_t most = 40 + nc * 33;  // the longest line
  // Spare room of `most` bytes past 64 KiB means that a line started below the flush mark always
  // fits in the buffer.
  std::vector<char> buf((std::size_t{1} << 16) + most);
  std::size_t used = 0;
  grid_reader g(d);
  while (g.next()) {
    for (int i = 0; i < g.count(); ++i) {
      char* p = buf.data() + used;
      p += iso_text(p, point(d, static_cast<long long>(g.first()) + i), dec);
      for (std::size_t k = 0; k < nc; ++k) {
        *p++ = ',';
        const double v = g.values(static_cast<int>(k))[i];
        // An undefined value leaves the field empty, so a line still has one comma per channel.
        if (defined(v)) p += value_text(p, v, d.chans[k]->code);
      }
      *p++ = '\n';
      used = static_cast<std::size_t>(p - buf.data());
      // The buffer is written once it passes 64 KiB, so the lines go out in large blocks instead
      // of one call per line.
      if (used >= (std::size_t{1} << 16)) {
        std::fwrite(buf.data(), 1, used, out);
        used = 0;
      }
    }
  }
  // Writes the last, partial block; with used 0 this writes nothing.
  std::fwrite(buf.data(), 1, used, out);
}

}  // namespace info

// ---------------------------------------------------------------- the program

namespace info {

namespace {

// The exit statuses described here are the ones ddfinfo_main returns.
const char* const usage_text =
    "usage: ddfinfo [options] DATASET...\n"
    "Shows the header values of each ddf dataset (DATASET is its base name or its\n"
    ".ddf file) and, per channel, the defined samples, their range and mean, and\n"
    "the gaps: runs of undefined samples.\n"
    "  --gaps N          list the N longest gaps of a channel when it has more\n"
    "                    (default 10; 0 lists them all)\n"
    "  --csv FILE        export as CSV: a title line, then per grid index the time\n"
    "                    and every channel's value (empty when undefined)\n"
    "  --iaga2002 FILE   export as IAGA-2002; elements from the channel names\n"
    "  --iaga-code CODE  the station's three-letter IAGA code (default XXX)\n"
    "  --svg FILE        draw a magnetogram: one panel per channel over the time axis\n"
    "The exports take exactly one dataset. Exit status: 0 when everything was\n"
    "shown and written, 1 when a dataset or a data file could not be read or an\n"
    "export failed, 2 on a usage error.\n";

// Always returns 2, the usage-error exit status, so callers can return its result directly.
int usage(const char* why, const std::string& what) {
  std::fprintf(stderr, "ddfinfo: %s%s\n%s", why, what.c_str(), usage_text);
  return 2;
}

// True when path names one of the dataset's own files (its header or a data file).
bool is_dataset_file(const iddf& d, const struct stat& target) {
  // The header path is built from the base name and the extension; the data file paths come from
  // the channels.
  std::vector<std::string> files = {d.basename + iddf::ext};
  for (const auto& c : d.chans) files.push_back(c->path);
  for (const std::string& f : files) {
    struct stat st;
    // Comparing device and inode, not paths, also catches another spelling of the same file or a
    // hard link to it.
    if (::stat(f.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino)
      return true;
  }
  return false;
}

// Writes an export. A regular file (or a new one) is written under a
// temporary name beside it and renamed into place only when complete, so a
// failed export leaves no partial file and keeps the file that was there.
// Other targets (a device, a pipe) are written directly. Returns "" or why it failed.
std::string export_to(const std::string& path, const iddf& d,
                      const std::function<std::string(std::FILE*)>& write) {
  struct stat st;
  const bool there = ::stat(path.c_str(), &st) == 0;
  if (there && is_dataset_file(d, st)) return "it is a file of the dataset itself";
  // A device or a pipe cannot be replaced by renaming, so it is written directly and a failure can
  // leave part of the export in it.
  if (there && !S_ISREG(st.st_mode)) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return std::strerror(errno);
    std::string why = write(out);
    const bool bad = std::ferror(out) != 0;
    // errno is saved before fclose can change it. A failure of write takes precedence over a
    // stream error.
    const int err = errno;
    if (std::fclose(out) != 0 || bad) return why.empty() ? std::strerror(err) : why;
    return why;
  }
  // The temporary file is made in the target's folder, so the later rename stays within one file
  // system.
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return std::strerror(errno);
  // mkstemp makes the file private; an export gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::FILE* out = fdopen(fd, "wb");
  if (out == nullptr) {
    const int err = errno;
    close(fd);
    unlink(temp.c_str());
    return std::strerror(err);
  }
  std::string why = write(out);
  // A stream error that left errno at 0 is reported as EIO, so a failure never comes out as ""
  // (success).
  int err = std::ferror(out) != 0 ? (errno != 0 ? errno : EIO) : 0;
  if (std::fclose(out) != 0 && err == 0) err = errno != 0 ? errno : EIO;
  if (why.empty() && err != 0) why = std::strerror(err);
  // The target is replaced only after a complete write and a successful close; otherwise the file
  // that was there is kept.
  if (why.empty() && std::rename(temp.c_str(), path.c_str()) != 0) why = std::strerror(errno);
  // Any failure, including a failed rename, removes the temporary file.
  if (!why.empty()) unlink(temp.c_str());
  return why;
}

}  // namespace

int ddfinfo_main(int argc, char** argv) {
  int maxgaps = 10;
  std::string csv, iaga, svg, code = default_iaga_code;
  std::vector<std::string> names;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // After "--", every argument is a dataset name, even one that starts with "-".
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "-h" || a == "--help")) {
      std::fputs(usage_text, stdout);
      return 0;
    } else if (options && (a == "--gaps" || a == "--csv" || a == "--iaga2002" ||
                           a == "--iaga-code" || a == "--svg")) {
      // Each of these options takes the next argument as its value, so "--csv --gaps" makes
      // "--gaps" the CSV path.
      if (i + 1 >= argc) return usage("missing value after ", a);
      const std::string v = argv[++i];
      if (a == "--gaps") {
        int n = -1;
        // The whole value must parse: "10x", "-1" and "" are all refused.
        const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
        if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 0)
          return usage("--gaps needs a whole number from 0 on, not ", v);
        maxgaps = n;
      } else if (v.empty()) {
        return usage("empty value after ", a);
      } else {
        (a == "--csv" ? csv : a == "--iaga2002" ? iaga : a == "--svg" ? svg : code) = v;
      }
    } else if (options && a.size() > 1 && a[0] == '-') {
      return usage("unknown option ", a);
    } else {
      names.push_back(a);
    }
  }
  if (names.empty()) return usage("no dataset given", "");
  const bool exports = !csv.empty() || !iaga.empty() || !svg.empty();
  // The export paths are shared by all datasets, so several datasets would overwrite each other's
  // exports.
  if (exports && names.size() != 1) return usage("the exports take exactly one dataset", "");

  int status = 0;
  bool first = true;
  for (const std::string& name : names) {
    iddf d;
    if (!d.open(name)) {
      // stdout is flushed before writing to stderr, so the messages keep their order with the
      // summaries when both streams go to one place.
      std::fflush(stdout);
      std::fprintf(stderr, "ddfinfo: %s: %s (status %d)\n", name.c_str(),
                   dataset_status_text(d.Status()), d.Status());
      status = 1;
      // An unreadable dataset does not stop the others; it only sets the status.
      continue;
    }
    if (!first) std::fputs("\n", stdout);
    first = false;
    // Channel read failures found during the summary pass set their channels' statuses, which
    // failed() checks next.
    write_summary(stdout, d, summarize(d), maxgaps);
    auto failed = [&]() {
      for (const auto& c : d.chans)
        if (c->Status() > 0) return true;
      return false;
    };
    if (failed()) status = 1;

    struct job {
      // The job refers to the option strings, which stay alive for the whole loop.
      const std::string& path;
      const char* kind;
      std::function<std::string(std::FILE*)> write;  // "" or why nothing was written
    };
    const job jobs[] = {
        {csv, "CSV",
         [&](std::FILE* out) {
           write_csv(out, d);
           return std::string();
         }},
        {iaga, "IAGA-2002", [&](std::FILE* out) { return write_iaga2002(out, d, code); }},
        {svg, "SVG",
         [&](std::FILE* out) {
           write_svg(out, d);
           return std::string();
         }},
    };
    for (const job& j : jobs) {
      // Only the exports that were asked for run, in the fixed order CSV, IAGA-2002, SVG.
      if (j.path.empty()) continue;
      const std::string why = export_to(j.path, d, j.write);
      std::fflush(stdout);
      if (!why.empty()) {
        std::fprintf(stderr, "ddfinfo: cannot export %s as %s to %s: %s\n", name.c_str(), j.kind,
                     j.path.c_str(), why.c_str());
        status = 1;
      } else if (failed()) {
        std::fprintf(
            stderr,
            "ddfinfo: %s written, with the samples of unreadable data files left undefined\n",
            j.path.c_str());
      }
    }
    // A failed flush of the summary to stdout, such as on a full disk, is counted as a failure.
    if (std::fflush(stdout) != 0) status = 1;
  }
  return status;
}

}  // namespace info
