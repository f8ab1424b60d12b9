// Inside the dataset library only: the pieces of the header grammar that the
// header object, the channels and the writer share, and the one key table of
// each header section, which drives both the reading and the writing of its
// entries.
#ifndef TARVEX_DATASET_HEADER_TEXT_H
#define TARVEX_DATASET_HEADER_TEXT_H

#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dataset/ddf.h"
#include "datetime/ascii.h"

namespace ddf_text {

// The byte c (as a stream's get() or peek() gives it, or the end marker eof)
// is white space of the header grammar. The end marker is not.
inline bool is_space(int c) {
  return c != std::char_traits<char>::eof() && ascii::is_space(static_cast<char>(c));
}

// From the byte c on, skips white space; returns the first other byte taken
// from the stream, or eof.
inline int skip_space(std::istream& in, int c) {
  while (is_space(c)) c = in.get();
  return c;
}

// The first byte that is not white space, taken from the stream, or eof.
inline int next_nonspace(std::istream& in) {
  return skip_space(in, in.get());
}

// A key table: the entries of one header section in the order the writer
// puts them, each a typed field bound to a variable. The same table reads the
// section (rdkey finds an entry by its key) and writes it.
class entry_table {
 public:
  template <class T>
  entry_table& add(T& variable, const char* key) {
    fields.push_back(std::make_unique<val<T>>(variable, key, val_state::bound));
    table.push_back(fields.back().get());
    return *this;
  }
  // Reads the entries of the section into their variables (iddf::rdkey).
  int read(std::istream& in) {
    return iddf::rdkey(static_cast<int>(table.size()), table.data(), in);
  }
  // Writes every entry as " key{text}\n": the variable's text with each '}'
  // doubled.
  void write(std::ostream& out);

 private:
  std::vector<std::unique_ptr<basic_val>> fields;
  std::vector<basic_val*> table;
};

// The "[info]" entries of a header object, with the two entries that are not
// its members: the channel count (written; read and passed over) and the
// header's file name (written; read for a check).
entry_table info_entries(iddf& d, int& channels, std::string& file);

// The entries of a "[channel]" section of a channel, with the two entries
// that are not its members: the name of its sample code and the file-name
// part of its data file.
entry_table chan_entries(chan& c, std::string& code, std::string& file);

}  // namespace ddf_text

#endif  // TARVEX_DATASET_HEADER_TEXT_H
