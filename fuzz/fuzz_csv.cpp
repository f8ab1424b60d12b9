// Fuzzes the instrument CSV intake: the input becomes the file "fz.csv" in a
// folder made once per process and goes through the converter's line reading
// (read and line_reader at several block sizes), spliter, to_dt_ddf,
// stamp_count against DT::date of the date text and against DT::read_iso, the
// value cleaning with str2double, and read_table, which reads the whole file
// into its sample table with its fast paths. The cheap and the allocating
// forms of every step must agree; a broken promise traps.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "datetime/dts.h"
#include "datetime/iso.h"
#include "fuzz/scratch.h"
#include "tarvex/tarvex.h"

namespace {

using namespace tarvex;
using namespace tarvex::detail;

using fuzz::check;
using fuzz::folder;

// Equal values, NaN equal to NaN.
bool same(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// Every line of the file through line_reader with the given block size, twice
// (the second time after rewind).
std::vector<std::string> read_lines(const std::string& path, std::size_t block) {
  line_reader reader(block);
  check(reader.open(path));
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  check(reader.error() == 0);
  check(reader.rewind());
  std::size_t i = 0;
  while (reader.next(line)) check(i < lines.size() && line == lines[i++]);
  check(i == lines.size() && reader.error() == 0);
  return lines;
}

// A value field: the cleaned text keeps no white space and, apart from an
// exponent's 'e' or 'E', no letter; a short buffer gets the start of it.
double value(std::string_view field) {
  std::string cleaned = clean(field);
  for (char c : cleaned) {
    unsigned char u = static_cast<unsigned char>(c);
    check(std::strchr(" \t\n\v\f\r", c) == nullptr || c == '\0');
    check(!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) || c == 'e' || c == 'E');
  }
  char small[5];
  std::size_t n = clean(field, small, sizeof small);
  check(n == cleaned.size());
  check(std::string_view(small, std::min(n, sizeof small)) ==
        std::string_view(cleaned).substr(0, sizeof small));
  double v = str2double(cleaned);
  check(same(v, field_value(field)));
  return v;
}

// One line: the field list, and for a data line its time and values.
void line(std::string_view text, std::vector<sample>& expected) {
  std::string_view fields[6];
  std::size_t count = spliter(text, fields, 6);
  check(count == static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1);
  std::vector<std::string> all = spliter(text);
  check(all.size() == count);
  std::string joined;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i > 0) joined += ',';
    joined += all[i];
    if (i < 6) check(fields[i] == all[i]);
  }
  check(joined == text);
  if (count < 6) return;

  char out[time_text_max + 1];
  std::size_t n = to_dt_ddf(fields[0], out);
  check(n <= time_text_max && out[n] == '\0');
  std::string time = to_dt_ddf(fields[0]);
  check(time == std::string_view(out, n));
  // The stamp read at its positions is DT::date of its date text, with or
  // without a kept date; the ISO reader agrees on whole seconds in UTC.
  long long t = stamp_count(fields[0]);
  DT::date d;
  d.set(time);
  check(t == d.count());
  stamp_reader fresh;
  check(fresh.count(fields[0]) == t);
  const DT::iso_reading iso = DT::read_iso(fields[0]);
  if (iso.status == DT::iso_status::ok && iso.unit == DT::second && iso.offset == 0)
    check(t == iso.at.count());

  sample s;
  s.t = t;
  for (int k = 0; k < ls; ++k) s.v[k] = value(fields[2 + k]);
  expected.push_back(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = folder() + "fz.csv";
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }

  // k line ends give k + 1 lines, together the whole file.
  std::vector<std::string> lines;
  int error = -1;
  check(read(path, lines, error) && error == 0);
  check(lines.size() == static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) + 1);
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += lines[i];
  }
  check(joined == input);
  // The default block is used by read_table below.
  for (std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{64}})
    check(read_lines(path, block) == lines);

  std::vector<sample> expected;
  for (const std::string& l : lines) line(l, expected);

  std::vector<sample> table;
  messages msgs;
  check(read_table(path, table, msgs) && msgs.empty());
  check(table.size() == expected.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    check(table[i].t == expected[i].t);
    for (int k = 0; k < ls; ++k) check(same(table[i].v[k], expected[i].v[k]));
  }
  return 0;
}
