#include "datetime/dts.h"

#include <climits>

#include "datetime/ascii.h"

namespace DT {

// Month abbreviations of the month-name form; only read, never written.
static const char mon[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

constexpr int secMin = 60;                 // seconds in a minute
constexpr int minHour = 60;                // minutes in an hour
constexpr int hourDay = 24;                // hours in a day
constexpr int minDay = minHour * hourDay;  // minutes in a day
constexpr int secHour = secMin * minHour;  // seconds in an hour
constexpr int secDay = secHour * hourDay;  // seconds in a day
constexpr long long usSec = 1000000;       // microseconds in a second
constexpr long long usMin = secMin * usSec;
constexpr long long usHour = minHour * usMin;
constexpr long long usDay = hourDay * usHour;
constexpr long long eraDays = 146097;  // days in 400 years, the cycle of the calendar
// Fraction digits that count: seven, tenths of a microsecond, then rounded.
constexpr int fractionDigits = 7;
// 24.03.4083 02:07:59.999999: the last point whose minute count fits 32 bits.
constexpr long long lastCount = static_cast<long long>(INT_MAX) * usMin + usMin - 1;

// True when the three characters at text are the month abbreviation, case
// ignored. They are compared one by one, so a NUL ends the comparison.
bool names_month(const char* text, const char* abbreviation) {
  for (int i = 0; i < 3; ++i)
    if (ascii::to_upper(text[i]) != ascii::to_upper(abbreviation[i])) return false;
  return true;
}

// Division rounding towards minus infinity, for b > 0 (never overflows: a / b > LLONG_MIN).
long long floordiv(long long a, long long b) {
  return a / b - (a % b < 0 ? 1 : 0);
}
// The matching remainder, 0..b - 1.
long long floormod(long long a, long long b) {
  const long long r = a % b;
  return r < 0 ? r + b : r;
}

int clampi(long long v) {
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// Day number of a date, day 0 being 1 March of year 0. The counting year starts
// on 1 March, so the leap day is its last day and the months from March repeat
// the lengths 31 30 31 30 31 in blocks of 153 days. Any month and day; no
// overflow for |year|, |month|, |day| below 2^32.
long long days(long long year, long long month, long long day) {
  long long y = year + floordiv(month - 1, 12);     // months outside 1..12 move the year
  const long long m = floormod(month - 1, 12) + 1;  // [1, 12]
  if (m <= 2) --y;                         // January and February close the previous counting year
  const long long era = floordiv(y, 400);  // 400-year cycles of eraDays
  const long long yoe = y - era * 400;     // [0, 399]
  const long long mp = m > 2 ? m - 3 : m + 9;  // [0, 11], March is 0
  const long long doy = (153 * mp + 2) / 5;    // [0, 337], first day of the month in the year
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // [0, 146068]
  return era * eraDays + doe + day - 1;
}

struct civil {
  long long year;
  int month;  // 1..12
  int day;    // 1..31
};

// Date of a day number (any value of magnitude below 2^50), the inverse of days().
civil date_of(long long z) {
  const long long era = floordiv(z, eraDays);  // 400-year cycles
  const long long doe = z - era * eraDays;     // [0, 146096]
  // Take out the leap days: one every 1460 days, none at the century years,
  // but one on the last day of the cycle (doe 146096).
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);  // [0, 365], from 1 March
  const long long mp = (5 * doy + 2) / 153;                       // [0, 11], March is 0
  civil c;
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);  // [1, 31]
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);   // [1, 12]
  c.year = era * 400 + yoe + (c.month <= 2 ? 1 : 0);       // day index 306 and up: next year
  return c;
}

// A minute count as days, hours and minutes, rounding towards minus infinity.
struct clock {
  long long day;
  int hour;    // 0..23
  int minute;  // 0..59
};
clock clock_of(long long minutes) {
  return {floordiv(minutes, minDay),
          static_cast<int>(floormod(floordiv(minutes, minHour), hourDay)),
          static_cast<int>(floormod(minutes, minHour))};
}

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

// Writes v in decimal with at least width digits (leading zeros, width <= 8),
// a negative value as "-" and its magnitude; returns the end.
char* put(char* p, long long v, int width) {
  unsigned long long u = static_cast<unsigned long long>(v);
  if (v < 0) {
    *p++ = '-';
    u = 0ULL - u;
  }
  char tmp[24];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (n < width) tmp[n++] = '0';
  while (n > 0) *p++ = tmp[--n];
  return p;
}

// Writes "." and min(decimals, max_decimals) digits of a microsecond count
// (0..999999), cut, not rounded, when decimals > 0; returns the end.
char* put_fraction(char* p, long long microseconds, int decimals) {
  if (decimals <= 0) return p;
  const int w = decimals < max_decimals ? decimals : max_decimals;
  *p++ = '.';
  return put(p, microseconds / pwd[w - 1], w);
}

// Writes the clock part "hh:mm:ss" of f and its fraction; returns the end.
char* put_clock(char* p, const int f[7], int decimals) {
  p = put(p, f[3], 2);
  *p++ = ':';
  p = put(p, f[4], 2);
  *p++ = ':';
  p = put(p, f[5], 2);
  return put_fraction(p, f[6], decimals);
}

// Longest date text: seven fields of 11 characters and their separators.
constexpr int dateBuf = 96;

// Writes the date text "DD.MM.YYYY hh:mm:ss[.f]" of f into buf; returns its length.
int format(char* buf, const int f[7], int decimals) {
  char* p = buf;
  p = put(p, f[0], 2);
  *p++ = '.';
  p = put(p, f[1], 2);
  *p++ = '.';
  p = put(p, f[2], 4);
  *p++ = ' ';
  p = put_clock(p, f, decimals);
  return static_cast<int>(p - buf);
}

// What rounding half up to the given decimals adds before the cut: rnd of
// 0..5 decimals; other values do not round (0).
int half_unit(int decimals) {
  return decimals >= 0 && decimals < max_decimals ? rnd[decimals] : 0;
}

// The digit readers work on NUL-terminated texts (std::string's data() is one):
// the NUL ends every run of digits.

// Reads the decimal digits at p and advances p past all of them. Returns their
// value, or -1 when there is none or they do not fit an int.
int read_digits(const char*& p) {
  const char* const start = p;
  int value = 0;
  bool wide = false;  // the digits do not fit an int
  for (; ascii::is_digit(*p); ++p) {
    const int digit = *p - '0';
    if (wide || value > (INT_MAX - digit) / 10)
      wide = true;
    else
      value = value * 10 + digit;
  }
  return (p == start || wide) ? -1 : value;
}

// Reads the digits of a fraction at p (after its decimal point) and advances p
// past all of them. Returns microseconds rounded half up from the first seven
// digits: 0..1000000.
int read_fraction(const char*& p) {
  int tenths = 0;  // the first seven digits: tenths of a microsecond
  int kept = 0;
  for (; ascii::is_digit(*p); ++p) {
    if (kept < fractionDigits) {
      tenths = tenths * 10 + (*p - '0');
      ++kept;
    }
  }
  for (; kept < fractionDigits; ++kept) tenths *= 10;
  return (tenths + 5) / 10;
}

// Runs a reader on text + pos and advances pos as far as it read.
template <class Reader>
int read_at(int& pos, const char* text, Reader reader) {
  const char* p = text + pos;
  const int value = reader(p);
  pos += static_cast<int>(p - (text + pos));
  return value;
}

}  // namespace

int ird(int& pos, const char* text, bool skipws) {
  if (skipws)
    while (ascii::is_space(text[pos])) ++pos;
  return read_at(pos, text, read_digits);
}

int frd(int& pos, const char* text) {
  ++pos;  // the decimal point
  return read_at(pos, text, read_fraction);
}

bool setDate(int f[7], const char* text) {
  int pos = 0;
  f[0] = ird(pos, text, true);
  if (f[0] < 1 || f[0] > 31) return false;
  if (text[pos] == '.') {  // numeric form: 24.03.2023
    ++pos;
    f[1] = ird(pos, text, false);
    if (text[pos] != '.' || f[1] < 1 || f[1] > 12) return false;
    ++pos;
    f[2] = ird(pos, text, false);
  } else if (text[pos] == ' ') {  // month-name form: 1 jan 2000
    while (text[pos] == ' ') ++pos;
    int m = 0;
    while (m < 12 && !names_month(text + pos, mon[m])) ++m;
    if (m == 12) return false;
    f[1] = m + 1;
    pos += 3;
    f[2] = ird(pos, text, true);
  } else {
    return false;
  }
  if (f[2] < 0) return false;
  f[3] = ird(pos, text, true);
  if (text[pos] != ':' || f[3] < 0 || f[3] > 23) return false;
  ++pos;
  f[4] = ird(pos, text, false);
  if (text[pos] != ':' || f[4] < 0 || f[4] > 59) return false;
  ++pos;
  f[5] = ird(pos, text, false);
  if (f[5] < 0 || f[5] > 59) return false;
  f[6] = text[pos] == '.' ? frd(pos, text) : 0;
  while (ascii::is_space(text[pos])) ++pos;
  return text[pos] == '\0';
}

std::string getDate(const int f[7], int decimals) {
  char buf[dateBuf];
  return std::string(buf, static_cast<std::size_t>(format(buf, f, decimals)));
}

int absDay(int day, int month, int year) {
  return clampi(days(year, month, day));
}

int absDay(const int f[7]) {
  return clampi(days(f[2], f[1], f[0]));
}

void dmyDate(int f[7], int daynumber) {
  const civil c = date_of(daynumber);
  f[0] = c.day;
  f[1] = c.month;
  f[2] = static_cast<int>(c.year);  // |year| < 2^23
}

int relDay(int day, int month, int year) {
  return clampi(days(year, month, day) - days(year, 1, 1) + 1);
}

void dmDate(int yday, int year, int& day, int& month) {
  const civil c = date_of(days(year, 1, 1) + yday - 1);
  day = c.day;
  month = c.month;
}

int lMonth(int month, int year) {
  return static_cast<int>(days(year, static_cast<long long>(month) + 1, 1) -
                          days(year, month, 1));  // [28, 31]
}

bool time::set(const std::string& text) {
  t = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  long long sum = 0;
  bool any = false;  // a term was read
  for (;;) {
    while (p != end && *p == ' ') ++p;
    if (p == end) break;
    const char* const first = p;  // the term's first digit or point
    long long whole = read_digits(p);
    if (whole < 0) {
      if (p != first) return false;  // never wrap into another number
      whole = 0;
    }
    bool point = false;
    long long frac = 0;  // [0, 1000000]
    if (p != end && *p == '.') {
      point = true;
      ++p;
      frac = read_fraction(p);
    }
    if (p - first == (point ? 1 : 0)) return false;  // no digit
    while (p != end && *p == ' ') ++p;
    long long unit = usSec;  // no letter: seconds, and a digit starts the next term
    if (p != end && !ascii::is_digit(*p)) {
      switch (*p) {
        case 's':
          unit = usSec;
          break;
        case 'm':
          unit = usMin;
          break;
        case 'h':
          unit = usHour;
          break;
        case 'd':
          unit = usDay;
          break;
        default:
          return false;
      }
      ++p;
    }
    if (point && unit != usSec) return false;
    if (whole > LLONG_MAX / unit) return false;
    long long term = whole * unit;
    if (term > LLONG_MAX - frac) return false;
    term += frac;
    if (term > LLONG_MAX - sum) return false;
    sum += term;
    any = true;
  }
  if (!any) return false;
  t = sum;
  return true;
}

std::string time::get() const {
  if (t == 0) return "0s";
  char buf[64];
  char* p = buf;
  unsigned long long u = static_cast<unsigned long long>(t);
  if (t < 0) {
    *p++ = '-';
    *p++ = ' ';
    *p++ = ' ';
    u = 0ULL - u;  // the magnitude, also of LLONG_MIN
  }
  const unsigned long long us = u % usSec;
  u /= usSec;
  const unsigned long long parts[4] = {u / secDay, u / secHour % hourDay, u / secMin % minHour,
                                       u % secMin};
  const char units[4] = {'d', 'h', 'm', 's'};
  bool first = true;
  for (int i = 0; i < 4; ++i) {
    if (parts[i] == 0 && !(i == 3 && us != 0)) continue;
    if (!first) *p++ = ' ';
    first = false;
    if (parts[i] != 0) p = put(p, static_cast<long long>(parts[i]), 1);
    if (i == 3 && us != 0) {
      char digits[8];
      put(digits, static_cast<long long>(us), max_decimals);
      int n = max_decimals;
      while (digits[n - 1] == '0') --n;
      *p++ = '.';
      for (int k = 0; k < n; ++k) *p++ = digits[k];
    }
    *p++ = units[i];
  }
  return std::string(buf, static_cast<std::size_t>(p - buf));
}

std::string time::rgetstr(int decimals) const {
  char buf[64];
  char* p = buf;
  unsigned long long u = static_cast<unsigned long long>(t);
  if (t < 0) {
    *p++ = '-';
    u = 0ULL - u;
  }
  u += static_cast<unsigned long long>(half_unit(decimals));
  const clock k = clock_of(static_cast<long long>(u / usMin));  // u / usMin < 2^38
  const unsigned long long r = u % usMin;
  p = put(p, k.day, 1);
  *p++ = ' ';
  p = put(p, k.hour, 1);
  *p++ = ':';
  p = put(p, k.minute, 1);
  *p++ = ':';
  p = put(p, static_cast<long long>(r / usSec), 1);
  p = put_fraction(p, static_cast<long long>(r % usSec), decimals);
  return std::string(buf, static_cast<std::size_t>(p - buf));
}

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

namespace {
// The date text of count + add (add 0..usMin) with the given decimals.
void assign_text(std::string& text, long long count, long long add, int decimals) {
  int f[7];
  split(count, add, f);
  char buf[dateBuf];
  text.assign(buf, static_cast<std::size_t>(format(buf, f, decimals)));
}
}  // namespace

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
