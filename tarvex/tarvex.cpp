#include "tarvex/tarvex.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <system_error>

#include "dataset/ddf.h"

extern char** environ;

namespace {

// Station description written into every dataset header.
const char* const site = "Korvel Observatory";
const char* const latitude = "52.384";
const char* const longitude = "21.116";
const char* const comment = "QX-317";

const char* const chan_name[ls] = {"X", "Y", "Z", "T"};
const char* const chan_unit[ls] = {"nT", "nT", "nT", ""};
const int f4 = 3;  // sample code "f4"

// Grid samples written per ddf::write call.
const int chunk = 1 << 16;
// The largest grid: the count n is a signed 32-bit number.
const long long max_grid = INT_MAX;

bool is_digit(unsigned char c) {
  return static_cast<unsigned>(c - '0') < 10u;
}
bool is_letter(unsigned char c) {
  return (c | 0x20u) - 'a' < 26u;
}
// White space of the "C" locale: blank, \t, \n, \v, \f, \r.
bool is_space(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

double undefined_value() {
  return static_cast<double>(UNDEF::undef());
}

// Names of a folder that are at least min_length bytes long and end in exactly
// the lower- or the upper-case form of ext (three letters).
std::vector<std::string> list(const std::string& folder, std::size_t min_length, const char* lower,
                              const char* upper) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.size() < min_length) continue;
    const std::string_view tail = name.substr(name.size() - 3);
    if (tail == lower || tail == upper) names.emplace_back(name);
  }
  closedir(dir);
  return names;
}

// The e or E at field[i] is an exponent mark: a digit (or a point after a
// digit) before it and a digit after it, optionally behind a sign.
bool exponent_at(std::string_view field, std::size_t i) {
  if (i == 0) return false;
  const auto prev = static_cast<unsigned char>(field[i - 1]);
  const bool after_number = is_digit(prev) || (prev == '.' && i >= 2 &&
                                               is_digit(static_cast<unsigned char>(field[i - 2])));
  if (!after_number) return false;
  std::size_t j = i + 1;
  if (j < field.size() && (field[j] == '+' || field[j] == '-')) ++j;
  return j < field.size() && is_digit(static_cast<unsigned char>(field[j]));
}

// A path that the child must not take for an option.
std::string unzip_arg(const std::string& path) {
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

// unzip reads the file name of its archive argument as a wildcard pattern:
// "day[1].zip" would extract day1.zip and "x*.zip" every archive it matches.
// In a name that holds a pattern character each one stands alone in brackets
// and a backslash, the pattern's escape, is doubled, so that the name matches
// only itself. The folder part is taken as it stands.
std::string unzip_archive_arg(const std::string& path) {
  const std::string arg = unzip_arg(path);
  const std::size_t name = arg.rfind('/') + 1;  // 0 without a folder part
  if (arg.find_first_of("*?[", name) == std::string::npos) return arg;
  std::string pattern = arg.substr(0, name);
  for (std::size_t i = name; i < arg.size(); ++i) {
    const char c = arg[i];
    if (c == '*' || c == '?' || c == '[') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else if (c == '\\') {
      pattern += "\\\\";
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// The number of the two digits at text[i] into value; false when either is
// no digit.
bool two_digits(std::string_view text, std::size_t i, int& value) {
  const unsigned hi = static_cast<unsigned char>(text[i]) - unsigned{'0'};
  const unsigned lo = static_cast<unsigned char>(text[i + 1]) - unsigned{'0'};
  if (hi > 9 || lo > 9) return false;
  value = static_cast<int>(hi * 10 + lo);
  return true;
}

// Adds the digits at p to mantissa (wrapping after the 19th) and returns the
// first character that is no digit.
const char* add_digits(const char* p, const char* e, std::uint64_t& mantissa) {
  for (; p != e; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    mantissa = mantissa * 10 + digit;
  }
  return p;
}

// Reads the plain form of a value at p: white space, an optional '-', digits
// with at most one point, white space. Returns the first character after it,
// or nullptr when no such number stands there or it is not one that a single
// exact division reads: more than 19 digits or a mantissa above 2^53. The
// cleaned text of such a field is the number itself.
const char* plain_prefix(const char* p, const char* e, double& value) {
  // Powers of ten that are exact doubles (5^22 < 2^53).
  static constexpr double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  while (p != e && is_space(static_cast<unsigned char>(*p))) ++p;
  const bool negative = p != e && *p == '-';
  if (negative) ++p;
  std::uint64_t mantissa = 0;
  const char* const first = p;
  p = add_digits(p, e, mantissa);
  std::ptrdiff_t digits = p - first;
  std::ptrdiff_t decimals = 0;  // digits after the point
  if (p != e && *p == '.') {
    const char* const point = ++p;
    p = add_digits(p, e, mantissa);
    decimals = p - point;
    digits += decimals;
  }
  if (digits == 0 || digits > 19 || mantissa > (std::uint64_t{1} << 53)) return nullptr;
  while (p != e && is_space(static_cast<unsigned char>(*p))) ++p;
  // Both operands are exact doubles, so the one correctly rounded division
  // gives the correctly rounded value of the decimal text, as from_chars does.
  static_assert(sizeof pow10 / sizeof pow10[0] > 19, "every count of decimals has its power");
  const double magnitude = static_cast<double>(mantissa) / pow10[decimals];
  value = negative ? -magnitude : magnitude;
  return p;
}

// field_value without the fast path: str2double of the cleaned field.
double cleaned_value(std::string_view field) {
  char text[128];
  const std::size_t n = clean(field, text, sizeof text);
  if (n <= sizeof text) return str2double(std::string_view(text, n));
  return str2double(clean(field));  // a very long field: rare, may allocate
}

// The first comma in [p, e), or e. memchr straight away: string_view::find
// costs as much again around it.
const char* find_comma(const char* p, const char* e) {
  if (p == e) return e;
  const void* comma = std::memchr(p, ',', static_cast<std::size_t>(e - p));
  return comma != nullptr ? static_cast<const char*>(comma) : e;
}

// Reads the value field that begins at p into value and returns its end, a
// comma or e. A plain field is read up to the comma that ends it, so that
// only the other fields are searched for their end.
const char* read_value(const char* p, const char* e, double& value) {
  const char* stop = plain_prefix(p, e, value);
  if (stop != nullptr && (stop == e || *stop == ',')) return stop;
  stop = find_comma(p, e);
  value = cleaned_value(std::string_view(p, static_cast<std::size_t>(stop - p)));
  return stop;
}

// Reads a line into s as spliter, stamp_count and field_value do; false when
// it has fewer than six fields, that is when it is no data line.
bool read_line(std::string_view line, sample& s, stamp_reader& stamps, std::string& scratch) {
  const char* const e = line.data() + line.size();
  const char* const stamp_end = find_comma(line.data(), e);
  if (stamp_end == e) return false;
  const char* p = find_comma(stamp_end + 1, e);  // field 1 is not used
  for (int k = 0; k < ls; ++k) {
    if (p == e) return false;
    p = read_value(p + 1, e, s.v[k]);
  }
  const std::string_view stamp(line.data(), static_cast<std::size_t>(stamp_end - line.data()));
  if (!stamps.plain(stamp, s.t)) s.t = stamp_count(stamp, scratch);
  return true;
}

}  // namespace

std::string slash(const std::string& text) {
  if (!text.empty() && text.back() == '/') return text;
  return text + '/';
}

std::vector<std::string> read_zip_dir(const std::string& folder) {
  return list(folder, 19, "zip", "ZIP");
}

std::vector<std::string> read_csv_dir(const std::string& folder) {
  return list(folder, 18, "csv", "CSV");
}

line_reader::line_reader(std::size_t block) : buf(block < 16 ? 16 : block) {}

line_reader::~line_reader() {
  if (fd >= 0) ::close(fd);
}

int line_reader::open(const std::string& path) {
  if (fd >= 0) ::close(fd);
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  beg = end = 0;
  eof = done = false;
  err = 0;
  return 0;
}

int line_reader::rewind() {
  if (fd < 0) return EBADF;
  if (lseek(fd, 0, SEEK_SET) < 0) return err = errno;
  beg = end = 0;
  eof = done = false;
  err = 0;
  return 0;
}

bool line_reader::next(std::string_view& line) {
  if (done || fd < 0) return false;
  std::size_t scanned = beg;  // bytes before this have no line end
  for (;;) {
    const void* nl = std::memchr(buf.data() + scanned, '\n', end - scanned);
    if (nl != nullptr) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(nl) - buf.data());
      line = std::string_view(buf.data() + beg, at - beg);
      beg = at + 1;
      return true;
    }
    if (eof) {
      line = std::string_view(buf.data() + beg, end - beg);
      beg = end;
      done = true;
      return true;
    }
    // Keep the started line at the front and read the next block behind it;
    // only a line longer than the buffer makes it grow.
    if (beg > 0) {
      std::memmove(buf.data(), buf.data() + beg, end - beg);
      end -= beg;
      beg = 0;
    }
    scanned = end;
    if (end == buf.size()) buf.resize(buf.size() * 2);
    const ssize_t got = ::read(fd, buf.data() + end, buf.size() - end);
    if (got < 0) {
      if (errno == EINTR) continue;
      err = errno;
      done = true;
      return false;
    }
    if (got == 0) {
      eof = true;
    } else {
      end += static_cast<std::size_t>(got);
    }
  }
}

int read(const std::string& path, std::vector<std::string>& lines) {
  line_reader reader;
  if (reader.open(path) != 0) return 1;
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  return reader.error() != 0 ? 2 : 0;
}

std::size_t spliter(std::string_view line, std::string_view* fields, std::size_t max) {
  const char* p = line.data();
  const char* const e = p + line.size();
  std::size_t count = 0;
  for (;;) {
    const char* const stop = find_comma(p, e);
    if (count < max) fields[count] = std::string_view(p, static_cast<std::size_t>(stop - p));
    ++count;
    if (stop == e) return count;
    p = stop + 1;
  }
}

std::vector<std::string> spliter(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    fields.emplace_back(
        line.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

std::size_t to_dt_ddf(std::string_view stamp, char* out) {
  std::size_t n = 0;
  // Copies the characters of stamp[pos, pos + len) that exist.
  auto take = [&](std::size_t pos, std::size_t len) {
    for (std::size_t i = pos; i < pos + len && i < stamp.size(); ++i) out[n++] = stamp[i];
  };
  take(8, 2);
  out[n++] = '.';
  take(5, 2);
  out[n++] = '.';
  take(0, 4);
  out[n++] = ' ';
  take(11, 2);
  out[n++] = ':';
  take(14, 2);
  out[n++] = ':';
  take(17, 2);
  std::memcpy(out + n, ".000", 4);
  n += 4;
  out[n] = '\0';
  return n;
}

std::string to_dt_ddf(std::string_view stamp) {
  char text[time_text_max + 1];
  return std::string(text, to_dt_ddf(stamp, text));
}

long long stamp_count(std::string_view stamp, std::string& scratch) {
  char text[time_text_max + 1];
  // The text may hold a NUL from the stamp; DT::date reads up to it, as it
  // would from a string built of the same characters.
  scratch.assign(text, to_dt_ddf(stamp, text));
  DT::date point;
  point.set(scratch);
  return static_cast<long long>(point - DT::date(0LL));
}

bool stamp_reader::plain(std::string_view stamp, long long& count) {
  if (stamp.size() < 19) return false;
  int hour = 0, minute = 0, second = 0;
  if (!two_digits(stamp, 11, hour) || !two_digits(stamp, 14, minute) ||
      !two_digits(stamp, 17, second)) {
    return false;
  }
  // The kept date's characters were digits: the same characters need no
  // second look.
  if (!kept || std::memcmp(date, stamp.data(), sizeof date) != 0) {
    int day = 0, month = 0, century = 0, year = 0;
    if (!two_digits(stamp, 8, day) || !two_digits(stamp, 5, month) ||
        !two_digits(stamp, 0, century) || !two_digits(stamp, 2, year)) {
      return false;
    }
    kept = false;
    // The text "DD.MM.YYYY hh:mm:ss.000" of these digits is read by DT::date
    // with exactly the range checks here and below; the fraction is 0 and
    // the year 0..9999.
    if (day < 1 || day > 31 || month < 1 || month > 12) {
      count = DT::undefined_date;
      return true;
    }
    // setnc marks the points past the last one as undefined, as set does: a
    // date is kept only when its last second is no such point, so that every
    // time of it is its midnight plus the time of day.
    const int start[7] = {day, month, century * 100 + year, 0, 0, 0, 0};
    const int end[7] = {day, month, century * 100 + year, 23, 59, 59, 0};
    DT::date first;
    DT::date last;
    first.setnc(start);
    last.setnc(end);
    if (static_cast<long long>(last - first) != 86399 * 1000000LL) {
      const int f[7] = {day, month, century * 100 + year, hour, minute, second, 0};
      DT::date point;
      if (hour <= 23 && minute <= 59 && second <= 59) point.setnc(f);
      count = static_cast<long long>(point - DT::date(0LL));
      return true;
    }
    std::memcpy(date, stamp.data(), sizeof date);
    midnight = static_cast<long long>(first - DT::date(0LL));
    kept = true;
  }
  if (hour > 23 || minute > 59 || second > 59) {
    count = DT::undefined_date;
    return true;
  }
  count = midnight + ((hour * 60LL + minute) * 60 + second) * 1000000;
  return true;
}

std::size_t clean(std::string_view field, char* out, std::size_t cap) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    if (is_space(c)) continue;
    if (is_letter(c) && !((c == 'e' || c == 'E') && exponent_at(field, i))) continue;
    if (n < cap) out[n] = field[i];
    ++n;
  }
  return n;
}

std::string clean(std::string_view field) {
  std::string text(field.size(), '\0');
  text.resize(clean(field, text.data(), text.size()));
  return text;
}

double str2double(std::string_view text) {
  const char* first = text.data();
  const char* const last = first + text.size();
  // from_chars takes no '+'; a sign after it is no number, as in stream input.
  if (first != last && *first == '+') {
    ++first;
    if (first != last && (*first == '+' || *first == '-')) return undefined_value();
  }
  double value = 0;
  const auto [stop, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::invalid_argument) return undefined_value();
  if (ec == std::errc::result_out_of_range) {
    // Overflow is no usable number; underflow is a tiny value or 0, which
    // strtod gives (the "C" locale is in force: nothing sets another one).
    const std::string number(first, stop);
    value = std::strtod(number.c_str(), nullptr);
    if (std::isinf(value)) return undefined_value();
  }
  return value;
}

bool plain_value(std::string_view field, double& value) {
  const char* const e = field.data() + field.size();
  double v = 0;
  if (plain_prefix(field.data(), e, v) != e) return false;
  value = v;
  return true;
}

double field_value(std::string_view field) {
  double value = 0;
  if (plain_value(field, value)) return value;  // the usual field: nothing to clean
  return cleaned_value(field);
}

read_status read_table(const std::string& path, std::vector<sample>& table, int& errno_out) {
  line_reader reader;
  errno_out = reader.open(path);
  if (errno_out != 0) return read_status::open_failed;
  // First pass: count the lines, so that the table is allocated once. Lines,
  // not data lines: that takes one memchr a line instead of five, and in the
  // instrument's files every line but an empty last one is a data line. The
  // second pass stops at the largest count of samples.
  std::string_view line;
  std::size_t lines = 0;
  while (reader.next(line)) ++lines;
  if (reader.error() == 0) reader.rewind();
  if (reader.error() != 0) {
    errno_out = reader.error();
    return read_status::read_failed;
  }
  table.reserve(std::min(lines, static_cast<std::size_t>(INT_MAX)));

  std::string scratch;
  scratch.reserve(time_text_max + 1);
  stamp_reader stamps;
  sample s;
  while (reader.next(line)) {
    if (!read_line(line, s, stamps, scratch)) continue;
    if (table.size() == static_cast<std::size_t>(INT_MAX)) return read_status::too_many;
    table.push_back(s);
  }
  if (reader.error() != 0) {
    errno_out = reader.error();
    return read_status::read_failed;
  }
  return read_status::ok;
}

bool run_unzip(const std::string& archive, const std::string& folder) {
  std::string a = unzip_archive_arg(archive);
  std::string f = unzip_arg(folder);
  char program[] = "unzip";
  char option[] = "-d";
  char* argv[] = {program, a.data(), option, f.data(), nullptr};
  // The child inherits the streams: what was written so far goes first.
  std::cout.flush();
  std::fflush(stdout);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "unzip", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  if (WIFSIGNALED(status)) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int extract(const std::string& in, const std::string& work) {
  const std::string member = work + "f.csv";
  for (const std::string& name : read_zip_dir(in)) {
    const std::string archive = in + name;
    const std::string csv = work + name.substr(0, name.size() - 4) + ".csv";
    // A member left by an earlier run must not pass for this archive's
    // content; removing it also keeps unzip from asking whether to replace it.
    if (unlink(member.c_str()) != 0 && errno != ENOENT) {
      const int e = errno;
      std::cerr << "Error removing the old " << member << ": " << std::strerror(e) << '\n';
      return 1;
    }
    if (!run_unzip(archive, work)) {
      std::cerr << "unzip error: unzip " << archive << " -d " << work << '\n';
      return 1;
    }
    // An archive may hold a link or a folder under the member's name: read as
    // the day's data, a link would take in whatever it points at (a device
    // that never ends, another day's file).
    struct stat st;
    if (lstat(member.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      std::cerr << "Error: " << member << " from " << archive << " is not a regular file\n";
      return 1;
    }
    if (std::rename(member.c_str(), csv.c_str()) != 0) {
      const int e = errno;
      std::cerr << "Error renaming CSV files: " << std::strerror(e) << '\n';
      return 1;
    }
    std::cout << "Unziped CSV file -> " << csv << '\n';
  }
  return 0;
}

namespace {

// The grid and the samples in it, ready to be written.
struct grid {
  long long start = -1;  // DT::date count of the first grid position
  long long end = -1;    // DT::date count of the last time
  int n = 0;             // grid samples
};

// Keeps the samples that lie on the grid, turns their time into the grid
// position and orders them by position; samples of one position keep their
// table order, so that the later one is written last and stays.
void place(std::vector<sample>& table, const grid& g, long long step) {
  const auto outside = [&](const sample& s) { return s.t < g.start || s.t > g.end; };
  table.erase(std::remove_if(table.begin(), table.end(), outside), table.end());
  bool ordered = true;
  long long last = 0;
  for (sample& s : table) {
    s.t = (s.t - g.start) / step;
    if (s.t < last) ordered = false;
    last = s.t;
  }
  if (!ordered) {
    std::stable_sort(table.begin(), table.end(),
                     [](const sample& a, const sample& b) { return a.t < b.t; });
  }
}

// A sample in its channel's unit. An "f4" channel stores a value above the
// single-precision range as the undefined marker but one below it as negative
// infinity; such a value is no usable sample either way.
double calibrated(double value, double factor) {
  const double x = value * factor;
  return x < -static_cast<double>(UNDEF::maxValid) ? undefined_value() : x;
}

// Writes the four channels of the dataset, each in chunks of undefined
// markers with the placed samples in them. False on a write failure.
bool write_channels(ddf& set, const std::vector<sample>& table, int n, std::vector<double>& buf) {
  const double undef = undefined_value();
  for (int k = 0; k < ls; ++k) {
    const int number = k + 1;
    chan* c = set.add(number, f4, 0);
    if (c == nullptr) return false;
    c->Name(chan_name[k]).Unit(chan_unit[k]);
    const double factor = static_cast<double>(Scale[k]);
    std::size_t i = 0;
    for (long long first = 0; first < n; first += chunk) {
      const int count = static_cast<int>(std::min<long long>(chunk, n - first));
      std::fill(buf.begin(), buf.begin() + count, undef);
      for (; i < table.size() && table[i].t < first + count; ++i) {
        buf[static_cast<std::size_t>(table[i].t - first)] = calibrated(table[i].v[k], factor);
      }
      if (set.write(number, count, buf.data()) != 0) return false;
    }
    if (c->flush() != 0) return false;
  }
  return true;
}

}  // namespace

int convert(const std::string& work, const std::string& out, const std::string& name,
            const DT::time& sampling) {
  const std::string path = work + name;
  const std::string base = out + name.substr(0, name.size() - 4);
  std::cout << "0% ..........\nReading: " << path << '\n';
  try {
    std::vector<sample> table;
    int e = 0;
    switch (read_table(path, table, e)) {
      case read_status::ok:
        break;
      case read_status::open_failed:
        std::cerr << "\n  Error opening QX-317 csv file \n";
        return 1;
      case read_status::read_failed:
        std::cerr << "Error reading QX-317 csv file " << path << ": " << std::strerror(e) << '\n';
        return 1;
      case read_status::too_many:
        std::cerr << "Too many lines in QX-317 csv file " << path << '\n';
        return 1;
    }
    std::cout << "30% ..........\nReading done!\n"
              << "Number of CSV samples: " << table.size() << '\n';
    if (table.empty()) {
      std::cerr << "No data line in QX-317 csv file " << path << '\n';
      return 1;
    }

    // Start and end: the first and the last time, in table order, that is a date.
    grid g;
    for (const sample& s : table) {
      if (s.t >= 0) {
        g.start = s.t;
        break;
      }
    }
    for (auto s = table.rbegin(); s != table.rend(); ++s) {
      if (s->t >= 0) {
        g.end = s->t;
        break;
      }
    }
    if (g.start < 0) {
      std::cerr << "No readable time in QX-317 csv file " << path << '\n';
      return 1;
    }
    std::cerr << "--- Start time : " << DT::date(g.start).getstr(3)
              << "\n--- End time: " << DT::date(g.end).getstr(3) << '\n';
    if (g.start >= g.end) {
      std::cerr << "End time <= start time!\n";
      return 1;
    }
    std::cout << "Sampling: " << sampling.get() << '\n';
    const long long step = static_cast<long long>(sampling);
    const long long steps = (g.end - g.start) / step;
    if (step <= 0 || steps >= max_grid) {
      std::cerr << "Time span too long for one dataset (" << steps << " s) in QX-317 csv file "
                << path << '\n';
      return 1;
    }
    g.n = static_cast<int>(steps) + 1;
    const auto samples = static_cast<long long>(table.size());
    if (samples > static_cast<long long>(g.n) + 1) {
      std::cerr << "Error! The number of samples: " << samples
                << " > than EndTime-StartTime: " << g.n << '\n';
    }
    std::cout << "Number of DDF samples: " << g.n << '\n';

    // Everything that needs memory is had before the dataset is created.
    std::vector<double> buf(static_cast<std::size_t>(std::min(g.n, chunk)));
    place(table, g, step);

    ddf set;
    if (!set.create(base)) {
      std::cerr << "Blad utworzenia zbioru ddf : " << base << '\n';
      return 1;
    }
    std::cout << "Output: " << base << '\n';
    set.Date(DT::date(g.start))
        .Sampling(sampling)
        .Length(g.n)
        .Site(site)
        .Latitude(latitude)
        .Longitude(longitude)
        .Height("")
        .Comment(comment);
    if (!write_channels(set, table, g.n, buf)) {
      std::cerr << "Data writing error\n";
      return 1;
    }
    std::cout << "Done!\n";
    if (!set.close(0)) {
      std::cerr << "Error writing ddf header file " << base << iddf::ext << '\n';
      return 1;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    std::cerr << "Not enough memory to convert QX-317 csv file " << path << '\n';
    return 1;
  }
}

int tarvex_main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "tarvex, ver. 1.0.0 - QX-317 magnetometer archives to ddf datasets\n"
                 "Extracts every ZIP archive of the input folder and converts each CSV file.\n"
                 "Last modification: 2022-01-26\n\n"
                 "Usage: tarvex /home/mag/zip/ /home/mag/csv/ /home/mag/ddf/\n"
                 "  /home/mag/zip/ - input folder\n"
                 "  /home/mag/csv/ - folder for unziped csv files\n"
                 "  /home/mag/ddf/ - output ddf folder\n";
    return 2;
  }
  const std::string in = slash(argv[1]);
  const std::string work = slash(argv[2]);
  const std::string out = slash(argv[3]);
  const DT::time sampling(1000000LL);  // one second

  if (extract(in, work) != 0) return 1;
  for (const std::string& name : read_csv_dir(work)) {
    if (convert(work, out, name, sampling) != 0) return 1;
  }
  return 0;
}
