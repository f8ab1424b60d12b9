// The one command-line grammar of the project's programs, driven by a table
// of options:
//   --name VALUE and --name=VALUE   an option that takes a value (a short
//                                   name takes it only as the next argument)
//   --name, -n                      an option without one
//   --                              ends the options: every later argument
//                                   is an operand
// Options and operands may come in any order; only the exact words of the
// table are options.
#ifndef TARVEX_CMDLINE_OPTION_TABLE_H
#define TARVEX_CMDLINE_OPTION_TABLE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cmdline {

// One row of a program's option table.
struct option {
  int code;                // the program's own name for the option
  const char* short_name;  // "-u", or nullptr
  const char* long_name;   // "--update"
  const char* value_name;  // what follows it in the usage ("N", "FILE"); nullptr: no value
  const char* help;        // its usage text, lines apart by '\n'; nullptr: left out of the usage

  bool takes_value() const { return value_name != nullptr; }
};

// A program's option table: any array of rows.
class table {
 public:
  template <std::size_t n>
  constexpr table(const option (&rows)[n]) : rows_(rows), size_(n) {}  // NOLINT: implicit

  const option* begin() const { return rows_; }
  const option* end() const { return rows_ + size_; }

 private:
  const option* rows_;
  std::size_t size_;
};

// One argument of a command line, read against a table.
struct word {
  enum kind_t {
    option,         // an option of the table, with its value when it takes one
    operand,        // no option: after "--", "-" itself, or a word not beginning with '-'
    unknown,        // begins with '-' and is no option of the table (a "--quiet=x" of
                    // an option without a value included: only a value option has '=')
    missing_value,  // an option that takes a value, last and without "=VALUE"
  };
  kind_t kind = operand;
  const cmdline::option* opt = nullptr;  // the row, for option and missing_value
  std::string_view text;                 // the argument as given ("--jobs=4")
  std::string_view value;                // the option's value, "" for an option without one
};

// Reads the arguments after the program name, in their order; the words view
// args, which must outlive them. Reading never fails: what a program makes of
// an unknown word or a missing value is its own choice.
std::vector<word> read_words(table t, const std::vector<std::string>& args);

}  // namespace cmdline

#endif  // TARVEX_CMDLINE_OPTION_TABLE_H
