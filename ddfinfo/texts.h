// The texts of values, shares and tables that the summary, the day table and
// the exports share.
#ifndef TARVEX_DDFINFO_TEXTS_H
#define TARVEX_DDFINFO_TEXTS_H

#include <cstdio>
#include <string>
#include <vector>

#include "datetime/dts.h"

namespace ddfinfo {

// Writes the text of a defined value of a channel with the given sample code
// and a closing NUL into out (at least text::number_size bytes); returns the
// length. "f4": the shortest text that reads back as the same
// single-precision value; integer codes: ten significant digits, which
// resolves every step of a "u4" channel.
int value_text(char* out, double v, int code);

// "name [unit]", or the name alone when the unit is empty.
std::string label(const std::string& name, const std::string& unit);

// The share of defined samples in percent, cut (not rounded) to two
// decimals, so that 100.00 means every sample and 0.00 none; "<0.01" for a
// few, "-" of nothing.
std::string percent_text(long long defined, long long length);

// The ISO text of a point with the given decimals, or `none` when it is undefined.
std::string time_or(const DT::date& t, int decimals, const char* none);

// Writes a table: the titles, then the rows, each column as wide as its
// widest text, two blanks between columns; the columns whose flag in `left`
// is set are left-aligned, the others right-aligned. No trailing blanks.
void write_table(std::FILE* out, const std::vector<std::string>& titles,
                 const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& left);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_TEXTS_H
