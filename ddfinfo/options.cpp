/*
 * Turns the command-line words into an options record and builds the usage text. read_options
 * walks the words that cmdline::read_words finds against the option table and hands each option
 * and its value to apply, which stores the value or returns a message; it stops at the first
 * message. After all the words are read it checks the combinations of options. Every step reports
 * a usage error as a string that is empty on success; times go through read_time, which also gives
 * the unit the text named, so --to can cover it whole.
 */
#include "ddfinfo/options.h"

#include <charconv>
#include <cmath>

#include "cmdline/help.h"
#include "cmdline/option_table.h"
#include "datetime/ascii.h"
#include "datetime/iso.h"
#include "ddfinfo/iaga2002.h"
#include "ddfinfo/series.h"

namespace ddfinfo {

namespace {

// Reads a whole text as a finite double.
bool read_double(const std::string& text, double& v) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, v);
  // The whole text must be read, so "3x" and "" fail, and an infinite or NaN result is refused as
  // well.
  return r.ec == std::errc() && r.ptr == end && std::isfinite(v);
}

std::string read_range(const std::string& text, value_range& r) {
  const std::string why = "--range needs CHANNEL=MIN:MAX with MIN below MAX, not " + text;
  // The split is at the last '=', so a channel name may itself hold '='; an '=' at 0 would leave
  // the name empty.
  const std::size_t eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0) return why;
  // "X=-20:20" gives eq 1 and a search from 3 that finds the colon at 5, so MIN is "-20" and MAX
  // is "20".
  const std::size_t colon = text.find(':', eq + 2);  // after the sign of MIN
  if (colon == std::string::npos) return why;
  // The channel is stored before the numbers are checked, so r can be partly filled on failure;
  // apply keeps r only when the message is empty.
  r.channel = text.substr(0, eq);
  if (!read_double(text.substr(eq + 1, colon - eq - 1), r.min) ||
      !read_double(text.substr(colon + 1), r.max) || !(r.min < r.max))
    return why;
  return "";
}

// unit gets what read_time reports for the text, and only --to uses it.
std::string set_time(const std::string& value, const char* name, DT::date& at, long long& unit) {
  if (!read_time(value, at, unit))
    return std::string(name) +
           " needs a time YYYY-MM-DD[Thh:mm[:ss[.f]]][Z|+hh:mm] (ISO 8601), not " + value;
  return "";
}

// The options, by their code in the table.
namespace code {
// Because they are in namespace code, minute and day here are code::minute and code::day and stay
// apart from the time units of the same names that means.h uses.
enum {
  gaps,
  from,
  to,
  minute,
  hour,
  day,
  adjusted,
  data_type,
  days,
  csv,
  iaga2002,
  imagcdf,
  iaga_code,
  config,
  svg,
  range,
  ddf,
  version,
  help
};
}  // namespace code

// In the order of the usage; --help is left out of it.
constexpr cmdline::option table[] = {
    {code::gaps, nullptr, "--gaps", "N",
     "list the N longest gaps of a channel when it has more\n"
     "(default 10; 0 lists them all)"},
    {code::from, nullptr, "--from", "TIME", "start the series (or each summary) at TIME"},
    {code::to, nullptr, "--to", "TIME",
     "end it with TIME, the whole day, minute, second or fraction\n"
     "named; TIME is ISO 8601: YYYY-MM-DD, then optionally T (or a\n"
     "blank) and hh:mm, hh:mm:ss or hh:mm:ss.fff, then optionally Z\n"
     "or an offset +hh:mm; UTC without one"},
    {code::minute, nullptr, "--minute", nullptr,
     "one-minute values by the standard Gaussian filter from a\n"
     "one-second series"},
    {code::hour, nullptr, "--hour", nullptr,
     "hourly means (minutes 00-59) of the one-minute values, defined\n"
     "when 54 of the 60 minutes are"},
    {code::day, nullptr, "--day", nullptr,
     "daily means (minutes 00:00-23:59 UT) of the one-minute values,\n"
     "defined when 1296 of the 1440 minutes are"},
    {code::adjusted, nullptr, "--adjusted", nullptr,
     "add the station file's baseline to every X, Y and Z value"},
    {code::data_type, nullptr, "--data-type", "TYPE",
     "the data type of adjusted values: provisional (the default),\n"
     "quasi-definitive or definitive; variation without --adjusted;\n"
     "IAGA-2002's Data Type, ImagCDF's PublicationLevel 1 to 4"},
    {code::days, nullptr, "--days", nullptr,
     "one line per UT day: per channel the defined share and the gaps"},
    {code::csv, nullptr, "--csv", "FILE",
     "export as CSV: a title line, then per index the time and\n"
     "every channel's value (empty when undefined); FILE - (here,\n"
     "for --iaga2002 and for --svg) is standard output"},
    {code::iaga2002, nullptr, "--iaga2002", "FILE",
     "export as IAGA-2002; elements from the channel names"},
    {code::imagcdf, nullptr, "--imagcdf", "FILE",
     "export X, Y, Z and T as ImagCDF (a seekable file, not -);\n"
     "SOURCE_DATE_EPOCH sets its PublicationDate"},
    {code::iaga_code, nullptr, "--iaga-code", "CODE",
     "the station's three-letter IAGA code (default: the station\n"
     "file's iaga_code, else XXX)"},
    {code::config, nullptr, "--config", "FILE",
     "the station file (TOML); its iaga_code is the default code"},
    {code::svg, nullptr, "--svg", "FILE",
     "draw a magnetogram: one panel per channel over the time axis"},
    {code::range, nullptr, "--range", "CHANNEL=MIN:MAX", "the value scale of that channel's panel"},
    {code::ddf, nullptr, "--ddf", "BASE", "write the series as a ddf dataset"},
    {code::version, nullptr, "--version", nullptr, "print the version"},
    {code::help, "-h", "--help", nullptr, "print this usage and exit"},
};

// The Data Type that text names, in any case, as IAGA-2002 writes it.
bool data_type_name(const std::string& text, std::string& name) {
  // The comparison lowers both sides, so any case matches, and name takes the spelling from
  // data_types, not the one given.
  for (const char* t : data_types) {
    std::string lower = t;
    for (char& c : lower) c = ascii::to_lower(c);
    std::string given = text;
    for (char& c : given) c = ascii::to_lower(c);
    if (given == lower) {
      name = t;
      return true;
    }
  }
  return false;
}

// Keep a value as given, or note a flag; both return "", no usage error.
std::string keep(std::string& to, const std::string& value) {
  to = value;
  return "";
}
std::string set(bool& flag) {
  flag = true;
  return "";
}

// Applies one option with its value to o: "" or the usage error.
std::string apply(int option, const std::string& v, options& o) {
  // An option without a value arrives with an empty v. A code with no case falls through to "".
  switch (option) {
    case code::gaps: {
      int n = -1;
      const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
      // n starts at -1, and the whole text must read as 0 or more, so "-1", "10x" and "" all fail.
      if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 0)
        return "--gaps needs a whole number from 0 on, not " + v;
      o.maxgaps = n;
      return "";
    }
    case code::csv:
      return keep(o.csv, v);
    case code::iaga2002:
      return keep(o.iaga2002, v);
    case code::imagcdf:
      return keep(o.imagcdf, v);
    case code::svg:
      return keep(o.svg, v);
    case code::ddf:
      return keep(o.ddf, v);
    case code::config:
      return keep(o.config, v);
    case code::iaga_code:
      // Records that the code came from the command line and not from the default that
      // read_options set first.
      if (!iaga_code(v, o.iaga_code)) return "--iaga-code needs three letters, not " + v;
      o.iaga_code_given = true;
      return "";
    case code::from: {
      // The unit is read and dropped, so --from starts at the very instant named.
      long long unit = 0;
      return set_time(v, "--from", o.from, unit);
    }
    case code::to: {
      long long unit = 0;
      // Adding the unit makes until exclusive and the named span included, e.g. a date without a
      // time gives the following midnight, so that whole day counts.
      const std::string why = set_time(v, "--to", o.until, unit);
      if (why.empty()) o.until = o.until + unit;  // the whole unit named
      return why;
    }
    case code::range: {
      value_range r;
      const std::string why = read_range(v, r);
      // Each --range is appended in order, so a channel named twice keeps both entries.
      if (why.empty()) o.ranges.push_back(r);
      return why;
    }
    case code::minute:
      return set(o.minute);
    case code::hour:
      return set(o.hour);
    case code::day:
      return set(o.day);
    case code::adjusted:
      return set(o.adjusted);
    case code::data_type:
      // data_type_name writes only on a match, so a failed --data-type leaves o.data_type as it
      // was.
      if (!data_type_name(v, o.data_type))
        return "--data-type needs variation, provisional, quasi-definitive or definitive, not " + v;
      return "";
    case code::days:
      return set(o.days);
    case code::help:
      return set(o.help);
    case code::version:
      return set(o.version);
  }
  return "";
}

}  // namespace

bool read_time(const std::string& text, DT::date& at, long long& unit) {
  const DT::iso_reading r = DT::read_iso(text);
  if (r.status != DT::iso_status::ok) return false;
  at = r.at;
  unit = r.unit;
  return true;
}

std::string usage() {
  return "usage: ddfinfo [options] DATASET...\n"
         "Shows the header values of each ddf dataset (DATASET is its base name or its\n"
         ".ddf file) and, per channel, the defined samples, their range and mean, and\n"
         "the gaps: runs of undefined samples. The exports and --days work on the\n"
         "series that all the datasets given make together.\n" +
         cmdline::option_lines(table) +
         "Exit status: 0 when everything was shown and written, 1 when a dataset or a\n"
         "data file could not be read or an export failed, 2 on a usage error or a\n"
         "station file with a fault.\n";
}

std::string read_options(const std::vector<std::string>& args, options& o) {
  // The default is set before the words are read, so a later --iaga-code replaces it.
  o.iaga_code = default_iaga_code;
  for (const cmdline::word& w : cmdline::read_words(table, args)) {
    switch (w.kind) {
      case cmdline::word::operand:
        o.datasets.emplace_back(w.text);
        continue;
      case cmdline::word::unknown:
        return "unknown option " + std::string(w.text);
      case cmdline::word::missing_value:
        return std::string("missing value after ") + w.opt->long_name;
      case cmdline::word::option:
        break;
    }
    // An option that takes a value refuses an empty one here, before apply reads it.
    if (w.opt->takes_value() && w.value.empty())
      return std::string("empty value after ") + w.opt->long_name;
    // The value is copied into a std::string before apply gets it.
    const std::string why = apply(w.opt->code, std::string(w.value), o);
    if (!why.empty()) return why;
  }
  // --help and --version skip every check below, even the one for a dataset.
  if (o.help || o.version) return "";
  if (o.datasets.empty()) return "no dataset given";
  // This is checked only when both times are good; a --to equal to --from counts as before it.
  if (o.from.good() && o.until.good() && o.until - o.from <= 0) return "--to is before --from";
  // The flags add as 0 or 1, so any two of the three are refused.
  if (int(o.minute) + int(o.hour) + int(o.day) > 1)
    return "--minute, --hour and --day exclude one another";
  // A scale nothing would use is a mistake in the command, not a no-op.
  if (!o.ranges.empty() && o.svg.empty()) return "--range needs --svg";
  if (o.adjusted && o.config.empty()) return "--adjusted needs --config with a [[baseline]] point";
  // data_types[0] passes without --adjusted; any other data type needs it.
  if (!o.adjusted && !o.data_type.empty() && o.data_type != data_types[0])
    return "--data-type " + o.data_type + " needs --adjusted";
  return "";
}

}  // namespace ddfinfo
