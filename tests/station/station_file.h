// Station files for the tests: a TOML text written into a temporary folder and
// loaded, with the folder's path taken out of the messages.
#ifndef TARVEX_TESTS_STATION_STATION_FILE_H
#define TARVEX_TESTS_STATION_STATION_FILE_H

#include <string>

#include "station/station.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace station_test {

// The name the messages show for the file.
const std::string file_name = "station.toml";

// Loads `text` as a station file over `s`; `error` names the file as file_name.
inline bool load_text(const std::string& text, station::settings& s, std::string& error) {
  const support::temp_dir dir("station-test");
  const std::string path = dir / file_name;
  support::write_file(path, text);
  const bool ok = station::load(path, s, error);
  for (std::size_t at; (at = error.find(path)) != std::string::npos;)
    error.replace(at, path.size(), file_name);
  return ok;
}

}  // namespace station_test

#endif  // TARVEX_TESTS_STATION_STATION_FILE_H
