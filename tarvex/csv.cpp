#include "tarvex/csv.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "tarvex/line_reader.h"
#include "tarvex/stamp.h"
#include "tarvex/value.h"

namespace tarvex {
namespace {

using detail::cleaned_value;
using detail::plain_prefix;
using detail::stamp_reader;

// The largest table: the count of CSV samples is a signed 32-bit number.
constexpr std::size_t max_samples = INT_MAX;

// The first comma in [p, e), or e. memchr straight away: string_view::find
// costs as much again around it.
const char* find_comma(const char* p, const char* e) {
  if (p == e) return e;
  const void* comma = std::memchr(p, ',', static_cast<std::size_t>(e - p));
  return comma != nullptr ? static_cast<const char*>(comma) : e;
}

// Reads the value field that begins at p into value and returns its end, a
// comma or e. A plain field is read up to the comma that ends it, so that
// only the other fields are searched for their end.
const char* read_value(const char* p, const char* e, double& value) {
  const char* stop = plain_prefix(p, e, value);
  if (stop != nullptr && (stop == e || *stop == ',')) return stop;
  stop = find_comma(p, e);
  value = cleaned_value(std::string_view(p, static_cast<std::size_t>(stop - p)));
  return stop;
}

// Reads a line into s as spliter, stamp_count and field_value do; false when
// it has fewer than six fields, that is when it is no data line.
bool read_line(std::string_view line, sample& s, stamp_reader& stamps) {
  const char* const e = line.data() + line.size();
  const char* const stamp_end = find_comma(line.data(), e);
  if (stamp_end == e) return false;
  const char* p = find_comma(stamp_end + 1, e);  // field 1 is not used
  for (int k = 0; k < ls; ++k) {
    if (p == e) return false;
    p = read_value(p + 1, e, s.v[k]);
  }
  const std::string_view stamp(line.data(), static_cast<std::size_t>(stamp_end - line.data()));
  s.t = stamps.count(stamp);
  return true;
}
}  // namespace

std::size_t spliter(std::string_view line, std::string_view* fields, std::size_t max) {
  const char* p = line.data();
  const char* const e = p + line.size();
  std::size_t count = 0;
  for (;;) {
    const char* const stop = find_comma(p, e);
    if (count < max) fields[count] = std::string_view(p, static_cast<std::size_t>(stop - p));
    ++count;
    if (stop == e) return count;
    p = stop + 1;
  }
}

std::vector<std::string> spliter(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    fields.emplace_back(
        line.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

bool read_table(const std::string& path, std::vector<sample>& table, messages& msgs,
                const std::string& archive) {
  const about a{path, archive};
  line_reader reader;
  if (!reader.open(path)) {
    const int e = reader.error();
    msgs.err("\n  Error opening QX-317 csv file \n");
    if (e == line_reader::not_regular) {
      msgs.tell(a, "cannot read it as a CSV file: not a regular file");
    } else {
      msgs.tell(a, "cannot open it", reason(e));
    }
    return false;
  }
  const auto read_failed = [&] {
    msgs.tell(a, "cannot read it", reason(reader.error()));
    return false;
  };
  // First pass: count the lines, so that the table is allocated once. Lines,
  // not data lines: that takes one memchr a line instead of five, and in the
  // instrument's files every line but an empty last one is a data line. The
  // second pass stops at the largest count of samples.
  std::string_view line;
  std::size_t lines = 0;
  while (reader.next(line)) ++lines;
  if (reader.error() != 0 || !reader.rewind()) return read_failed();
  table.reserve(std::min(lines, max_samples));

  stamp_reader stamps;
  sample s{};
  while (reader.next(line)) {
    // A line too long to be held is no line of the instrument: like one whose
    // time stamp is broken, it counts as a sample and is never placed.
    if (reader.overlong()) {
      s.t = -1;
    } else if (!read_line(line, s, stamps)) {
      continue;
    }
    if (table.size() == max_samples) {
      msgs.tell(a, "too many lines for one dataset");
      return false;
    }
    table.push_back(s);
  }
  if (reader.error() != 0) return read_failed();
  return true;
}

}  // namespace tarvex
