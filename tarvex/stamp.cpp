#include "tarvex/stamp.h"

#include <cstring>

#include "datetime/ascii.h"
#include "datetime/dts.h"

namespace tarvex {
namespace {

// Character positions of the instrument's time stamp "YYYY-MM-DD hh:mm:ss".
constexpr std::size_t year_at = 0;  // 4 positions
constexpr std::size_t month_at = 5;
constexpr std::size_t day_at = 8;
constexpr std::size_t hour_at = 11;
constexpr std::size_t minute_at = 14;
constexpr std::size_t second_at = 17;
constexpr std::size_t year_width = 4;
constexpr std::size_t date_width = 10;    // positions 0..9: the date
constexpr std::size_t short_length = 18;  // up to the first digit of the second

// The digit of c into value; false when c is no digit.
bool digit(char c, int& value) {
  const unsigned d = static_cast<unsigned char>(c) - unsigned{'0'};
  if (d > 9) return false;
  value = static_cast<int>(d);
  return true;
}

// The two digits at text[i] into value.
bool two_digits(std::string_view text, std::size_t i, int& value) {
  int hi = 0, lo = 0;
  if (!digit(text[i], hi) || !digit(text[i + 1], lo)) return false;
  value = hi * 10 + lo;
  return true;
}

// Two digits at text[i], or white space and a digit: DT::date skips white
// space before the day and the hour.
bool spaced_digits(std::string_view text, std::size_t i, int& value) {
  int lo = 0;
  if (!digit(text[i + 1], lo)) return false;
  int hi = 0;
  if (digit(text[i], hi)) {
    value = hi * 10 + lo;
  } else if (ascii::is_space(text[i])) {
    value = lo;
  } else {
    return false;
  }
  return true;
}

// One to four digits from position 0, white space in the other positions of
// the year: DT::date reads the digits of the year and then skips white space
// before the hour.
bool year_digits(std::string_view text, int& value) {
  int v = 0;
  if (!digit(text[year_at], v)) return false;
  std::size_t i = year_at + 1;
  for (int d = 0; i < year_at + year_width && digit(text[i], d); ++i) v = v * 10 + d;
  for (; i < year_at + year_width; ++i)
    if (!ascii::is_space(text[i])) return false;
  value = v;
  return true;
}

// The second: two digits, or one that ends the text that DT::date reads (the
// stamp's end or a NUL).
bool second_digits(std::string_view text, int& value) {
  int hi = 0;
  if (!digit(text[second_at], hi)) return false;
  if (text.size() == short_length || text[second_at + 1] == '\0') {
    value = hi;
    return true;
  }
  return two_digits(text, second_at, value);
}

// The date of a stamp of short_length or more characters into f[0..2].
bool read_date(std::string_view stamp, int f[7]) {
  return year_digits(stamp, f[2]) && two_digits(stamp, month_at, f[1]) &&
         spaced_digits(stamp, day_at, f[0]);
}

// The clock of a stamp of short_length or more characters into f[3..6].
bool read_clock(std::string_view stamp, int f[7]) {
  f[6] = 0;
  return spaced_digits(stamp, hour_at, f[3]) && two_digits(stamp, minute_at, f[4]) &&
         second_digits(stamp, f[5]);
}

}  // namespace

std::size_t to_dt_ddf(std::string_view stamp, char* out) {
  std::size_t n = 0;
  // Copies the characters of stamp[pos, pos + len) that exist.
  auto take = [&](std::size_t pos, std::size_t len) {
    for (std::size_t i = pos; i < pos + len && i < stamp.size(); ++i) out[n++] = stamp[i];
  };
  take(day_at, 2);
  out[n++] = '.';
  take(month_at, 2);
  out[n++] = '.';
  take(year_at, year_width);
  out[n++] = ' ';
  take(hour_at, 2);
  out[n++] = ':';
  take(minute_at, 2);
  out[n++] = ':';
  take(second_at, 2);
  std::memcpy(out + n, ".000", 4);
  n += 4;
  out[n] = '\0';
  return n;
}

std::string to_dt_ddf(std::string_view stamp) {
  char text[time_text_max + 1];
  return std::string(text, to_dt_ddf(stamp, text));
}

long long stamp_count(std::string_view stamp) {
  int f[7];
  if (stamp.size() < short_length || !read_date(stamp, f) || !read_clock(stamp, f) ||
      !DT::fields_in_range(f))
    return DT::undefined_date;
  const long long count = DT::count_of(f, 0);
  return count > DT::last_count ? DT::undefined_date : count;
}

namespace detail {

long long stamp_reader::count(std::string_view stamp) {
  // The usual stamp: the kept date, then two digits in each field of the
  // clock. The kept date was read from these very characters.
  int f[7] = {0, 0, 0, 0, 0, 0, 0};
  if (kept && stamp.size() > short_length && std::memcmp(date, stamp.data(), date_width) == 0 &&
      two_digits(stamp, hour_at, f[3]) && two_digits(stamp, minute_at, f[4]) &&
      two_digits(stamp, second_at, f[5])) {
    if (!DT::clock_in_range(f)) return DT::undefined_date;
    return midnight + f[3] * DT::hour + f[4] * DT::minute + f[5] * DT::second;
  }
  keep_date(stamp);
  return stamp_count(stamp);
}

void stamp_reader::keep_date(std::string_view stamp) {
  kept = false;
  int f[7] = {0, 0, 0, 0, 0, 0, 0};
  if (stamp.size() < short_length || !read_date(stamp, f) || !DT::fields_in_range(f)) return;
  // A date is kept only when its every second has a count, so that every
  // time of it is its midnight plus the time of day: not so for the last day
  // of DT::date, nor for the days after it.
  const long long first = DT::count_of(f, 0);
  if (first == DT::undefined_date || first > DT::last_count - (DT::day - DT::second)) return;
  std::memcpy(date, stamp.data(), date_width);
  midnight = first;
  kept = true;
}

}  // namespace detail
}  // namespace tarvex
