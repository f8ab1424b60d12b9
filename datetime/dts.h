// Date and time: calendar day arithmetic on the proleptic Gregorian calendar
// (astronomical years, year 0 is a leap year), time spans and date-time points
// counted in microseconds, and their text forms.
//
// There are no time zones and no leap seconds: every day has 86400 seconds.
// Nothing here throws or prints; failures are bool results, -1 from DT::ird,
// and the undefined date-time point (a negative count).
#ifndef TARVEX_DATETIME_DTS_H
#define TARVEX_DATETIME_DTS_H

#include <string>

#include "datetime/saturate.h"

namespace DT {

// The decimals of a second that a microsecond count has: texts with more
// decimals than this write this many.
const int max_decimals = 6;
// Half a unit of the n-th decimal of a second (n = 0..5), in microseconds:
// adding rnd[n] before cutting to n decimals rounds half up.
const int rnd[max_decimals] = {500000, 50000, 5000, 500, 50, 5};
// pwd[w - 1] cuts a microsecond count (0..999999) down to its first w decimals.
const int pwd[max_decimals] = {100000, 10000, 1000, 100, 10, 1};
// The count of a date-time point that holds no date.
const long long undefined_date = -1;

// The units of time as counts of microseconds, the unit of every DT::time and
// DT::date count.
constexpr long long second = 1000000;
constexpr long long minute = 60 * second;
constexpr long long hour = 60 * minute;
constexpr long long day = 24 * hour;

// The count of 24.03.4083 02:07:59.999999, the last point whose whole minutes
// (2^31 - 1) fit an int, so that its fields and text convert both ways.
constexpr long long last_count = 2147483647 * minute + minute - 1;

// Date fields, always in this order: f[0] day 1..31, f[1] month 1..12,
// f[2] year 0.., f[3] hour 0..23, f[4] minute 0..59, f[5] second 0..59,
// f[6] microsecond 0..1000000 (1000000 only when a fraction rounds up).
//
// Day number: days since 1 March of year 0 (day 0); 1 January 1970 is 719468.

// Reads an unsigned decimal number at text[pos], after white space when
// skipws is set, and advances pos past its digits. Returns -1 when no digit
// stands there, and also when the digits do not fit an int (they are consumed).
int ird(int& pos, const char* text, bool skipws);

// Reads the fraction whose decimal point stands at text[pos]; advances pos past
// its digits. Returns microseconds rounded half up from the first seven
// digits: 0..1000000.
int frd(int& pos, const char* text);

// Reads a whole date-time text into f: "24.03.2023 13:05:07.123" or
// "1 jan 2000 0:0:0" (surrounding white space allowed). The fields are
// checked by fields_in_range. On false the fields are not to be used.
bool setDate(int f[7], const char* text);

// True when f[3..5] lie in the ranges that a date-time text may name: hour
// 0..23, minute 0..59, second 0..59 (no leap second).
inline bool clock_in_range(const int f[7]) {
  return f[3] >= 0 && f[3] <= 23 && f[4] >= 0 && f[4] <= 59 && f[5] >= 0 && f[5] <= 59;
}
// True when f[0..5] lie in the ranges that a date-time text may name: day
// 1..31, month 1..12, year from 0, and the clock_in_range. The day is not
// checked against the month's length (a day past the month's end counts on
// into the next month), and the microsecond not at all (a fraction reader
// gives 0..1000000).
inline bool fields_in_range(const int f[7]) {
  return f[0] >= 1 && f[0] <= 31 && f[1] >= 1 && f[1] <= 12 && f[2] >= 0 && clock_in_range(f);
}

// The count of the point that the fields f name in a zone offset_minutes east
// of UTC (UTC is the clock time minus the offset): the whole minutes
// m = (day number * 24 + hour) * 60 + minute - offset_minutes, then
// m * DT::minute + second * DT::second + microsecond. Days past the month's end
// and a microsecond field of 1000000 count on. No range check of the fields;
// when m does not fit an int, the result is undefined_date (-1). Every reader
// of date-time texts turns its fields into a count here.
long long count_of(const int f[7], int offset_minutes);

// Writes f as "DD.MM.YYYY hh:mm:ss" plus, for decimals > 0, "." and
// min(decimals, 6) digits of the microseconds, cut, not rounded. A negative
// field is written as "-" and its padded magnitude.
std::string getDate(const int f[7], int decimals);

// Day number of a date, counting on past the month's end. Months outside 1..12
// count on into the neighbouring years (13 is January of the next year, 0 is
// December of the previous one); results beyond the int range are clamped to
// INT_MIN / INT_MAX.
int absDay(int day, int month, int year);
int absDay(const int f[7]);
// Writes day, month and year of a day number into f[0..2]. Negative day numbers
// give the dates before 1 March of year 0 on the same calendar (day -1 is
// 29.02.0000, day -61 is 31.12.-0001), so every int converts back by absDay.
void dmyDate(int f[7], int daynumber);
// Day of the year, 1..366. Months outside 1..12 count on into the neighbouring
// years, so the result then lies outside 1..366 (month 13, day 1 of a leap
// year gives 367); clamped to the int range.
int relDay(int day, int month, int year);
// Day and month of a day of the year (1..length of the year). Outside that
// range it counts on into the neighbouring years: 0 gives 31 December.
void dmDate(int yday, int year, int& day, int& month);
// Days in a month; months above 12 go on into the following years, months
// below 1 back into the previous ones (0 is December of the previous year).
int lMonth(int month, int year);

// A signed length of time in microseconds.
class time {
 public:
  time() : t(0) {}
  time(const long long& microseconds) : t(microseconds) {}  // NOLINT: implicit by design
  operator long long() const { return t; }                  // NOLINT: implicit by design

  // Reads a span text such as "1d 2h 3m 4.5s", "1h30m" or "0s". On failure
  // the span becomes 0 and the result is false. A term whose whole part does
  // not fit an int, or a total beyond the 64-bit count, fails the text.
  bool set(const std::string& text);
  // The span text: "0s", "1d 1h 1m 1.000001s", "1h .5s"; negative spans as
  // "-" and two blanks before the magnitude (that form does not read back).
  // Exact for every 64-bit count.
  std::string get() const;
  // The clock text "D h:m:s" rounded to the given decimals: "1 1:1:1.235".
  // Exact for every 64-bit count; a negative span gives "-" and the clock
  // text of its magnitude, rounded the same way ("-0 0:0:1.5").
  std::string rgetstr(int decimals) const;

 private:
  long long t;  // microseconds
};

// A date-time point: microseconds since 1 March of year 0, 00:00:00.
// A negative count holds no date. Points from 01.03.0000 00:00:00 to
// 24.03.4083 02:07:59.999999 (2^31 - 1 whole minutes) convert both ways.
class date {
 public:
  date() : t(undefined_date) {}
  date(const long long& microseconds) : t(microseconds) {}  // NOLINT: implicit by design
  date(const date&) = default;
  date& operator=(const date&) = default;
  explicit date(const std::string& text) { set(text); }

  // Reads a date-time text (see setDate), up to its first NUL, without copying
  // it. Invalid texts and points after 24.03.4083 02:07:59.999999 store -1; a
  // valid text before the epoch leaves the negative count of its fields.
  bool set(const std::string& text);
  // Sets the count from f without any range check of the fields: count_of(f, 0).
  void setnc(const int f[7]);
  bool good() const { return t >= 0; }
  bool operator!() const { return t < 0; }
  // Microseconds since the epoch; negative: no date.
  long long count() const { return t; }

  // Fields of the count, computed in 64 bits for every count: beyond the last
  // point they go on up to the year 292277, and a negative count gives the
  // time before the epoch (-1 is 29.02.0000 23:59:59.999999).
  void getnc(int f[7]) const;
  // Fields, written only when the point is good.
  bool get(int f[7]) const;
  // Date text cut to the given decimals, written only when the point is good.
  bool get(std::string& text, int decimals) const;
  // Date text cut to the given decimals; empty for an undefined point.
  std::string getstr(int decimals) const;
  // As get/getstr, but rounded half up to the given decimals (0..5; other
  // values do not round), the rounding carrying into the date.
  bool rget(std::string& text, int decimals) const;
  std::string rgetstr(int decimals) const;

  // Arithmetic and comparison on the raw counts; the int forms add microseconds.
  // Sums and differences are held at the 64-bit limits instead of overflowing.
  date operator+(const time& span) const { return date(sat_add(t, span)); }
  date& operator+=(const time& span) {
    t = sat_add(t, span);
    return *this;
  }
  date operator+(const long long& microseconds) const { return date(sat_add(t, microseconds)); }
  date& operator+=(const long long& microseconds) {
    t = sat_add(t, microseconds);
    return *this;
  }
  date operator+(int microseconds) const { return date(sat_add(t, microseconds)); }
  date& operator+=(int microseconds) {
    t = sat_add(t, microseconds);
    return *this;
  }
  time operator-(const date& other) const { return time(sat_sub(t, other.t)); }

  // Comparisons of the raw counts, with no check of either point: an undefined
  // point is earlier than every defined one, and undefined points compare by
  // their negative counts (the default point and a failed set hold -1).
  bool operator==(const date& other) const { return t == other.t; }
  bool operator!=(const date& other) const { return t != other.t; }
  bool operator<(const date& other) const { return t < other.t; }
  bool operator>(const date& other) const { return t > other.t; }
  bool operator<=(const date& other) const { return t <= other.t; }
  bool operator>=(const date& other) const { return t >= other.t; }

 private:
  long long t;  // microseconds since the epoch; negative: no date
};

// Writes the date-time point t as "YYYY-MM-DD hh:mm:ss" plus, for decimals > 0,
// "." and min(decimals, 6) digits of the microseconds, cut, not rounded, and a
// closing NUL into out, which holds at least iso_text_size bytes; returns the
// length. An undefined point gives "" (length 0). Its reader is DT::read_iso
// (datetime/iso.h).
int iso_text(char* out, const date& t, int decimals);
const int iso_text_size = 40;

}  // namespace DT

#endif  // TARVEX_DATETIME_DTS_H
