#include "tarvex/update.h"

#include <sys/stat.h>

namespace tarvex {
namespace {

// The modification time of path (links followed); false when it has none.
bool mtime(const std::string& path, timespec& t) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  t = st.st_mtim;
  return true;
}

bool later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The header is missing, or source is later than it (a missing source counts as later).
bool older_than(const std::string& header, const std::string& source) {
  timespec h{}, s{};
  if (!mtime(header, h)) return true;
  if (!mtime(source, s)) return true;
  return later(s, h);
}

}  // namespace

bool archive_outdated(const std::string& archive, const std::string& csv,
                      const std::string& header) {
  struct stat st;
  if (stat(csv.c_str(), &st) != 0) return true;
  return older_than(header, archive);
}

bool csv_outdated(const std::string& csv, const std::string& header) {
  return older_than(header, csv);
}

}  // namespace tarvex
