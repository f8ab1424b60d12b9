// The texts a program shows for --help and --version.
#ifndef TARVEX_CMDLINE_HELP_H
#define TARVEX_CMDLINE_HELP_H

#include <string>

#include "cmdline/option_table.h"

namespace cmdline {

// The options part of a usage: a line for every row with a help text, in the
// table's order, a value option in its '=' form, the help in one column:
//   "  -u, --update      extract ...\n"
//   "      --config=FILE read ...\n"
//   "                    the help's next line\n"
// The short names get their column only when a listed row has one. When a
// listed row takes a value, a last line shows the other form with the first
// such row: "  A value may also follow as the next word: --jobs N, -j N.\n".
std::string option_lines(table t);

// "PROGRAM, ver. VERSION - WHAT" and a line end, the version the project's.
std::string version_line(const char* program, const char* what);

}  // namespace cmdline

#endif  // TARVEX_CMDLINE_HELP_H
