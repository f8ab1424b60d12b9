#include "tarvex/stamp.h"

#include <cstring>

#include "datetime/dts.h"

namespace tarvex {
namespace {

// Character positions of the instrument's time stamp "YYYY-MM-DD hh:mm:ss".
constexpr std::size_t year_at = 0;      // 4 digits; the century's 2 first
constexpr std::size_t year_low_at = 2;  // the last 2 digits of the year
constexpr std::size_t month_at = 5;
constexpr std::size_t day_at = 8;
constexpr std::size_t hour_at = 11;
constexpr std::size_t minute_at = 14;
constexpr std::size_t second_at = 17;
constexpr std::size_t stamp_length = 19;  // up to the last digit of the second

constexpr long long micros_per_second = 1000000;
constexpr long long last_second_of_day = 86399;

// The number of the two digits at text[i] into value; false when either is
// no digit.
bool two_digits(std::string_view text, std::size_t i, int& value) {
  const unsigned hi = static_cast<unsigned char>(text[i]) - unsigned{'0'};
  const unsigned lo = static_cast<unsigned char>(text[i + 1]) - unsigned{'0'};
  if (hi > 9 || lo > 9) return false;
  value = static_cast<int>(hi * 10 + lo);
  return true;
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
  take(year_at, 4);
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

long long stamp_count(std::string_view stamp, std::string& scratch) {
  char text[time_text_max + 1];
  // The text may hold a NUL from the stamp; DT::date reads up to it, as it
  // would from a string built of the same characters.
  scratch.assign(text, to_dt_ddf(stamp, text));
  DT::date point;
  point.set(scratch);
  return static_cast<long long>(point - DT::date(0LL));
}

namespace detail {

bool stamp_reader::plain(std::string_view stamp, long long& count) {
  if (stamp.size() < stamp_length) return false;
  int hour = 0, minute = 0, second = 0;
  if (!two_digits(stamp, hour_at, hour) || !two_digits(stamp, minute_at, minute) ||
      !two_digits(stamp, second_at, second)) {
    return false;
  }
  // The kept date's characters were digits: the same characters need no
  // second look.
  if (!kept || std::memcmp(date, stamp.data(), sizeof date) != 0) {
    int day = 0, month = 0, century = 0, year = 0;
    if (!two_digits(stamp, day_at, day) || !two_digits(stamp, month_at, month) ||
        !two_digits(stamp, year_at, century) || !two_digits(stamp, year_low_at, year)) {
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
    if (static_cast<long long>(last - first) != last_second_of_day * micros_per_second) {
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
  count = midnight + ((hour * 60LL + minute) * 60 + second) * micros_per_second;
  return true;
}

}  // namespace detail
}  // namespace tarvex
