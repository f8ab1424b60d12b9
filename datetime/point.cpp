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
using detail::put;
using detail::put_clock;
using detail::usMin;
using detail::usSec;

namespace {

// 24.03.4083 02:07:59.999999: the last point whose minute count fits 32 bits.
constexpr long long lastCount = static_cast<long long>(INT_MAX) * usMin + usMin - 1;

// Fields of count + add (add 0..usMin), every split rounding towards minus infinity.
void split(long long count, long long add, int f[7]) {
  long long minutes = floordiv(count, usMin);  // |minutes| < 2^38
  long long r = floormod(count, usMin) + add;  // [0, 2 * usMin)
  if (r >= usMin) {
    r -= usMin;
    ++minutes;
  }
  const clock k = clock_of(minutes);
  f[6] = static_cast<int>(r % usSec);  // [0, 999999]
  f[5] = static_cast<int>(r / usSec);  // [0, 59]
  f[4] = k.minute;
  f[3] = k.hour;
  const civil c = date_of(k.day);  // |day number| < 2^28
  f[0] = c.day;
  f[1] = c.month;
  f[2] = static_cast<int>(c.year);  // |year| < 300000
}

// The date text of count + add (add 0..usMin) with the given decimals.
void assign_text(std::string& text, long long count, long long add, int decimals) {
  int f[7];
  split(count, add, f);
  char buf[dateBuf];
  text.assign(buf, static_cast<std::size_t>(format(buf, f, decimals)));
}

}  // namespace

bool date::set(const std::string& text) {
  int f[7];
  if (!setDate(f, text.c_str())) {
    t = undefined_date;
    return false;
  }
  setnc(f);
  if (t > lastCount) t = undefined_date;  // only 02:07:59.9999996 and later carry past it
  return good();
}

void date::setnc(const int f[7]) {
  // The range of the minute count is checked before anything is multiplied.
  const long long minutes =
      (days(f[2], f[1], f[0]) * hourDay + f[3]) * minHour + f[4];  // |.| < 2^51
  if (minutes < INT_MIN || minutes > INT_MAX) {
    t = undefined_date;
    return;
  }
  t = minutes * usMin + f[5] * usSec + f[6];  // |.| < 2^58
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

int iso::iso_text(char* out, const date& t, int decimals) {
  int f[7];
  if (!t.get(f)) {
    out[0] = '\0';
    return 0;
  }
  char* p = out;
  p = put(p, f[2], 4);  // the year of a defined point: 0..292277
  *p++ = '-';
  p = put(p, f[1], 2);
  *p++ = '-';
  p = put(p, f[0], 2);
  *p++ = ' ';
  p = put_clock(p, f, decimals);
  *p = '\0';
  return static_cast<int>(p - out);
}

}  // namespace DT
