// The instrument's CSV files: splitting a line and reading a file into its
// table of samples. Results as everywhere in tarvex (tarvex.h): true when
// done; a failure is told in the messages of the file.
#ifndef TARVEX_TARVEX_CSV_H
#define TARVEX_TARVEX_CSV_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tarvex/channels.h"
#include "tarvex/messages.h"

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

// Reads the data lines (six or more fields) of a CSV file into table, in file
// order. False when the file cannot be opened or read, or holds more lines
// than the table can count; reported in msgs, naming the archive the file
// came from ("" when none).
bool read_table(const std::string& path, std::vector<sample>& table, messages& msgs,
                const std::string& archive = std::string());

}  // namespace tarvex

#endif  // TARVEX_TARVEX_CSV_H
