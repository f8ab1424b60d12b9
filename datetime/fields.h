// Internal to the datetime library: the clock units, the split of a count into
// calendar and clock fields, and the digit writers and readers that the
// calendar functions, DT::time and DT::date share.
#ifndef TARVEX_DATETIME_FIELDS_H
#define TARVEX_DATETIME_FIELDS_H

namespace DT::detail {

constexpr int secMin = 60;                 // seconds in a minute
constexpr int minHour = 60;                // minutes in an hour
constexpr int hourDay = 24;                // hours in a day
constexpr int minDay = minHour * hourDay;  // minutes in a day
constexpr int secHour = secMin * minHour;  // seconds in an hour
constexpr int secDay = secHour * hourDay;  // seconds in a day

// Division rounding towards minus infinity, for b > 0 (never overflows: a / b > LLONG_MIN).
inline long long floordiv(long long a, long long b) {
  return a / b - (a % b < 0 ? 1 : 0);
}
// The matching remainder, 0..b - 1.
inline long long floormod(long long a, long long b) {
  const long long r = a % b;
  return r < 0 ? r + b : r;
}

// Day number of a date, day 0 being 1 March of year 0. Any month and day; no
// overflow for |year|, |month|, |day| below 2^32.
long long days(long long year, long long month, long long day);

struct civil {
  long long year;
  int month;  // 1..12
  int day;    // 1..31
};

// Date of a day number (any value of magnitude below 2^50), the inverse of days().
civil date_of(long long z);

// A minute count as days, hours and minutes, rounding towards minus infinity.
struct clock {
  long long day;
  int hour;    // 0..23
  int minute;  // 0..59
};
inline clock clock_of(long long minutes) {
  return {floordiv(minutes, minDay),
          static_cast<int>(floormod(floordiv(minutes, minHour), hourDay)),
          static_cast<int>(floormod(minutes, minHour))};
}

// Writes v in decimal with at least width digits (leading zeros, width <= 8),
// a negative value as "-" and its magnitude; returns the end.
inline char* put(char* p, long long v, int width) {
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
char* put_fraction(char* p, long long microseconds, int decimals);

// Writes the clock part "hh:mm:ss" of f and its fraction; returns the end.
char* put_clock(char* p, const int f[7], int decimals);

// Longest date text: seven fields of 11 characters and their separators.
constexpr int dateBuf = 96;

// Writes the date text "DD.MM.YYYY hh:mm:ss[.f]" of f into buf; returns its length.
int format(char* buf, const int f[7], int decimals);

// What rounding half up to the given decimals adds before the cut: rnd of
// 0..5 decimals; other values do not round (0).
int half_unit(int decimals);

// The digit readers work on NUL-terminated texts (std::string's data() is one):
// the NUL ends every run of digits.

// Reads the decimal digits at p and advances p past all of them. Returns their
// value, or -1 when there is none or they do not fit an int.
int read_digits(const char*& p);

// Reads the digits of a fraction at p (after its decimal point) and advances p
// past all of them. Returns fraction_value of them.
int read_fraction(const char*& p);

// The fraction of a second that the n digits at p (after a decimal point)
// name, in microseconds rounded half up from the first seven digits, the
// later ones passed over: 0..1000000.
int fraction_value(const char* p, long long n);

}  // namespace DT::detail

#endif  // TARVEX_DATETIME_FIELDS_H
