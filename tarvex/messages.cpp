#include "tarvex/messages.h"

#include <cstdio>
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
    std::FILE* const f = c.s == to_out ? stdout : stderr;
    // Flushed chunk by chunk, so that each reaches its descriptor in the order
    // of the chunks, and nothing waits in a buffer while a child runs.
    std::fwrite(c.text.data(), 1, c.text.size(), f);
    std::fflush(f);  // a failure has nowhere to be reported
  }
  chunks.clear();
}

std::string reason(int error_number) {
  char text[256];
  // The GNU strerror_r returns its text, which may or may not be in text.
  return strerror_r(error_number, text, sizeof text);
}

std::string said(const about& a, std::string_view what, std::string_view why) {
  std::string line = "tarvex";
  if (!a.file.empty()) {
    line += ": ";
    line += a.file;
  }
  if (!a.archive.empty()) {
    line += " (from ";
    line += a.archive;
    line += ')';
  }
  for (const std::string_view part : {what, why}) {
    if (part.empty()) continue;
    line += ": ";
    line += part;
  }
  line += '\n';
  return line;
}

}  // namespace tarvex
