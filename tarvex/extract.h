// The extraction of one archive: the external unzip into a private folder of
// the working folder, then its member "f.csv" moved into place under the
// archive's name. Extractions never share a file, so they may run at once.
// Results as everywhere in tarvex (tarvex.h): true when done; a failure is
// told in the messages of the archive.
#ifndef TARVEX_TARVEX_EXTRACT_H
#define TARVEX_TARVEX_EXTRACT_H

#include <cstdint>
#include <string>

#include "tarvex/messages.h"

namespace tarvex {

// The name of the CSV file made from an archive: the archive's name without
// its last four characters, and ".csv".
std::string csv_name(const std::string& archive_name);

// One archive on its way to the working folder.
struct extraction {
  std::string archive;  // in + name
  std::string csv;      // work + csv_name(name)
  std::string folder;   // the private folder it was extracted into; "" when none
};

// Extracts the member "f.csv" of the archive in + name, and nothing else,
// into a fresh private folder of work (both end with '/'), through the
// external unzip; the member gets the archive's modification time and the
// mode of a new file. An archive whose listed "f.csv" is larger than
// max_csv bytes is refused before anything is extracted. True when the
// archive holds no "f.csv" (place_csv tells it) or the private folder holds
// it as a regular file; false after a failure, reported in msgs, with the
// private folder removed.
bool extract_archive(const std::string& in, const std::string& work, const std::string& name,
                     std::uint64_t max_csv, extraction& x, messages& msgs);
// Moves the extracted "f.csv" to its CSV path, replacing a file of that name,
// and removes the private folder. False after a failure, reported in msgs.
bool place_csv(extraction& x, messages& msgs);
// Removes the private folder of an extraction that is not placed.
void discard(extraction& x);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_EXTRACT_H
