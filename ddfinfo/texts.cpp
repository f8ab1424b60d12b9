#include "ddfinfo/texts.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace ddfinfo {

int iso_text(char* out, const DT::date& t, int decimals) {
  int f[7];
  if (!t.get(f)) {
    out[0] = '\0';
    return 0;
  }
  int len =
      std::snprintf(out, 40, "%04d-%02d-%02d %02d:%02d:%02d", f[2], f[1], f[0], f[3], f[4], f[5]);
  if (decimals > 0) {
    const int w = std::min(decimals, 6);
    len += std::snprintf(out + len, static_cast<std::size_t>(40 - len), ".%0*d", w,
                         f[6] / DT::pwd[w - 1]);
  }
  return len;
}

int value_text(char* out, double v, int code) {
  std::to_chars_result r;
  if (code == 3)
    r = std::to_chars(out, out + 31, static_cast<float>(v));
  else
    r = std::to_chars(out, out + 31, v, std::chars_format::general, 10);
  *r.ptr = '\0';
  return static_cast<int>(r.ptr - out);
}

// ---------------------------------------------------------------- statuses in words

const char* dataset_status_text(int status) {
  switch (status) {
    case 0:
      return "ready";
    case 1:
      return "no dataset open";
    case 3:
      return "the header file cannot be opened for reading";
    case 4:
      return "the header file is too short to be a ddf header";
    case 5:
      return "the header is of the compressed kind, which cannot be read";
    case 6:
      return "the header file is not a ddf header (unknown type identification)";
    case 18:
      return "the header is damaged: it does not end at its closing line \"[]\"";
    case 19:
      return "the header's \"file\" entry does not match the header file's name";
    case 20:
      return "the header's sampling interval is zero";
    default:
      return "unknown dataset status";
  }
}

const char* channel_status_text(int status) {
  switch (status) {
    case -8:
      return "data file not opened";
    case 0:
      return "ready";
    case 9:
      return "the data file cannot be opened";
    case 11:
      return "the sample code cannot be read";
    case 26:
      return "the data file is shorter than the header says";
    case 27:
      return "the data file cannot be read";
    default:
      return "unknown channel status";
  }
}

}  // namespace ddfinfo
