#include "ddfinfo/options.h"

#include <charconv>
#include <cmath>

#include "datetime/iso.h"
#include "ddfinfo/iaga2002.h"
#include "ddfinfo/series.h"

namespace ddfinfo {

const char* const usage_text =
    "usage: ddfinfo [options] DATASET...\n"
    "Shows the header values of each ddf dataset (DATASET is its base name or its\n"
    ".ddf file) and, per channel, the defined samples, their range and mean, and\n"
    "the gaps: runs of undefined samples. The exports and --days work on the\n"
    "series that all the datasets given make together.\n"
    "  --gaps N          list the N longest gaps of a channel when it has more\n"
    "                    (default 10; 0 lists them all)\n"
    "  --from TIME       start the series (or each summary) at TIME\n"
    "  --to TIME         end it with TIME, the whole day, minute or second named;\n"
    "                    TIME is YYYY-MM-DD, \"YYYY-MM-DD hh:mm\" or \"YYYY-MM-DD hh:mm:ss\", UTC\n"
    "  --minute          one-minute values by the standard Gaussian filter from a\n"
    "                    one-second series\n"
    "  --days            one line per UT day: per channel the defined share and the gaps\n"
    "  --csv FILE        export as CSV: a title line, then per index the time and\n"
    "                    every channel's value (empty when undefined)\n"
    "  --iaga2002 FILE   export as IAGA-2002; elements from the channel names\n"
    "  --iaga-code CODE  the station's three-letter IAGA code (default: the station\n"
    "                    file's iaga_code, else XXX)\n"
    "  --config FILE     the station file (TOML); its iaga_code is the default code\n"
    "  --svg FILE        draw a magnetogram: one panel per channel over the time axis\n"
    "  --range CHANNEL=MIN:MAX  the value scale of that channel's panel\n"
    "  --ddf BASE        write the series as a ddf dataset\n"
    "  --version         print the version\n"
    "Exit status: 0 when everything was shown and written, 1 when a dataset or a\n"
    "data file could not be read or an export failed, 2 on a usage error or a\n"
    "station file with a fault.\n";

namespace {

// Reads a whole text as a finite double.
bool read_double(const std::string& text, double& v) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, v);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(v);
}

std::string read_range(const std::string& text, value_range& r) {
  const std::string why = "--range needs CHANNEL=MIN:MAX with MIN below MAX, not " + text;
  const std::size_t eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0) return why;
  const std::size_t colon = text.find(':', eq + 2);  // after the sign of MIN
  if (colon == std::string::npos) return why;
  r.channel = text.substr(0, eq);
  if (!read_double(text.substr(eq + 1, colon - eq - 1), r.min) ||
      !read_double(text.substr(colon + 1), r.max) || !(r.min < r.max))
    return why;
  return "";
}

// An option: its name, whether a value follows it, and what it does to the
// options with that value; "" or the usage error.
struct option_rule {
  const char* name;
  bool takes_value;
  std::string (*apply)(options& o, const std::string& value);
};

std::string set_time(const std::string& value, const char* name, DT::date& at, long long& unit) {
  if (!read_time(value, at, unit))
    return std::string(name) +
           " needs a time YYYY-MM-DD, \"YYYY-MM-DD hh:mm\" or \"YYYY-MM-DD hh:mm:ss\", not " +
           value;
  return "";
}

const option_rule rules[] = {
    {"--gaps", true,
     [](options& o, const std::string& v) -> std::string {
       int n = -1;
       const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
       if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 0)
         return "--gaps needs a whole number from 0 on, not " + v;
       o.maxgaps = n;
       return "";
     }},
    {"--csv", true, [](options& o, const std::string& v) { return (o.csv = v, std::string()); }},
    {"--iaga2002", true,
     [](options& o, const std::string& v) { return (o.iaga2002 = v, std::string()); }},
    {"--svg", true, [](options& o, const std::string& v) { return (o.svg = v, std::string()); }},
    {"--ddf", true, [](options& o, const std::string& v) { return (o.ddf = v, std::string()); }},
    {"--config", true,
     [](options& o, const std::string& v) { return (o.config = v, std::string()); }},
    {"--iaga-code", true,
     [](options& o, const std::string& v) -> std::string {
       if (!iaga_code(v, o.iaga_code)) return "--iaga-code needs three letters, not " + v;
       o.iaga_code_given = true;
       return "";
     }},
    {"--from", true,
     [](options& o, const std::string& v) {
       long long unit = 0;
       return set_time(v, "--from", o.from, unit);
     }},
    {"--to", true,
     [](options& o, const std::string& v) {
       long long unit = 0;
       const std::string why = set_time(v, "--to", o.until, unit);
       if (why.empty()) o.until = o.until + unit;  // the whole unit named
       return why;
     }},
    {"--range", true,
     [](options& o, const std::string& v) {
       value_range r;
       const std::string why = read_range(v, r);
       if (why.empty()) o.ranges.push_back(r);
       return why;
     }},
    {"--minute", false,
     [](options& o, const std::string&) { return (o.minute = true, std::string()); }},
    {"--days", false,
     [](options& o, const std::string&) { return (o.days = true, std::string()); }},
    {"--help", false,
     [](options& o, const std::string&) { return (o.help = true, std::string()); }},
    {"-h", false, [](options& o, const std::string&) { return (o.help = true, std::string()); }},
    {"--version", false,
     [](options& o, const std::string&) { return (o.version = true, std::string()); }},
};

}  // namespace

bool read_time(const std::string& text, DT::date& at, long long& unit) {
  const DT::iso_reading r = DT::read_iso(text);
  // Not yet taken: the T between date and time, fractions of a second, zones.
  if (r.status != DT::iso_status::ok || r.separator == 'T' || r.unit < DT::second || r.zoned)
    return false;
  at = r.at;
  unit = r.unit;
  return true;
}

std::string read_options(int argc, char** argv, options& o) {
  o.iaga_code = default_iaga_code;
  bool more = true;  // options may still follow
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (more && a == "--") {
      more = false;
      continue;
    }
    if (!more || a.size() < 2 || a[0] != '-') {
      o.datasets.push_back(a);
      continue;
    }
    const option_rule* rule = nullptr;
    for (const option_rule& r : rules)
      if (a == r.name) rule = &r;
    if (rule == nullptr) return "unknown option " + a;
    std::string value;
    if (rule->takes_value) {
      if (i + 1 >= argc) return "missing value after " + a;
      value = argv[++i];
      if (value.empty()) return "empty value after " + a;
    }
    const std::string why = rule->apply(o, value);
    if (!why.empty()) return why;
  }
  if (o.help || o.version) return "";
  if (o.datasets.empty()) return "no dataset given";
  if (o.from.good() && o.until.good() && o.until - o.from <= 0) return "--to is before --from";
  return "";
}

}  // namespace ddfinfo
