// The file-name and directory parts of a path (common_errors).
#include <string>

#include "dataset/ddf.h"

namespace {

// Position just past the last separator at or after the drive prefix "C:".
std::size_t namestart(const std::string& path) {
  const std::size_t start = (path.size() >= 2 && path[1] == ':') ? 2 : 0;
  std::size_t k = start;
  for (std::size_t i = start; i < path.size(); ++i)
    if (path[i] == '/' || path[i] == '\\') k = i + 1;
  return k;
}

}  // namespace

std::string common_errors::strfile(const std::string& path) {
  const std::size_t k = namestart(path);
  return k < path.size() ? path.substr(k) : std::string();
}

std::string common_errors::strpath(const std::string& path) {
  const std::size_t k = namestart(path);
  return k > 0 ? path.substr(0, k) : std::string();
}
