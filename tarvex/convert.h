// The conversion of one CSV file into one ddf dataset: the one-second grid
// from its first to its last time, the calibration, the writing. Results as
// everywhere in tarvex (tarvex.h): true when done; a failure is told in the
// messages of the file.
#ifndef TARVEX_TARVEX_CONVERT_H
#define TARVEX_TARVEX_CONVERT_H

#include <string>

#include "dataset/place.h"
#include "datetime/dts.h"
#include "station/station.h"
#include "tarvex/messages.h"

namespace tarvex {

// The dataset name of a CSV file: its name without the last four characters.
std::string dataset_name(const std::string& csv_name);

// The header texts of a dataset of n grid samples from start at the sampling
// interval: those the station settings give for the time from its first to
// its last grid position. A dataset that records others was made with other
// settings.
station::dataset_texts header_texts(const station::settings& station, const DT::date& start, int n,
                                    const DT::time& sampling);

// What a conversion tells its caller besides done or not.
struct conversion {
  about source;             // the CSV file and the archive of in it came from
  std::size_t dropped = 0;  // samples with a readable time outside the dataset's span
};

// Converts the CSV file work + name into the dataset dataset_name(name) of
// out, written whole into a private folder of out (made); the dataset
// library's put-in-place steps then take it to disk and into place. The
// station settings give the header texts and the factors: each sample gets
// those holding at its own time. False after a failure, reported in msgs
// (also a sample before the first calibration period, or times that span
// more than max_days days: one stray time stamp would make a huge dataset
// of undefined samples); then nothing is left. Samples with a readable time
// outside the span from the first to the last time are dropped, as the grid
// has it, and reported; their count is in result, with the CSV file and its
// archive (in + base + ".zip" or ".ZIP", for messages).
bool convert(const std::string& in, const std::string& work, const std::string& out,
             const std::string& name, const DT::time& sampling, unsigned max_days,
             const station::settings& station, messages& msgs, ddf_place::staged& made,
             conversion& result);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_CONVERT_H
