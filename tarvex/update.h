// What an update run (-u) takes again: an archive or a CSV file whose
// dataset is missing, has no header, or is older than the file it comes from,
// and a CSV file whose dataset records other station values or factors.
#ifndef TARVEX_TARVEX_UPDATE_H
#define TARVEX_TARVEX_UPDATE_H

#include <string>

#include "station/station.h"

namespace tarvex {

// The archive needs extracting: the header of its dataset is missing, or the
// archive's modification time is later than the header's, or its CSV file's
// modification time is not the archive's (an extraction gives the CSV file
// the archive's time, so a corrected archive moved in with its older time
// differs). A missing CSV file is not reason enough: WORK may be emptied of
// the CSV files whose datasets are made; then the archive is extracted again
// only when the header does not record the texts the station settings give
// (header_outdated).
bool archive_outdated(const std::string& archive, const std::string& csv, const std::string& header,
                      const station::settings& station);
// The CSV file needs converting: the header of its dataset is missing, or the
// CSV file's modification time is later than the header's. An extracted CSV
// file has its archive's modification time; one placed by hand its own.
bool csv_outdated(const std::string& csv, const std::string& header);
// The dataset needs converting again: its header cannot be read, or the texts
// it records (site, coordinates, height, the comment with the factors applied,
// channel names and units) are not those a conversion with the station
// settings writes for its time span (header_texts).
bool header_outdated(const std::string& header, const station::settings& station);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_UPDATE_H
