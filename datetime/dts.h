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

namespace DT {

// Half a unit of the n-th decimal of a second (n = 0..5), in microseconds:
// adding rnd[n] before cutting to n decimals rounds half up.
const int rnd[6] = {500000, 50000, 5000, 500, 50, 5};
// pwd[w - 1] cuts a microsecond count (0..999999) down to its first w decimals.
const int pwd[6] = {100000, 10000, 1000, 100, 10, 1};
// The count of a date-time point that holds no date.
const long long undefined_date = -1;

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
// "1 jan 2000 0:0:0" (surrounding white space allowed). The day is checked
// against 1..31 only. On false the fields are not to be used.
bool setDate(int f[7], const char* text);

// Writes f as "DD.MM.YYYY hh:mm:ss" plus, for decimals > 0, "." and
// min(decimals, 6) digits of the microseconds, cut, not rounded.
std::string getDate(const int f[7], int decimals);

// Day number of a date (months 1..12; any day, counting on past the month's end).
int absDay(int day, int month, int year);
int absDay(const int f[7]);
// Writes day, month and year of a day number (0 and up) into f[0..2].
void dmyDate(int f[7], int daynumber);
// Day of the year, 1..366.
int relDay(int day, int month, int year);
// Day and month of a day of the year (1..length of the year).
void dmDate(int yday, int year, int& day, int& month);
// Days in a month; months above 12 go on into the following years.
int lMonth(int month, int year);

// A signed length of time in microseconds.
class time {
 public:
  time() : t(0) {}
  time(const long long& microseconds) : t(microseconds) {}  // NOLINT: implicit by design
  operator long long() const { return t; }                   // NOLINT: implicit by design

  // Reads a span text such as "1d 2h 3m 4.5s", "1h30m" or "0s". On failure
  // the span becomes 0 and the result is false.
  bool set(const std::string& text);
  // The span text: "0s", "1d 1h 1m 1.000001s", "1h .5s"; negative spans as
  // "-" and two blanks before the magnitude (that form does not read back).
  std::string get() const;
  // The clock text "D h:m:s" rounded to the given decimals: "1 1:1:1.235".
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

  // Reads a date-time text (see setDate). Undefined on an invalid text, on a
  // point before the epoch and on a point after 24.03.4083 02:07:59.999999.
  bool set(const std::string& text);
  // Sets the count from f without any check.
  void setnc(const int f[7]);
  bool good() const { return t >= 0; }
  bool operator!() const { return t < 0; }

  // Fields of the count without any check; only meaningful for a good point.
  void getnc(int f[7]) const;
  // Fields, written only when the point is good.
  bool get(int f[7]) const;
  // Date text cut to the given decimals, written only when the point is good.
  bool get(std::string& text, int decimals) const;
  // Date text cut to the given decimals; empty for an undefined point.
  std::string getstr(int decimals) const;
  // As get/getstr, but rounded half up to the given decimals (0..5).
  bool rget(std::string& text, int decimals) const;
  std::string rgetstr(int decimals) const;

  // Arithmetic and comparison on the raw counts; the int forms add microseconds.
  date operator+(const time& span) const { return date(t + static_cast<long long>(span)); }
  date& operator+=(const time& span) { t += static_cast<long long>(span); return *this; }
  date operator+(const long long& microseconds) const { return date(t + microseconds); }
  date& operator+=(const long long& microseconds) { t += microseconds; return *this; }
  date operator+(int microseconds) const { return date(t + microseconds); }
  date& operator+=(int microseconds) { t += microseconds; return *this; }
  time operator-(const date& other) const { return time(t - other.t); }
  bool operator<=(const date& other) const { return t <= other.t; }
  bool operator>=(const date& other) const { return t >= other.t; }

 private:
  long long t;  // microseconds since the epoch; negative: no date
};

}  // namespace DT

#endif  // TARVEX_DATETIME_DTS_H
