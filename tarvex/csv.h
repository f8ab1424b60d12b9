// The instrument's CSV files: splitting a line and reading a file into its
// table of samples.
#ifndef TARVEX_TARVEX_CSV_H
#define TARVEX_TARVEX_CSV_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tarvex/channels.h"

namespace tarvex {

// Cuts a line at every comma (no quoting, no trimming): k commas give k + 1
// fields. Stores the first max fields into fields and returns the number of
// all fields.
std::size_t spliter(std::string_view line, std::string_view* fields, std::size_t max);
std::vector<std::string> spliter(std::string_view line);

// One data line: its time as a DT::date count and its four values.
struct sample {
  long long t;  // DT::date count; negative: no date. Later also the grid position.
  double v[ls];
};

// The outcome of reading a CSV file into its sample table.
enum class read_status { ok, open_failed, read_failed, too_many };

// Reads the data lines (six or more fields) of a CSV file into table, in file
// order. errno_out gets the errno of a failed open or read.
read_status read_table(const std::string& path, std::vector<sample>& table, int& errno_out);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_CSV_H
