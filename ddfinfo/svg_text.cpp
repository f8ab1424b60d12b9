#include "ddfinfo/svg_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "text/number.h"
#include "text/time.h"

namespace ddfinfo::detail {

void put(std::string& out, const char* text) {
  out += text;
}

// Appends printf output; every text written here is short.
__attribute__((format(printf, 2, 3))) void putf(std::string& out, const char* format, ...) {
  char buf[200];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n > 0) out.append(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
}

// Appends a text from the dataset: bytes outside printable ASCII become '?'
// (names need not be UTF-8), and the XML specials are escaped.
void put_escaped(std::string& out, const std::string& text) {
  for (const char ch : text) {
    const unsigned char b = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += (b < 0x20 || b > 0x7e) ? '?' : ch;
    }
  }
}

// Appends a coordinate given in tenths of a pixel: "12", "12.5", "-0.5".
void put_tenths(std::string& out, long long tenths) {
  char buf[text::number_size];
  out.append(buf, text::scaled_trimmed(buf, tenths, 1));
}

// Pixels to tenths, held within a million pixels (absurd values still give
// a well-formed file).
long long tenths(double pixels) {
  if (!(pixels > -1e6)) return -10000000;
  if (!(pixels < 1e6)) return 10000000;
  return std::llround(pixels * 10);
}

// Appends a span in seconds: "1 s", "60 s", "0.25 s", "-1 s".
void put_span(std::string& out, long long us) {
  // The lowest count is written as -LLONG_MAX, as it always was.
  out += text::seconds_text(us == LLONG_MIN ? -LLONG_MAX : us);
  out += " s";
}

// A path element of a class, unless its data is empty.
void put_path(std::string& out, const char* cls, const std::string& data) {
  if (data.empty()) return;
  put(out, "<path class=\"");
  put(out, cls);
  put(out, "\" d=\"");
  out += data;
  put(out, "\"/>\n");
}

// A crisp one-pixel line at a coordinate: the middle of its pixel.
long long crisp(double pixels) {
  return static_cast<long long>(std::floor(pixels)) * 10 + 5;
}

void path_pen::move(long long x, long long y) {
  put(out, "M");
  put_tenths(out, x);
  put(out, " ");
  put_tenths(out, y);
  px = x;
  py = y;
}

void path_pen::line(long long x, long long y) {
  if (y == py) {
    put(out, "h");
    put_tenths(out, x - px);
  } else {
    put(out, "l");
    put_tenths(out, x - px);
    put(out, " ");
    put_tenths(out, y - py);
  }
  px = x;
  py = y;
}

void path_pen::vertical(long long y) {
  if (y == py) return;
  put(out, "v");
  put_tenths(out, y - py);
  py = y;
}

void path_pen::dash(long long width) {
  put(out, "m-");
  put_tenths(out, width / 2);
  put(out, " 0h");
  put_tenths(out, width);
  px += width - width / 2;
}

}  // namespace ddfinfo::detail
