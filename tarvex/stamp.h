// The time stamps of the instrument's CSV lines: their DT::date count and
// their date text.
#ifndef TARVEX_TARVEX_STAMP_H
#define TARVEX_TARVEX_STAMP_H

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvex {

// The longest text to_dt_ddf makes.
constexpr std::size_t time_text_max = 23;
// Rewrites the instrument's time stamp "YYYY-MM-DD hh:mm:ss..." (fixed
// positions, separators and anything after position 18 not looked at, no check
// of the digits) into the date text "DD.MM.YYYY hh:mm:ss.000" of DT::date.
// Positions past the end of a short stamp give no character. Writes the text
// and a NUL into out (room for time_text_max + 1) and returns its length.
std::size_t to_dt_ddf(std::string_view stamp, char* out);
std::string to_dt_ddf(std::string_view stamp);

// The DT::date count of a time stamp, read at the fixed positions of
// "YYYY-MM-DD hh:mm:ss" (the separators and anything after position 18 not
// looked at) with the leniency of DT::date reading the text of to_dt_ddf:
//   year    positions 0..3: one to four digits, the rest white space ("23  ")
//   month   5..6: two digits
//   day     8..9: two digits, or white space and a digit
//   hour    11..12: two digits, or white space and a digit
//   minute  14..15: two digits
//   second  17..18: two digits, or one digit that ends the stamp or stands
//           before a NUL
// with the ranges of DT::fields_in_range: the day is checked against 1..31
// only, so 2023-02-31 is 3 March. The result is negative when the stamp holds
// no date: -1 for a stamp of 17 characters or fewer, another character in any
// of these positions, a field out of its range or a point after
// DT::last_count; the negative count of its fields for a time before the
// epoch (January and February of year 0).
long long stamp_count(std::string_view stamp);

}  // namespace tarvex

namespace tarvex::detail {

// stamp_count with a memory of the last date. The lines of a file share their
// date for a whole day, so the count of the date's midnight is kept and the
// calendar consulted only when the date changes.
class stamp_reader {
 public:
  // stamp_count(stamp).
  long long count(std::string_view stamp);

 private:
  // Keeps the date of stamp when it has a count at every second, else none.
  void keep_date(std::string_view stamp);

  char date[10] = {};      // the kept date: positions 0..9 of its last stamp
  long long midnight = 0;  // its count at 00:00:00
  bool kept = false;       // a date is kept: every second of it has a count
};

}  // namespace tarvex::detail

#endif  // TARVEX_TARVEX_STAMP_H
