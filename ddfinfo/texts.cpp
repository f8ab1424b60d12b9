#include "ddfinfo/texts.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace ddfinfo {

int value_text(char* out, double v, int code) {
  std::to_chars_result r;
  if (code == 3)
    r = std::to_chars(out, out + 31, static_cast<float>(v));
  else
    r = std::to_chars(out, out + 31, v, std::chars_format::general, 10);
  *r.ptr = '\0';
  return static_cast<int>(r.ptr - out);
}

}  // namespace ddfinfo
