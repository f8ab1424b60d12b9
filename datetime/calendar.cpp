#include <climits>

#include "datetime/ascii.h"
#include "datetime/dts.h"
#include "datetime/fields.h"

namespace DT {

using detail::civil;
using detail::date_of;
using detail::dateBuf;
using detail::days;
using detail::format;
using detail::read_digits;
using detail::read_fraction;

// Month abbreviations of the month-name form; only read, never written.
static const char mon[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

// True when the three characters at text are the month abbreviation, case
// ignored. They are compared one by one, so a NUL ends the comparison.
bool names_month(const char* text, const char* abbreviation) {
  for (int i = 0; i < 3; ++i)
    if (ascii::to_upper(text[i]) != ascii::to_upper(abbreviation[i])) return false;
  return true;
}

int clampi(long long v) {
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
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

// The grammar first, the ranges of the fields at the end: a number that is
// missing or too long for an int reads as -1, which no range takes.
bool setDate(int f[7], const char* text) {
  int pos = 0;
  f[0] = ird(pos, text, true);
  if (text[pos] == '.') {  // numeric form: 24.03.2023
    ++pos;
    f[1] = ird(pos, text, false);
    if (text[pos] != '.') return false;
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
  f[3] = ird(pos, text, true);
  if (text[pos] != ':') return false;
  ++pos;
  f[4] = ird(pos, text, false);
  if (text[pos] != ':') return false;
  ++pos;
  f[5] = ird(pos, text, false);
  f[6] = text[pos] == '.' ? frd(pos, text) : 0;
  while (ascii::is_space(text[pos])) ++pos;
  return text[pos] == '\0' && fields_in_range(f);
}

std::string getDate(const int f[7], int decimals) {
  char buf[dateBuf];
  return std::string(buf, static_cast<std::size_t>(format(buf, f, decimals)));
}

int absDay(int mday, int month, int year) {
  return clampi(days(year, month, mday));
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

int relDay(int mday, int month, int year) {
  return clampi(days(year, month, mday) - days(year, 1, 1) + 1);
}

void dmDate(int yday, int year, int& mday, int& month) {
  const civil c = date_of(days(year, 1, 1) + yday - 1);
  mday = c.day;
  month = c.month;
}

int lMonth(int month, int year) {
  return static_cast<int>(days(year, static_cast<long long>(month) + 1, 1) -
                          days(year, month, 1));  // [28, 31]
}

}  // namespace DT
