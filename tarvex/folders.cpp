#include "tarvex/folders.h"

#include <dirent.h>
#include <sys/stat.h>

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

constexpr std::size_t csv_ending = 4;  // ".csv"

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

std::string archive_of(const std::string& in, const std::string& work, const std::string& csv) {
  if (csv.size() < csv_ending) return std::string();
  struct stat csv_stat;
  const bool dated = stat((work + csv).c_str(), &csv_stat) == 0;
  std::string found;
  for (const char* ending : {".zip", ".ZIP"}) {
    const std::string archive = in + csv.substr(0, csv.size() - csv_ending) + ending;
    struct stat st;
    if (stat(archive.c_str(), &st) != 0) continue;
    if (dated && st.st_mtim.tv_sec == csv_stat.st_mtim.tv_sec &&
        st.st_mtim.tv_nsec == csv_stat.st_mtim.tv_nsec)
      return archive;
    if (found.empty()) found = archive;
  }
  return found;
}

}  // namespace tarvex
