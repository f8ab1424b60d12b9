// The typed header fields val<T>: reading one value up to its terminator and
// the value's text.
#include <string>

#include "dataset/ddf.h"
#include "dataset/header_text.h"
#include "text/number.h"

namespace {

// After a number, date or span: skips white space; the first other character
// is consumed and must be the terminator.
bool closes(std::istream& in, char terminator) {
  return ddf_text::next_nonspace(in) == terminator;
}

bool readvalue(std::istream& in, int& v, char terminator, bool) {
  in >> v;
  return closes(in, terminator);
}

bool readvalue(std::istream& in, double& v, char terminator, bool) {
  in >> v;
  return closes(in, terminator);
}

bool readvalue(std::istream& in, DT::date& v, char terminator, bool) {
  DT::operator>>(in, v);
  return closes(in, terminator);
}

bool readvalue(std::istream& in, DT::time& v, char terminator, bool) {
  DT::operator>>(in, v);
  return closes(in, terminator);
}

// A text up to the terminator; a doubled terminator stands for one. Verbatim
// texts keep every character; others drop leading and trailing white space
// and turn every inner run of it into one blank.
bool readvalue(std::istream& in, std::string& v, char terminator, bool verbatim) {
  v.clear();
  bool lastws = true;  // the last kept character was white space (or none was kept)
  for (;;) {
    const int c = in.get();
    if (!in.good()) break;
    if (c == terminator) {
      if (in.peek() != terminator) break;
      in.get();
    }
    if (verbatim) {
      v += static_cast<char>(c);
    } else if (!ddf_text::is_space(c)) {
      v += static_cast<char>(c);
      lastws = false;
    } else if (!lastws) {
      v += ' ';
      lastws = true;
    }
  }
  if (!verbatim && !v.empty() && lastws) v.pop_back();
  return !in.fail();  // eof alone comes from the look-ahead after the last terminator
}

// The text of a value, as the stream's default formatting gives it.
std::string totext(int v) {
  return std::to_string(v);
}
std::string totext(double v) {
  // Six significant digits, general notation: the stream default ("%g").
  char buf[text::number_size];
  return std::string(buf, text::significant(buf, v, 6));
}
std::string totext(const std::string& v) {
  return v;
}
std::string totext(const DT::date& v) {
  return v.getstr(6);
}
std::string totext(const DT::time& v) {
  return v.get();
}

}  // namespace

template <class T>
bool val<T>::set(std::istream& in, char terminator) {
  const bool ok = readvalue(in, variable, terminator, isast());
  state = ok ? val_state::read : val_state::failed;
  return ok;
}

template <class T>
const std::string& val<T>::get() {
  if (state < 0)
    text.clear();
  else
    text = totext(variable);
  return text;
}

template class val<int>;
template class val<double>;
template class val<std::string>;
template class val<DT::date>;
template class val<DT::time>;

std::istream& operator>>(std::istream& in, basic_val& field) {
  field.set(in, '}');
  return in;
}
