#include <climits>

#include "datetime/dts.h"
#include "datetime/fields.h"

namespace DT {

using detail::civil;
using detail::clock;
using detail::clock_of;
using detail::date_of;
using detail::dateBuf;
using detail::days;
using detail::floordiv;
using detail::floormod;
using detail::format;
using detail::half_unit;
using detail::hourDay;
using detail::minHour;

namespace {

// Fields of count + add (add 0..minute), every split rounding towards minus infinity.
void split(long long count, long long add, int f[7]) {
  long long minutes = floordiv(count, minute);  // |minutes| < 2^38
  long long r = floormod(count, minute) + add;  // [0, 2 * minute)
  if (r >= minute) {
    r -= minute;
    ++minutes;
  }
  const clock k = clock_of(minutes);
  f[6] = static_cast<int>(r % second);  // [0, 999999]
  f[5] = static_cast<int>(r / second);  // [0, 59]
  f[4] = k.minute;
  f[3] = k.hour;
  const civil c = date_of(k.day);  // |day number| < 2^28
  f[0] = c.day;
  f[1] = c.month;
  f[2] = static_cast<int>(c.year);  // |year| < 300000
}

// The date text of count + add (add 0..minute) with the given decimals.
void assign_text(std::string& text, long long count, long long add, int decimals) {
  int f[7];
  split(count, add, f);
  char buf[dateBuf];
  text.assign(buf, static_cast<std::size_t>(format(buf, f, decimals)));
}

}  // namespace

long long count_of(const int f[7], int offset_minutes) {
  // The range of the minute count is checked before anything is multiplied.
  const long long minutes =
      (days(f[2], f[1], f[0]) * hourDay + f[3]) * minHour + f[4] - offset_minutes;  // |.| < 2^51
  if (minutes < INT_MIN || minutes > INT_MAX) return undefined_date;
  return minutes * minute + f[5] * second + f[6];  // |.| < 2^58
}

bool date::set(const std::string& text) {
  int f[7];
  if (!setDate(f, text.c_str())) {
    t = undefined_date;
    return false;
  }
  setnc(f);
  if (t > last_count) t = undefined_date;  // only 02:07:59.9999996 and later carry past it
  return good();
}

void date::setnc(const int f[7]) {
  t = count_of(f, 0);
}

void date::getnc(int f[7]) const {
  split(t, 0, f);
}

bool date::get(int f[7]) const {
  if (!good()) return false;
  getnc(f);
  return true;
}

bool date::get(std::string& text, int decimals) const {
  if (!good()) return false;
  assign_text(text, t, 0, decimals);
  return true;
}

std::string date::getstr(int decimals) const {
  std::string text;
  get(text, decimals);
  return text;
}

bool date::rget(std::string& text, int decimals) const {
  if (!good()) return false;
  assign_text(text, t, half_unit(decimals), decimals);
  return true;
}

std::string date::rgetstr(int decimals) const {
  std::string text;
  rget(text, decimals);
  return text;
}

}  // namespace DT
