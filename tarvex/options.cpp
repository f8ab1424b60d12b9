#include "tarvex/options.h"

#include <charconv>
#include <cstddef>
#include <string_view>

#include "cmdline/help.h"
#include "cmdline/option_table.h"
#include "cmdline/version.h"

namespace tarvex {
namespace {

constexpr std::size_t folder_count = 3;
constexpr std::string_view long_prefix = "--";  // of every long option

// The options, by their code in the table.
namespace code {
enum { update, keep_going, quiet, jobs, max_csv_size, max_days, config, check, help, version };
}  // namespace code

constexpr cmdline::option table[] = {
    {code::update, "-u", "--update", nullptr,
     "extract and convert only what is missing or changed"},
    {code::keep_going, "-k", "--keep-going", nullptr,
     "report a failing archive or CSV file and go on with the others"},
    {code::quiet, "-q", "--quiet", nullptr, "write only errors and one summary line"},
    {code::jobs, "-j", "--jobs", "N",
     "run up to N extractions and conversions at once (0: one per core)"},
    {code::max_csv_size, nullptr, "--max-csv-size", "N",
     "refuse an archive whose f.csv is larger than N bytes\n"
     "(default 1073741824, 1 GiB)"},
    {code::max_days, nullptr, "--max-days", "N",
     "refuse a CSV file whose times span more than N days\n(default 31)"},
    {code::config, nullptr, "--config", "FILE",
     "read the station settings (site, coordinates, channels,\n"
     "calibration periods) from the TOML file FILE"},
    {code::check, nullptr, "--check", nullptr,
     "with --config: check the station file, say in one line what\n"
     "it holds, and end (no folders are needed or touched)"},
    {code::help, "-h", "--help", nullptr, "show this text and end"},
    {code::version, nullptr, "--version", nullptr, "show the version and end"},
};

// What the value of a value option must be, in the usage error.
const char* wanted(int option) {
  if (option == code::jobs) return "a whole number of 0 or more";
  if (option == code::max_csv_size) return "a whole number of bytes";
  if (option == code::max_days) return "a whole number of days";
  return "a file name";
}

// A whole number of 0 or more that fits the type of value, read whole.
template <typename number>
bool read_count(std::string_view text, number& value) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// A file name: any text but the empty one.
bool read_path(std::string_view text, std::string& path) {
  path = text;
  return !text.empty();
}

}  // namespace

command_line parse_command_line(const std::vector<std::string>& args) {
  command_line c;
  c.action = command_line::run;
  std::vector<std::string> folders;
  for (const cmdline::word& w : cmdline::read_words(table, args)) {
    // A word that begins with "--" is meant as an option: taken as a folder,
    // a mistyped one would turn the run into a usage error one word later,
    // or into a folder of that name.
    if (w.kind == cmdline::word::unknown && w.text.rfind(long_prefix, 0) == 0) {
      c.action = command_line::usage_error;
      c.error = "unknown option " + std::string(w.text);
      return c;
    }
    if (w.kind == cmdline::word::operand || w.kind == cmdline::word::unknown) {
      folders.emplace_back(w.text);
      continue;
    }
    if (w.kind == cmdline::word::missing_value) {
      c.action = command_line::usage_error;
      c.error = std::string(w.text) + " needs " + wanted(w.opt->code);
      return c;
    }
    bool read = true;
    switch (w.opt->code) {
      case code::update:
        c.opts.update = true;
        break;
      case code::keep_going:
        c.opts.keep_going = true;
        break;
      case code::quiet:
        c.opts.quiet = true;
        break;
      case code::jobs:
        read = read_count(w.value, c.opts.jobs);
        break;
      case code::max_csv_size:
        read = read_count(w.value, c.opts.max_csv_size);
        break;
      case code::max_days:
        read = read_count(w.value, c.opts.max_days);
        break;
      case code::config:
        read = read_path(w.value, c.opts.config);
        break;
      case code::check:
        c.action = command_line::check;
        break;
      // --help and --version answer at once, whatever else is given.
      case code::help:
        c.action = command_line::help;
        return c;
      case code::version:
        c.action = command_line::version;
        return c;
    }
    if (!read) {
      c.action = command_line::usage_error;
      c.error = std::string(w.text) + " needs " + wanted(w.opt->code) + ", not '" +
                std::string(w.value) + "'";
      return c;
    }
  }
  if (c.action == command_line::check) {
    if (c.opts.config.empty()) {
      c.action = command_line::usage_error;
      c.error = "--check needs --config FILE";
    } else if (!folders.empty()) {
      c.action = command_line::usage_error;
      c.error = "--check takes no folders, " + std::to_string(folders.size()) + " given";
    }
    return c;
  }
  if (folders.size() != folder_count) {
    c.action = command_line::usage_error;
    c.error = "three folders expected, " + std::to_string(folders.size()) + " given";
    return c;
  }
  c.opts.in = folders[0];
  c.opts.work = folders[1];
  c.opts.out = folders[2];
  return c;
}

std::string version_line() {
  return cmdline::version_line("tarvex", "QX-317 magnetometer archives to ddf datasets");
}

std::string usage() {
  // The start-up text comes first, as it always has, so that what reads it
  // still finds it; the options follow.
  return version_line() +
         "Extracts every ZIP archive of the input folder and converts each CSV file.\n"
         "Last modification: " +
         cmdline::release_date +
         "\n\n"
         "Usage: tarvex /home/mag/zip/ /home/mag/csv/ /home/mag/ddf/\n"
         "  /home/mag/zip/ - input folder\n"
         "  /home/mag/csv/ - folder for unziped csv files\n"
         "  /home/mag/ddf/ - output ddf folder\n"
         "In full: tarvex [OPTION]... INPUT WORK OUTPUT\n"
         "         tarvex --config FILE --check\n"
         "Options:\n" +
         cmdline::option_lines(table) +
         "  --                end of the options: every argument after it is a folder\n"
         "Exit status: 0 all done, 1 a failure (named on standard error), 2 a wrong command "
         "line\nor a station file with a fault.\n";
}

}  // namespace tarvex
