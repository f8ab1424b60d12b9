// Reading and checking a station file.
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "datetime/ascii.h"
#include "station/station.h"
#include "station/texts.h"

// toml++ header-only and without exceptions: a parse failure comes back as a
// value, so nothing can throw out of this library. Debian's shared build of
// toml++ is made with exceptions, so it is not linked.
#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#if __has_include(<toml++/toml.hpp>)
#include <toml++/toml.hpp>
#else
#include <toml++/toml.h>
#endif

namespace station {
namespace {

constexpr double latitude_min = -90.0;  // degrees north
constexpr double latitude_max = 90.0;
constexpr double longitude_min = -180.0;  // degrees east
constexpr double longitude_max = 360.0;

struct fault {
  toml::source_position at;  // line and column, from 1
  std::string what;
};

const char* type_words(toml::node_type type) {
  switch (type) {
    case toml::node_type::table:
      return "a table";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::string:
      return "a text";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a float";
    case toml::node_type::boolean:
      return "a boolean";
    case toml::node_type::date:
      return "a date";
    case toml::node_type::time:
      return "a time";
    case toml::node_type::date_time:
      return "a date-time";
    case toml::node_type::none:
      break;
  }
  return "nothing";
}

bool has_control(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

// A dataset header reads a text back with its outer blanks dropped and each
// inner run of blanks made one, so a text with such blanks would not compare
// equal to what its dataset records.
bool has_loose_blanks(std::string_view text) {
  return (!text.empty() && (text.front() == ' ' || text.back() == ' ')) ||
         text.find("  ") != std::string_view::npos;
}

// The index of a channel key among the first n keys of detail::channel_key
// (X, Y, Z, T); n when it is none of them.
int channel_index(std::string_view key, int n) {
  int k = 0;
  while (k < n && key != detail::channel_key[k]) ++k;
  return k;
}

// A number of the file: its value and its header text.
struct number {
  double value;
  std::string text;
};

// The moment of a `from` value as a DT::date count; outside 0..DT::last_count
// it is not a DT::date.
long long moment_count(const toml::date& d, const toml::time& t, int offset_minutes) {
  // Half up to whole microseconds, as the date library reads a fraction.
  const int micro = static_cast<int>((t.nanosecond + 500) / 1000);
  const int f[7] = {d.day, d.month, d.year, t.hour, t.minute, t.second, micro};
  return DT::count_of(f, offset_minutes);
}

// The words of the faults of an array of tables that each hold a moment and
// X, Y, Z: "calibration period from T starts before the one above it (from T0);
// periods go in time order".
struct timed_words {
  const char* array;   // its key: [[calibration]]
  const char* entry;   // one table
  const char* key;     // the key of its moment
  const char* verb;    // how its moment stands to another
  const char* plural;  // the tables
};
const timed_words calibration_words = {"calibration", "calibration period", "from", "starts",
                                       "periods"};
const timed_words baseline_words = {"baseline", "baseline point", "at", "is", "points"};

// Collects the settings of one file into a copy and every fault on the way.
class reader {
 public:
  explicit reader(const settings& s) : next(s) {}

  void document(const toml::table& root) {
    for (auto&& [key, value] : root) {
      if (key == "station") {
        station_table(value);
      } else if (key == "channels") {
        channels_table(value);
      } else if (key == "calibration") {
        calibration_array(value);
      } else if (key == "baseline") {
        baseline_array(value);
      } else {
        unknown(key, "");
      }
    }
  }

  settings next;
  std::vector<fault> faults;

 private:
  void fail(const toml::source_region& at, std::string what) {
    faults.push_back({at.begin, std::move(what)});
  }

  void unknown(const toml::key& key, const char* section) {
    std::string what = "unknown key \"" + std::string(key.str()) + '"';
    if (*section != '\0') what += std::string(" in ") + section;
    fail(key.source(), std::move(what));
  }

  void wrong_type(const toml::node& value, const std::string& path, const char* wanted) {
    fail(value.source(), path + " must be " + wanted + ", not " + type_words(value.type()));
  }

  const toml::table* table_of(const toml::node& value, const std::string& path) {
    const toml::table* t = value.as_table();
    if (t == nullptr) wrong_type(value, path, "a table");
    return t;
  }

  // A text of the file; header texts (site, channel names, units) also keep
  // their blanks through a dataset header.
  bool text(const toml::node& value, const std::string& path, bool header, std::string& out) {
    const auto* s = value.as_string();
    if (s == nullptr) {
      wrong_type(value, path, "a text");
      return false;
    }
    const std::string& t = s->get();
    if (has_control(t)) {
      fail(value.source(),
           path + " must not hold a control character (such as a line break or a tab)");
      return false;
    }
    if (header && has_loose_blanks(t)) {
      fail(value.source(), path +
                               " must not begin or end with a blank or hold two blanks in a row "
                               "(a dataset header does not keep them)");
      return false;
    }
    out = t;
    return true;
  }

  // A text that must say something: it names a thing in an export.
  void filled_text(const toml::node& value, const std::string& path, std::string& out) {
    std::string t;
    if (!text(value, path, false, t)) return;
    if (t.empty())
      fail(value.source(), path + " must not be empty");
    else
      out = t;
  }

  bool number_of(const toml::node& value, const std::string& path, number& out) {
    if (const auto* i = value.as_integer()) {
      out = {static_cast<double>(i->get()), detail::number_text(i->get())};
      return true;
    }
    if (const auto* f = value.as_floating_point()) {
      out = {f->get(), detail::number_text(f->get())};
      return true;
    }
    wrong_type(value, path, "a number");
    return false;
  }

  void coordinate(const toml::node& value, const std::string& path, double min, double max,
                  std::string& out) {
    number n;
    if (!number_of(value, path, n)) return;
    if (!(n.value >= min && n.value <= max)) {
      fail(value.source(), path + " must lie within " + detail::number_text(min) + ".." +
                               detail::number_text(max) + " degrees, not " + n.text);
      return;
    }
    out = n.text;
  }

  void station_table(const toml::node& node) {
    const toml::table* t = table_of(node, "station");
    if (t == nullptr) return;
    for (auto&& [key, value] : *t) {
      const std::string path = "station." + std::string(key.str());
      if (key == "name") {
        text(value, path, true, next.site);
      } else if (key == "iaga_code") {
        iaga_code_key(value, path);
      } else if (key == "latitude") {
        coordinate(value, path, latitude_min, latitude_max, next.latitude);
      } else if (key == "longitude") {
        coordinate(value, path, longitude_min, longitude_max, next.longitude);
      } else if (key == "elevation") {
        number n;
        if (!number_of(value, path, n)) continue;
        if (std::isfinite(n.value))
          next.height = n.text;
        else
          fail(value.source(), path + " must be a finite number, not " + n.text);
      } else if (key == "comment") {
        text(value, path, false, next.comment);
      } else if (key == "institution") {
        filled_text(value, path, next.institution);
      } else {
        unknown(key, "[station]");
      }
    }
  }

  void iaga_code_key(const toml::node& value, const std::string& path) {
    std::string text_value;
    if (!text(value, path, false, text_value)) return;
    if (!iaga_code(text_value, next.iaga_code))
      fail(value.source(), path + " must be three letters, not \"" + text_value + '"');
  }

  void channels_table(const toml::node& node) {
    const toml::table* t = table_of(node, "channels");
    if (t == nullptr) return;
    for (auto&& [key, value] : *t) {
      const int k = channel_index(key.str(), channel_count);
      if (k == channel_count) {
        unknown(key, "[channels] (the channels are X, Y, Z and T)");
        continue;
      }
      const std::string path = "channels." + std::string(key.str());
      const toml::table* c = table_of(value, path);
      if (c == nullptr) continue;
      const std::string section = '[' + path + ']';
      for (auto&& [field, v] : *c) {
        if (field == "name") {
          text(v, path + ".name", true, next.channels[k].name);
        } else if (field == "unit") {
          text(v, path + ".unit", true, next.channels[k].unit);
        } else if (field == "location" && k == channel_count - 1) {  // T's alone
          filled_text(v, path + ".location", next.temperature_location);
        } else {
          unknown(field, section.c_str());
        }
      }
    }
  }

  void calibration_array(const toml::node& node) {
    timed_array(node, calibration_words, next.calibration, &calibration_period::from,
                [this](const toml::node& value, const std::string& path, calibration_period& p,
                       int k) { return factor(value, path, p.factor[k]); });
  }

  void baseline_array(const toml::node& node) {
    timed_array(node, baseline_words, next.baselines, &baseline_point::at,
                [this](const toml::node& value, const std::string& path, baseline_point& p, int k) {
                  return finite(value, path, p.offset[k]);
                });
  }

  // An array of tables that each hold a moment and a value of X, Y and Z, in
  // strictly ascending order of the moment, into `out` (replacing what it
  // held). `value(node, path, entry, k)` reads the value of X, Y or Z (k).
  template <class Entry, class Value>
  void timed_array(const toml::node& node, const timed_words& words, std::vector<Entry>& out,
                   DT::date Entry::*moment_of, Value value) {
    const toml::array* a = node.as_array();
    if (a == nullptr) {
      wrong_type(node, words.array,
                 (std::string("an array of tables ([[") + words.array + "]])").c_str());
      return;
    }
    out.clear();
    for (const toml::node& element : *a) {
      Entry e;
      const toml::node* moment_node = nullptr;
      if (!timed_table(element, words, e, moment_of, moment_node, value)) continue;
      if (!out.empty()) {
        // Against the last sound entry above it.
        const DT::date before = out.back().*moment_of;
        const DT::date t = e.*moment_of;
        const std::string head =
            std::string(words.entry) + ' ' + words.key + ' ' + utc_text(t) + ' ' + words.verb;
        if (t == before)
          fail(moment_node->source(), head + " at the same moment as the one above it");
        else if (t < before)
          fail(moment_node->source(), head + " before the one above it (" + words.key + ' ' +
                                          utc_text(before) + "); " + words.plural +
                                          " go in time order");
      }
      out.push_back(e);
    }
  }

  // One table of a timed array; false when it is not sound. `moment_node`
  // gets the node of its moment, for the position of an order fault.
  template <class Entry, class Value>
  bool timed_table(const toml::node& element, const timed_words& words, Entry& e,
                   DT::date Entry::*moment_of, const toml::node*& moment_node, Value value) {
    const toml::table* table = table_of(element, words.array);
    if (table == nullptr) return false;
    bool sound = true;
    bool given[calibrated_count] = {};  // X, Y, Z
    const std::string section = std::string("[[") + words.array + "]]";
    for (auto&& [key, v] : *table) {
      const std::string path = std::string(words.array) + '.' + std::string(key.str());
      if (key == words.key) {
        moment_node = &v;
        sound = moment(v, path, e.*moment_of) && sound;
        continue;
      }
      const int k = channel_index(key.str(), calibrated_count);
      if (k == calibrated_count) {
        unknown(key, section.c_str());
        sound = false;
        continue;
      }
      given[k] = true;
      sound = value(v, path, e, k) && sound;
    }
    const std::string lacks = std::string(words.entry) + " lacks the key \"";
    if (moment_node == nullptr) {
      fail(element.source(), lacks + words.key + '"');
      sound = false;
    }
    for (int k = 0; k < calibrated_count; ++k) {
      if (given[k]) continue;
      fail(element.source(), lacks + detail::channel_key[k] + '"');
      sound = false;
    }
    return sound;
  }

  bool finite(const toml::node& value, const std::string& path, double& out) {
    number n;
    if (!number_of(value, path, n)) return false;
    if (!std::isfinite(n.value)) {
      fail(value.source(), path + " must be a finite number, not " + n.text);
      return false;
    }
    out = n.value;
    return true;
  }

  bool factor(const toml::node& value, const std::string& path, float& out) {
    number n;
    if (!number_of(value, path, n)) return false;
    // Checked before the rounding, since a double beyond the float range has
    // no float; then again after it, for a value too small for a float.
    const bool fits = n.value > 0 && n.value <= static_cast<double>(FLT_MAX);
    const float f = fits ? static_cast<float>(n.value) : 0.0f;
    if (!(f > 0)) {
      fail(value.source(),
           path + " must be above zero and finite in single precision, not " + n.text);
      return false;
    }
    out = f;
    return true;
  }

  bool moment(const toml::node& value, const std::string& path, DT::date& out) {
    long long t = 0;
    if (const auto* d = value.as_date()) {
      t = moment_count(d->get(), toml::time{}, 0);
    } else if (const auto* dt = value.as_date_time()) {
      const toml::date_time& v = dt->get();
      t = moment_count(v.date, v.time, v.offset ? v.offset->minutes : 0);
    } else {
      wrong_type(value, path, "a date or a date-time");
      return false;
    }
    if (t < 0 || t > DT::last_count) {
      fail(value.source(), path + " must lie within " + utc_text(DT::date(0LL)) + ".." +
                               utc_text(DT::date(DT::last_count)));
      return false;
    }
    out = DT::date(t);
    return true;
  }
};

// The whole file into text, at most max_file_bytes + 1 bytes of it; false
// with errno in err when it cannot be read.
bool read_file(const std::string& path, std::string& text, int& err) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    err = errno;
    return false;
  }
  char buf[1 << 14];
  std::size_t n;
  while (text.size() <= max_file_bytes &&
         (n = std::fread(buf, 1, std::min(sizeof buf, max_file_bytes + 1 - text.size()), f)) > 0)
    text.append(buf, n);
  err = std::ferror(f) ? errno : 0;
  std::fclose(f);
  return err == 0;
}

// The position of the first dotted key of more than max_key_parts parts, or
// line 0 when there is none. Dots are counted in runs that no '=', ',',
// bracket, brace or line end breaks, outside strings and comments: a key's
// parts and the dots of a number never reach the bound together.
toml::source_position longest_key(std::string_view text) {
  toml::source_position at{1, 1};
  toml::source_position found{0, 0};
  int dots = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++at.column) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      // A string, single or multi-line: passed over to its closing quote.
      const bool multi = text.compare(i, 3, std::string(3, c)) == 0;
      const std::string close = multi ? std::string(3, c) : std::string(1, c);
      std::size_t j = i + close.size();
      while (j < text.size() && text.compare(j, close.size(), close) != 0 &&
             (multi || text[j] != '\n')) {
        if (text[j] == '\\' && c == '"') ++j;
        if (j < text.size() && text[j] == '\n') at = {at.line + 1, 0};
        ++j;
      }
      at.column += static_cast<toml::source_index>(j - i);
      i = j + close.size() - 1;
    } else if (c == '#') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
    } else if (c == '.') {
      if (++dots >= max_key_parts && found.line == 0) found = at;
    } else if (c == '\n') {
      at = {at.line + 1, 0};
      dots = 0;
    } else if (c == '=' || c == ',' || c == '[' || c == ']' || c == '{' || c == '}') {
      dots = 0;
    }
  }
  return found;
}

std::string position(const std::string& path, const toml::source_position& at) {
  return path + ':' + std::to_string(at.line) + ':' + std::to_string(at.column) + ": ";
}

}  // namespace

bool iaga_code(std::string_view text, std::string& code) {
  if (text.size() != iaga_code_length) return false;
  for (const char c : text)
    if (!ascii::is_alpha(c)) return false;
  code.assign(text);
  for (char& c : code) c = ascii::to_upper(c);
  return true;
}

bool load(const std::string& path, settings& s, std::string& error) {
  std::string text;
  int err = 0;
  if (!read_file(path, text, err)) {
    error = path + ": cannot be read: " + std::strerror(err);
    return false;
  }
  if (text.size() > max_file_bytes) {
    error = path + ": is larger than " + std::to_string(max_file_bytes) +
            " bytes, the most a station file may be";
    return false;
  }
  const toml::source_position deep = longest_key(text);
  if (deep.line != 0) {
    error = position(path, deep) + "a dotted key has more than " + std::to_string(max_key_parts) +
            " parts";
    return false;
  }
  const toml::parse_result parsed = toml::parse(std::string_view(text), std::string_view(path));
  if (!parsed) {
    error =
        position(path, parsed.error().source().begin) + std::string(parsed.error().description());
    return false;
  }
  reader r(s);
  r.document(parsed.table());
  if (r.faults.empty()) {
    s = std::move(r.next);
    return true;
  }
  // The tables come in key order; the faults are told in the order of the file.
  std::stable_sort(r.faults.begin(), r.faults.end(), [](const fault& a, const fault& b) {
    return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
  });
  error.clear();
  for (const fault& f : r.faults) {
    if (!error.empty()) error += '\n';
    error += position(path, f.at) + f.what;
  }
  return false;
}

}  // namespace station
