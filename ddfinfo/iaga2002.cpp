// The IAGA-2002 exchange format: fixed 70-character records. Twelve header
// records, optional comment records, one column header, then one data record
// per grid index with exactly four elements.
#include "ddfinfo/iaga2002.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "datetime/ascii.h"
#include "ddfinfo/means.h"
#include "ddfinfo/texts.h"
#include "text/iaga2002.h"
#include "text/time.h"

namespace ddfinfo {

// Three letters no observatory holds: the file says that no code was given.
const char* const default_iaga_code = "XXX";

namespace {

const int record = 70;                    // characters of every record, line end not counted
const int value_width = 44;               // header value column
const int comment_width = 65;             // comment text column
const int values_at = 30;                 // a data record's values: after the time and 3 blanks
const char* const elements = "XYZHDEFG";  // channel names that stand for an element

// The interval type of one-minute values made by the standard filter.
const char* const filtered_minute_type = "Filtered 1-minute (00:15-01:45)";

bool blank(char c) {
  return c == ' ' || c == '\t';
}

std::string trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Control characters and every byte from 0x7F on (so each byte of a UTF-8
// sequence) become '?': a record keeps its 70 characters whatever the text.
std::string printable(std::string s) {
  for (char& c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) c = '?';
  }
  return s;
}

// Appends text left-justified in a column of width characters, cut when longer.
void column(std::string& out, const std::string& text, std::size_t width) {
  const std::string t = printable(text.substr(0, width));
  out += t;
  out.append(width - t.size(), ' ');
}

void header_record(std::string& out, const char* label, const std::string& value) {
  out += ' ';
  column(out, label, 23);
  column(out, value, value_width);
  out += " |\n";
}

void comment_record(std::string& out, const std::string& text) {
  out += " # ";
  column(out, text, comment_width);
  out += " |\n";
}

// Comment records of a text: every line of it is one comment, and ends with a
// full stop (added when missing), since readers join comment records until
// one ends with "."; a line longer than the column wraps at its last blank
// that fits, and a word longer than the column is cut hard. Lines are made
// printable first, so a tab is a '?', not a blank. Empty lines give no
// record, nor, in a dataset's comment (dataset true), the lines that mark
// filtered one-minute values, means or adjusted values: the header says those
// in records of its own.
void comment_records(std::string& out, const std::string& text, bool dataset) {
  const std::size_t width = comment_width;
  std::size_t at = 0;
  for (;;) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (dataset && is_mark(line)) line.clear();
    line = printable(line);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty() && line.back() != '.') line += '.';
    while (!line.empty()) {
      std::size_t cut = line.size();  // characters of this record
      std::size_t next = cut;         // where the rest starts
      if (line.size() > width) {
        cut = next = width;
        const std::size_t space = line.find_last_of(' ', width);
        std::size_t kept = space == std::string::npos ? 0 : space;
        while (kept > 0 && line[kept - 1] == ' ') --kept;
        if (kept > 0) {
          cut = kept;
          next = line.find_first_not_of(' ', space);
        }
      }
      comment_record(out, line.substr(0, cut));
      line.erase(0, next);
    }
    if (end == text.size()) break;
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);  // "\r\n" is one line end
  }
}

// A header text as a coordinate field (text::iaga_latitude or
// text::iaga_longitude): the whole trimmed text must read as a finite
// number, else the value is written empty.
std::string coordinate(const std::string& text, std::string (*field)(double)) {
  const std::string t = trim(text);
  if (t.empty()) return "";
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return "";
  return field(v);
}

// The Data Interval Type of means.
const char* const hourly_type = "1-hour (00-59)";
const char* const daily_type = "1-day (00:00-23:59)";

std::string interval_type(long long ms) {
  if (ms % 60000 == 0) return std::to_string(ms / 60000) + "-minute (instantaneous)";
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + "-second (instantaneous)";
  return std::to_string(ms) + "-millisecond (instantaneous)";
}

}  // namespace

std::string write_iaga2002(std::FILE* out, const series& s, const std::string& code,
                           std::vector<read_fault>& faults) {
  std::string iaga;
  if (!station::iaga_code(code, iaga)) return "the IAGA code must be three letters";
  if (!s.start.good()) return "the dataset start is undefined";
  // Data records carry the time to the millisecond. A start with a finer
  // fraction is written cut to the millisecond, as every time text is.
  const long long step = s.sampling;  // microseconds
  if (step <= 0 || step % 1000 != 0)
    return "the sampling interval is not a positive whole number of milliseconds";
  const long long ms = step / 1000;
  const long long digital = s.digital_sampling;  // microseconds
  if (digital <= 0 || digital % 1000 != 0)
    return "the digital sampling is not a positive whole number of milliseconds";
  // The date column has four digits of year: the last time field must be one.
  char last_time[text::iaga_time_width];
  if (s.length > 0 && !text::iaga_time(last_time, point(s, s.length - 1)))
    return "the dataset reaches past the year 9999";
  // One-minute data is stamped hh:mm:00.000.
  if (step % minute == 0 && s.start.count() % minute != 0)
    return "the grid is not on whole minutes, as minute data needs";

  // The first channel named after each element letter.
  int holder[8];
  std::fill(holder, holder + 8, -1);
  bool any = false;
  const int channels = static_cast<int>(s.channels.size());
  std::vector<std::string> names;  // the channel names, trimmed
  names.reserve(s.channels.size());
  for (int k = 0; k < channels; ++k) {
    names.push_back(trim(s.channels[static_cast<std::size_t>(k)].name));
    const std::string& name = names.back();
    if (name.size() != 1) continue;
    const char* p = std::strchr(elements, ascii::to_upper(name[0]));
    if (p == nullptr || *p == '\0') continue;
    any = true;
    const auto e = static_cast<std::size_t>(p - elements);
    if (holder[e] < 0) holder[e] = k;
  }
  if (!any) return "no channel is named after an IAGA element (X, Y, Z, H, D, E, F, G)";
  const auto has = [&](char e) { return holder[std::strchr(elements, e) - elements] >= 0; };
  // The vector orientation follows the channels; only Z, F or G gives XYZ.
  std::string reported = "XYZ";
  if (!has('X') && !has('Y')) {
    if (has('E'))
      reported = "HEZ";
    else if (has('H') || has('D'))
      reported = "HDZ";
  }
  const std::string orientation = reported;
  reported += has('G') && !has('F') ? 'G' : 'F';
  int column_of[4];  // channel index per data column, -1 when none holds it
  for (int j = 0; j < 4; ++j) column_of[j] = holder[std::strchr(elements, reported[j]) - elements];

  // Channels left out: not an element, a later channel of the same letter, or
  // an element outside the orientation (D beside E, H beside X, ...).
  std::string left_out;
  for (int k = 0; k < channels; ++k) {
    if (std::find(column_of, column_of + 4, k) != column_of + 4) continue;
    const std::string& name = names[static_cast<std::size_t>(k)];
    left_out += left_out.empty() ? "Channels not exported: " : ", ";
    left_out += name.empty() ? "(no name)" : name;
  }
  if (!left_out.empty()) left_out += '.';

  std::string head;
  header_record(head, "Format", "IAGA-2002");
  header_record(head, "Source of Data", s.site);
  header_record(head, "Station Name", s.site);
  header_record(head, "IAGA Code", iaga);
  header_record(head, "Geodetic Latitude", coordinate(s.latitude, text::iaga_latitude));
  header_record(head, "Geodetic Longitude", coordinate(s.longitude, text::iaga_longitude));
  header_record(head, "Elevation", trim(s.height));
  header_record(head, "Reported", reported);
  header_record(head, "Sensor Orientation", orientation);
  header_record(head, "Digital Sampling", text::seconds_text(digital) + " second");
  std::string interval = interval_type(ms);
  if (s.filtered && ms == 60000) interval = filtered_minute_type;
  if (s.mean_length == hourly.length) interval = hourly_type;
  if (s.mean_length == daily.length) interval = daily_type;
  header_record(head, "Data Interval Type", interval);
  header_record(head, "Data Type", s.data_type);
  comment_records(head, s.comment, true);
  comment_records(head, s.adjusted_note, false);
  if (s.mean_length == hourly.length) comment_records(head, hourly_mean_mark, false);
  if (s.mean_length == daily.length) comment_records(head, daily_mean_mark, false);
  comment_records(head, left_out, false);
  head += "DATE       TIME         DOY  ";
  for (int j = 0; j < 4; ++j) {
    head += "   ";
    column(head, iaga + reported[static_cast<std::size_t>(j)], 7);
  }
  head += "|\n";
  std::fwrite(head.data(), 1, head.size(), out);

  // Data records, formatted a block at a time into one buffer.
  const int per_block = 1024;
  std::vector<char> block(static_cast<std::size_t>(per_block) * (record + 1));
  series_reader grid(s);
  while (grid.next()) {
    int filled = 0;
    for (int i = 0; i < grid.count(); ++i) {
      char* r = block.data() + static_cast<std::size_t>(filled) * (record + 1);
      text::iaga_time(r, point(s, grid.first() + i));  // a time field: the last one was
      std::memset(r + text::iaga_time_width, ' ', values_at - text::iaga_time_width);
      for (int j = 0; j < 4; ++j) {
        char* field = r + values_at + text::iaga_value_width * j;
        if (column_of[j] < 0) {
          std::memcpy(field, text::iaga_unrecorded, text::iaga_value_width);
          continue;
        }
        const double v = grid.values(column_of[j])[i];
        if (defined(v))
          text::iaga_value(field, v);
        else
          std::memcpy(field, text::iaga_missing, text::iaga_value_width);
      }
      r[record] = '\n';
      if (++filled == per_block) {
        std::fwrite(block.data(), 1, block.size(), out);
        filled = 0;
      }
    }
    if (filled > 0)
      std::fwrite(block.data(), 1, static_cast<std::size_t>(filled) * (record + 1), out);
  }
  faults = grid.faults();
  return "";
}

}  // namespace ddfinfo
