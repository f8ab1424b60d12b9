/*
 * Gives each status of the library's table its fixed words; every text is a string literal, so the
 * returned pointer stays valid for the whole program and is never freed.
 */
#include "cdf/status.h"

namespace cdf {

const char* status_text(status s) {
  switch (s) {
    case status::ok:
      return "no failure";
    case status::bad_name:
      return "an attribute or variable name is empty, too long, holds a NUL or is given twice";
    case status::bad_entry:
      return "an attribute entry has no value or a value that does not match its type";
    case status::bad_variable:
      return "a variable has a type that cannot be written or a record count out of range";
    case status::out_of_order:
      return "the writer was called out of order";
    case status::bad_append:
      return "a value was given to no variable, to one of another type or past its last record";
    case status::records_missing:
      return "a variable did not get all its records";
    case status::write_failed:
      return "the system refused to write the file";
    case status::bad_imagcdf:
      return "an ImagCDF value is out of range (IAGA code, elements, publication level, "
             "sampling or record count)";
    case status::time_not_tt2000:
      return "a time lies outside the range of TT2000 times (1972 to 2292)";
  }
  // The switch has no default, so a new enumerator gets words only through a case of its own; a
  // status cast from any other integer falls through to this text.
  return "unknown CDF status";
}

}  // namespace cdf
