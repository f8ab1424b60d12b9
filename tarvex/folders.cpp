#include "tarvex/folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tarvex {
namespace {

// The shortest names the listings take: an archive name of the instrument and
// the CSV name made from it are this long or longer, "." , ".." and the bare
// member "f.csv" are shorter.
constexpr std::size_t min_archive_name = 19;
constexpr std::size_t min_csv_name = 18;

// The rule of a listing: names at least min_length bytes long that end in
// exactly lower or upper (three letters).
struct name_rule {
  std::size_t min_length;
  const char* lower;
  const char* upper;
};

// The ending of name in any case is the rule's.
bool ends_alike(std::string_view name, const name_rule& r) {
  const std::size_t n = std::strlen(r.lower);
  if (name.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = name[name.size() - n + i];
    if (c != r.lower[i] && c != r.upper[i]) return false;
  }
  return true;
}

// Names of a folder that the rule takes, in listing order; with passed_over,
// those that look like them and are not taken: the ending in any case after
// a '.', or in mixed case in a name long enough.
std::vector<std::string> list(const std::string& folder, const name_rule& r,
                              std::vector<std::string>* passed_over) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (!ends_alike(name, r)) continue;
    const std::string_view tail = name.substr(name.size() - 3);
    const bool exact = tail == r.lower || tail == r.upper;
    if (exact && name.size() >= r.min_length) {
      names.emplace_back(name);
    } else if (passed_over != nullptr &&
               (name.size() >= r.min_length || (name.size() > 3 && name[name.size() - 4] == '.'))) {
      passed_over->emplace_back(name);
    }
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

std::vector<std::string> read_zip_dir(const std::string& folder,
                                      std::vector<std::string>* passed_over) {
  return list(folder, {min_archive_name, "zip", "ZIP"}, passed_over);
}

std::vector<std::string> read_csv_dir(const std::string& folder,
                                      std::vector<std::string>* passed_over) {
  return list(folder, {min_csv_name, "csv", "CSV"}, passed_over);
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
