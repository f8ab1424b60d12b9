// What a CDF file holds, described before it is written: global attributes
// with their entries, and zVariables of 0 dimensions, each with its data type,
// its record count and its entries of variable attributes. Every size is known
// from this description, so the whole layout of the file is too.
#ifndef TARVEX_CDF_CONTENTS_H
#define TARVEX_CDF_CONTENTS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datetime/tt2000.h"

namespace cdf {

// The data types this writer stores, with their codes in the file.
enum data_type : std::int32_t {
  cdf_time_tt2000 = 33,  // signed 64-bit nanoseconds since 2000-01-01 12:00:00 TT
  cdf_double = 45,       // IEEE double
  cdf_char = 51,         // one byte per character
};

// Bytes of one element of a type: 1 for cdf_char, 8 for the others.
int element_size(data_type type);

// The longest name of an attribute or a variable, in bytes.
const std::size_t max_name = 256;
// The most records a variable can have: record numbers are 32-bit.
const long long max_records = 2147483647;

// One attribute entry: a value of one data type as the file stores it.
struct entry {
  data_type type;
  std::int32_t elements;  // characters of a text; values of a number or a time
  std::string bytes;      // elements * element_size(type) bytes, numbers little-endian
};

// A text entry (CDF_CHAR), its bytes as given.
entry text(std::string_view characters);
// A number entry (CDF_DOUBLE).
entry number(double value);
// A time entry (CDF_TIME_TT2000) of a TT2000 count.
entry time(long long tt2000);

// A global attribute: its name and its entries, numbered from 0 in order.
struct global_attribute {
  std::string name;
  std::vector<entry> entries;
};

// One variable's entry of a variable attribute.
struct variable_entry {
  std::string attribute;  // the attribute's name
  entry value;
};

// A zVariable of 0 dimensions: one value per record, record variance true.
struct variable {
  std::string name;
  data_type type;     // cdf_double or cdf_time_tt2000
  long long records;  // 0 .. max_records; every one is written
  std::vector<variable_entry> attributes;
};

// The whole description. Attributes are numbered from 0, the global ones in
// order and then the variable attributes in the order they first appear;
// variables are numbered from 0 in order.
struct contents {
  std::vector<global_attribute> globals;
  std::vector<variable> variables;
  // yyyymmdd of the leap-second table that made the file's TT2000 times
  // (those of DT::tt2000 unless said otherwise); readers compare their own.
  std::int32_t leap_seconds_last_updated = DT::leap_seconds_last_updated;
};

}  // namespace cdf

#endif  // TARVEX_CDF_CONTENTS_H
