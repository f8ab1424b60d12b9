#include "tarvex/options.h"

#include <charconv>
#include <cstddef>
#include <string_view>

#ifndef TARVEX_VERSION
#error "TARVEX_VERSION is set by the build"
#endif

namespace tarvex {
namespace {

constexpr const char* version_text = TARVEX_VERSION;
constexpr const char* release_date = "2022-01-26";
constexpr std::size_t folder_count = 3;

// How an option takes its value.
enum class takes { nothing, count, file };

// One row of the option table; a new option is one more row (and, when it
// takes a new kind of value, one more reader in parse_command_line).
struct option_spec {
  const char* short_name;  // "-u", or nullptr
  const char* long_name;   // "--update"
  takes value;
  bool options::*flag;               // for takes::nothing
  unsigned options::*number;         // for takes::count
  std::string options::*path;        // for takes::file
  command_line::action_kind action;  // run, or what the option asks for instead
};

constexpr option_spec table[] = {
    {"-u", "--update", takes::nothing, &options::update, nullptr, nullptr, command_line::run},
    {"-k", "--keep-going", takes::nothing, &options::keep_going, nullptr, nullptr,
     command_line::run},
    {"-q", "--quiet", takes::nothing, &options::quiet, nullptr, nullptr, command_line::run},
    {"-j", "--jobs", takes::count, nullptr, &options::jobs, nullptr, command_line::run},
    {nullptr, "--config", takes::file, nullptr, nullptr, &options::config, command_line::run},
    {"-h", "--help", takes::nothing, nullptr, nullptr, nullptr, command_line::help},
    {nullptr, "--version", takes::nothing, nullptr, nullptr, nullptr, command_line::version},
};

// A whole number of 0 or more that fits an unsigned, read whole.
bool read_count(std::string_view text, unsigned& value) {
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
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_end) {
      folders.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const option_spec* spec = nullptr;
    std::string_view attached;  // the value of "--jobs=N" or "--config=FILE"
    bool has_attached = false;
    for (const option_spec& s : table) {
      const std::string_view name = s.long_name;
      if (arg == name || (s.short_name != nullptr && arg == s.short_name)) {
        spec = &s;
      } else if (s.value != takes::nothing && arg.size() > name.size() &&
                 arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
        spec = &s;
        attached = std::string_view(arg).substr(name.size() + 1);
        has_attached = true;
      }
      if (spec != nullptr) break;
    }
    if (spec == nullptr) {
      folders.push_back(arg);
      continue;
    }
    if (spec->action != command_line::run) {
      // --help and --version answer at once, whatever else is given.
      c.action = spec->action;
      return c;
    }
    if (spec->value == takes::nothing) {
      c.opts.*(spec->flag) = true;
      continue;
    }
    const char* const wanted =
        spec->value == takes::count ? "a whole number of 0 or more" : "a file name";
    if (!has_attached && i + 1 == args.size()) {
      c.action = command_line::usage_error;
      c.error = arg + " needs " + wanted;
      return c;
    }
    const std::string_view text = has_attached ? attached : std::string_view(args[++i]);
    const bool read = spec->value == takes::count ? read_count(text, c.opts.*(spec->number))
                                                  : read_path(text, c.opts.*(spec->path));
    if (!read) {
      c.action = command_line::usage_error;
      c.error = arg + " needs " + wanted + ", not '" + std::string(text) + "'";
      return c;
    }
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
  return std::string("tarvex, ver. ") + version_text +
         " - QX-317 magnetometer archives to ddf datasets\n";
}

std::string usage() {
  // The start-up text comes first, as it always has, so that what reads it
  // still finds it; the options follow.
  return version_line() +
         "Extracts every ZIP archive of the input folder and converts each CSV file.\n"
         "Last modification: " +
         release_date +
         "\n\n"
         "Usage: tarvex /home/mag/zip/ /home/mag/csv/ /home/mag/ddf/\n"
         "  /home/mag/zip/ - input folder\n"
         "  /home/mag/csv/ - folder for unziped csv files\n"
         "  /home/mag/ddf/ - output ddf folder\n"
         "In full: tarvex [OPTION]... INPUT WORK OUTPUT\n"
         "Options:\n"
         "  -u, --update      extract and convert only what is missing or changed\n"
         "  -k, --keep-going  report a failing archive or CSV file and go on with the others\n"
         "  -q, --quiet       write only errors and one summary line\n"
         "  -j, --jobs N      run up to N extractions and conversions at once (0: one per core)\n"
         "      --config FILE read the station settings (site, coordinates, channels,\n"
         "                    calibration periods) from the TOML file FILE\n"
         "  -h, --help        show this text and end\n"
         "      --version     show the version and end\n"
         "  --                end of the options: every argument after it is a folder\n"
         "Exit status: 0 all done, 1 a failure (named on standard error), 2 a wrong command "
         "line\nor a station file with a fault.\n";
}

}  // namespace tarvex
