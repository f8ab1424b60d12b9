#include "tarvex/folders.h"

#include <dirent.h>

#include <cstddef>
#include <string_view>

namespace tarvex {
namespace {

// The shortest names the listings take: an archive name of the instrument and
// the CSV name made from it are this long or longer, "." , ".." and the bare
// member "f.csv" are shorter.
constexpr std::size_t min_archive_name = 19;
constexpr std::size_t min_csv_name = 18;

// Names of a folder that are at least min_length bytes long and end in exactly
// lower or upper (three letters).
std::vector<std::string> list(const std::string& folder, std::size_t min_length, const char* lower,
                              const char* upper) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.size() < min_length) continue;
    const std::string_view tail = name.substr(name.size() - 3);
    if (tail == lower || tail == upper) names.emplace_back(name);
  }
  closedir(dir);
  return names;
}

}  // namespace

std::string slash(const std::string& text) {
  if (!text.empty() && text.back() == '/') return text;
  return text + '/';
}

std::vector<std::string> read_zip_dir(const std::string& folder) {
  return list(folder, min_archive_name, "zip", "ZIP");
}

std::vector<std::string> read_csv_dir(const std::string& folder) {
  return list(folder, min_csv_name, "csv", "CSV");
}

}  // namespace tarvex
