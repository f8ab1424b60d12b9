#include "tarvex/messages.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvex {

void messages::raw(stream s, std::string_view text) {
  if (text.empty() || (quiet_ && s == to_out)) return;
  if (!chunks.empty() && chunks.back().s == s) {
    chunks.back().text += text;
  } else {
    chunks.push_back({s, std::string(text)});
  }
}

void messages::emit() {
  for (const chunk& c : chunks) {
    const char* p = c.text.data();
    std::size_t left = c.text.size();
    while (left > 0) {
      const ssize_t put = ::write(c.s, p, left);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;  // nowhere to report it
      p += put;
      left -= static_cast<std::size_t>(put);
    }
  }
  chunks.clear();
}

std::string reason(int error_number) {
  char text[256];
  // The GNU strerror_r returns its text, which may or may not be in text.
  return strerror_r(error_number, text, sizeof text);
}

}  // namespace tarvex
