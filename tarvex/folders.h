// Folder strings and the listings of the input and the working folder.
#ifndef TARVEX_TARVEX_FOLDERS_H
#define TARVEX_TARVEX_FOLDERS_H

#include <string>
#include <vector>

namespace tarvex {

// The folder string of a path: the text itself when it ends with '/',
// otherwise the text with one '/' appended ("" gives "/").
std::string slash(const std::string& text);

// Names in a folder's listing order (not sorted) that are 19 or more bytes
// long and end in exactly "zip" or "ZIP"; empty when the folder cannot be
// listed. With passed_over, the names that look like archives but break the
// rule go there: those ending in ".zip" in any case, and those of 19 or more
// bytes ending in "zip" in mixed case.
std::vector<std::string> read_zip_dir(const std::string& folder,
                                      std::vector<std::string>* passed_over = nullptr);
// The same for names of 18 or more bytes ending in exactly "csv" or "CSV".
std::vector<std::string> read_csv_dir(const std::string& folder,
                                      std::vector<std::string>* passed_over = nullptr);

// The archive of the input folder in that the CSV file work + csv was
// extracted from, for messages: in + base + ".zip" or ".ZIP" (base: csv
// without its last four characters), the one with the CSV file's
// modification time first (an extraction gives it the archive's); "" when
// neither exists.
std::string archive_of(const std::string& in, const std::string& work, const std::string& csv);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_FOLDERS_H
