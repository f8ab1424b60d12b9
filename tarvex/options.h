// The command line: `tarvex [OPTION]... INPUT WORK OUTPUT`, or
// `tarvex --config FILE --check`.
#ifndef TARVEX_TARVEX_OPTIONS_H
#define TARVEX_TARVEX_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

namespace tarvex {

// What a run is asked to do.
struct options {
  bool update = false;      // -u: only what is missing or changed
  bool keep_going = false;  // -k: report a failing file and go on
  bool quiet = false;       // -q: errors and one summary line only
  unsigned jobs = 1;        // -j N: extractions and conversions at once; 0: one per core
  std::string config;       // --config FILE: the station file; "" keeps the compiled values
  // --max-csv-size BYTES: the largest f.csv an archive may list; a day of
  // the instrument is a few megabytes, so 1 GiB is far beyond any true one.
  std::uint64_t max_csv_size = std::uint64_t{1} << 30;
  // --max-days N: the longest time span of one CSV file; a file is a day,
  // and a month leaves room for files joined by hand.
  unsigned max_days = 31;
  std::string in, work, out;  // the three folders as given
};

// The outcome of reading the command line.
struct command_line {
  enum action_kind {
    run,          // run with opts
    help,         // print usage() on standard output, status 0
    version,      // print the version line on standard output, status 0
    usage_error,  // print error and usage() on standard error, status 2
    check,        // check the station file opts.config and say what it holds
  };
  action_kind action = usage_error;
  options opts;
  std::string error;  // what is wrong, for usage_error
};

// Reads the arguments after the program name. Only the exact words of the
// option table are options, "--" ends them; any other word that begins with
// "--" is a usage error naming it; every other argument is a folder, one
// that begins with a single '-' included.
command_line parse_command_line(const std::vector<std::string>& args);

// The usage text, every option with one line, ending with a line end.
std::string usage();
// "tarvex, ver. 1.0.0 ..." and a line end.
std::string version_line();

}  // namespace tarvex

#endif  // TARVEX_TARVEX_OPTIONS_H
