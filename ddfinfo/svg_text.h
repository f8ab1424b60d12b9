// Helpers that write the SVG text of the magnetogram: numbers in tenths of
// a pixel, escaped texts, path elements.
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

}  // namespace ddfinfo::detail

#endif  // TARVEX_DDFINFO_SVG_TEXT_H
