// The header grammar: sections "[info]", "[channel]" and the end line "[]",
// entries key{value} with '}' doubled inside a value, the brace stream
// operators of the date and time types, and the key tables of the sections.
#include "dataset/header_text.h"

#include <string>

#include "dataset/ddf.h"

// ---------------------------------------------------------------- values in braces

std::ostream& operator<<(std::ostream& out, const wrstr& w) {
  const std::string& s = w.s;
  std::size_t from = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '}') continue;
    out.write(s.data() + from, static_cast<std::streamsize>(i + 1 - from));
    from = i;  // the '}' goes out once more with the next piece
  }
  out.write(s.data() + from, static_cast<std::streamsize>(s.size() - from));
  return out;
}

namespace {
// Every character up to, not including, the next '}'. Where the input ends
// first, the end marker taken joins the text, which no parser accepts.
std::string bracetext(std::istream& in) {
  std::string text;
  while (in.good() && in.peek() != '}') text += static_cast<char>(in.get());
  return text;
}
}  // namespace

std::istream& DT::operator>>(std::istream& in, date& d) {
  if (!d.set(bracetext(in))) in.clear(std::ios_base::badbit);
  return in;
}

std::istream& DT::operator>>(std::istream& in, time& t) {
  if (!t.set(bracetext(in))) in.clear(std::ios_base::badbit);
  return in;
}

std::ostream& DT::operator<<(std::ostream& out, const date& d) {
  return out << d.getstr(6);
}

std::ostream& DT::operator<<(std::ostream& out, const time& t) {
  return out << t.get();
}

// ---------------------------------------------------------------- sections and entries

char iddf::rds(std::istream& in) {
  const int eof = std::char_traits<char>::eof();
  if (ddf_text::next_nonspace(in) != '[') return 0;
  int c = ddf_text::next_nonspace(in);
  if (c == eof) return 0;
  const char kind = static_cast<char>(c);
  if (kind != ']') {
    while (c != eof && c != ']') c = in.get();
    if (c == eof) return 0;
  }
  return kind == ']' ? ' ' : ascii::to_lower(kind);
}

int iddf::rdkey(int n, basic_val** table, std::istream& in) {
  const int eof = std::char_traits<char>::eof();
  int result = ddf_entries::complete;
  std::string key;
  while (result == ddf_entries::complete) {
    while (ddf_text::is_space(in.peek())) in.get();
    if (in.peek() == '[') break;  // left for the next section opening
    key.clear();
    int c = in.get();
    while (c != eof && ascii::is_alnum(static_cast<char>(c))) {
      key += static_cast<char>(c);
      c = in.get();
    }
    if (c == '*') {
      key += '*';
      c = in.get();
    }
    c = ddf_text::skip_space(in, c);
    if (in.fail()) {
      result = ddf_entries::input_ended;
    } else if (c != '{') {
      result = ddf_entries::no_brace;
    } else {
      int i = 0;
      while (i < n && table[i]->key() != key) ++i;
      if (i == n) {
        result = ddf_entries::unknown_key;
      } else {
        in >> *table[i];
        if (in.fail()) result = ddf_entries::bad_value;
      }
    }
  }
  return result;
}

void ddf_text::entry_table::write(std::ostream& out) {
  for (basic_val* field : table) out << ' ' << field->key() << '{' << wrstr(field->get()) << "}\n";
}

// ---------------------------------------------------------------- the key tables

ddf_text::entry_table ddf_text::info_entries(iddf& d, int& channels, std::string& file) {
  entry_table t;
  t.add(d.version, "version").add(d.date, "date").add(d.sampling, "sampling");
  t.add(d.length, "length").add(channels, "channels");
  t.add(d.site, "site").add(d.latitude, "latitude").add(d.longitude, "longitude");
  t.add(d.height, "height").add(d.comment, "comment*").add(file, "file");
  return t;
}

ddf_text::entry_table ddf_text::chan_entries(chan& c, std::string& code, std::string& file) {
  entry_table t;
  t.add(c.offset, "offset").add(c.length, "length").add(c.channel, "channel");
  t.add(c.name, "name").add(c.unit, "unit");
  t.add(c.sensitivity, "sensitivity").add(c.scale, "scale").add(c.base, "base");
  t.add(c.rotation, "rotation").add(c.delay, "delay");
  t.add(code, "code").add(c.comment, "comment*").add(file, "file");
  return t;
}
