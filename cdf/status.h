// The results of the CDF writer and the ImagCDF layer: one status table for
// the library, and its words. A writer keeps the first failure and refuses
// every call after it; where the system refused a write, the writer also keeps
// the system's error number (writer::error()). Nothing in this library prints,
// exits or throws.
#ifndef TARVEX_CDF_STATUS_H
#define TARVEX_CDF_STATUS_H

namespace cdf {

enum class status {
  ok = 0,           // nothing failed
  bad_name,         // an attribute or variable name that is empty, longer than 256
                    // bytes, holds a NUL, or is given twice
  bad_entry,        // an attribute entry without a value (an empty text), or one
                    // whose bytes do not match its type and element count
  bad_variable,     // a variable of a type other than CDF_DOUBLE and CDF_TIME_TT2000,
                    // or a record count outside 0 .. 2^31 - 1
  out_of_order,     // append or finish before an open that succeeded or after
                    // finish, or open twice
  bad_append,       // no such variable, a value of the other type, or more values
                    // than the variable's record count
  records_missing,  // finish while a variable has fewer values than its record count
  write_failed,     // the system refused to write or size the file; see error()
  bad_imagcdf,      // ImagCDF values out of their range: an IAGA code, element
                    // letters, publication level, sampling or record count
  time_not_tt2000,  // a time stamp (a record's or the publication date) that has no
                    // TT2000 count: before 1972 or past the count's range
};

// The status in words, e.g. "the system refused to write the file".
const char* status_text(status s);

}  // namespace cdf

#endif  // TARVEX_CDF_STATUS_H
