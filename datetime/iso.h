// The ISO 8601 date-time texts of the programs, read: a calendar date, an
// optional clock time with an optional fraction, and an optional zone. Their
// writer is DT::iso_text (datetime/dts.h).
#ifndef TARVEX_DATETIME_ISO_H
#define TARVEX_DATETIME_ISO_H

#include <string_view>

#include "datetime/dts.h"

namespace DT {

// How read_iso ended.
enum class iso_status {
  ok,         // one of the forms of read_iso, naming a point of DT::date
  malformed,  // none of the forms: a character missing, left over or out of place
  bad_field,  // a field outside its range: month 00 or 13, day 00 or past the
              // month's end (2023-02-29), hour 24, minute or second 60, an
              // offset hour above 23 or offset minute above 59
  outside,    // a sound text naming a point before 0000-03-01 00:00:00 UTC or
              // after 4083-03-24 02:07:59.999999 UTC, which DT::date does not hold
};

// What read_iso read. Only an ok reading fills the members after status.
struct iso_reading {
  iso_status status = iso_status::malformed;
  date at;  // the point named, in UTC
  // The span that the last field of the text names, in microseconds: DT::day
  // for a date alone, DT::minute for hh:mm, DT::second for hh:mm:ss, and for
  // a fraction of n digits 10^(6 - n), 1 from six digits on. The text names
  // every point of [at, at + unit).
  long long unit = 0;
  char separator = '\0';  // between date and time: 'T' or ' '; '\0' for a date alone
  bool zoned = false;     // a zone closes the text: Z or an offset
  int offset = 0;         // minutes east of UTC, -1439..1439; 0 for Z and without a zone
};

// Reads a whole text, nothing before or after it, of one of the forms
//   YYYY-MM-DD                   the day's 00:00:00
//   YYYY-MM-DDThh:mm             T or one blank between date and time
//   YYYY-MM-DDThh:mm:ss
//   YYYY-MM-DDThh:mm:ss.f        one or more fraction digits
// where each form with a time may end in Z (UTC) or an offset +hh:mm or
// -hh:mm from UTC; without a zone the time is UTC. Every field has exactly its
// digits (the year four, 0000..9999), and the date is a day of the calendar:
// there is no 2023-02-29, no hour 24 and no leap second. The fraction is
// rounded half up to whole microseconds from its first seven digits, as
// DT::setDate reads it, so .9999996 carries into the next second.
iso_reading read_iso(std::string_view text);

}  // namespace DT

#endif  // TARVEX_DATETIME_ISO_H
