// Helpers that write the SVG text of the magnetogram: numbers in tenths of
// a pixel, escaped texts, path elements and their data.
#ifndef TARVEX_DDFINFO_SVG_TEXT_H
#define TARVEX_DDFINFO_SVG_TEXT_H

#include <string>

namespace ddfinfo::detail {

void put(std::string& out, const char* text);
// Appends printf output; every text written with it is short (under 200 bytes).
__attribute__((format(printf, 2, 3))) void putf(std::string& out, const char* format, ...);
// Appends a text from the dataset: bytes outside printable ASCII become '?'
// (names need not be UTF-8), and the XML specials are escaped.
void put_escaped(std::string& out, const std::string& text);
// Appends a coordinate given in tenths of a pixel: "12", "12.5", "-0.5".
void put_tenths(std::string& out, long long tenths);
// Pixels to tenths, held within a million pixels (absurd values still give
// a well-formed file).
long long tenths(double pixels);
// Appends a span in seconds: "1 s", "60 s", "0.25 s", "-1 s".
void put_span(std::string& out, long long us);
// A path element of a class, unless its data is empty.
void put_path(std::string& out, const char* cls, const std::string& data);
// A crisp one-pixel line at a coordinate: the middle of its pixel, in tenths.
long long crisp(double pixels);

// Writes the data of an SVG path, coordinates in tenths of a pixel, with the
// shortest commands: a subpath starts with an absolute move, and goes on by
// relative lines, horizontal or vertical where they are.
class path_pen {
 public:
  explicit path_pen(std::string& data) : out(data) {}
  // "M x y": starts a subpath.
  void move(long long x, long long y);
  // "h dx" when y is the pen's, else "l dx dy".
  void line(long long x, long long y);
  // "v dy"; nothing when y is the pen's.
  void vertical(long long y);
  // "m-w/2 0h w": a stroke `width` long, centred on the pen, across.
  void dash(long long width);

 private:
  std::string& out;
  long long px = 0, py = 0;  // the pen
};

}  // namespace ddfinfo::detail

#endif  // TARVEX_DDFINFO_SVG_TEXT_H
