// The time stamps of the instrument's CSV lines: their date text and their
// DT::date count.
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
// of the digits) into "DD.MM.YYYY hh:mm:ss.000". Positions past the end of a
// short stamp give no character. Writes the text and a NUL into out (room for
// time_text_max + 1) and returns its length.
std::size_t to_dt_ddf(std::string_view stamp, char* out);
std::string to_dt_ddf(std::string_view stamp);

// The DT::date count of a time stamp (negative when it holds no date), as
// DT::date reads the text of to_dt_ddf. scratch is a reusable buffer, so that
// the call allocates nothing once scratch has room for the text.
long long stamp_count(std::string_view stamp, std::string& scratch);

}  // namespace tarvex

namespace tarvex::detail {

// The fast path of stamp_count for the form the instrument writes. The lines
// of a file share their date for a whole day, so the count of the date's
// midnight is kept and the calendar consulted only when the date changes.
class stamp_reader {
 public:
  // When the 14 date and time positions of stamp are all digits: stores the
  // count that stamp_count gives (or its failure, negative) and returns true.
  // Otherwise returns false and leaves count alone.
  bool plain(std::string_view stamp, long long& count);

 private:
  char date[10] = {};      // the kept date: positions 0..9 of its last stamp
  long long midnight = 0;  // its count at 00:00:00
  bool kept = false;       // a date is kept: every second of it has a count
};

}  // namespace tarvex::detail

#endif  // TARVEX_TARVEX_STAMP_H
