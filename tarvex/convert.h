// The conversion of one CSV file into one ddf dataset: the one-second grid
// from its first to its last time, the calibration, the writing.
#ifndef TARVEX_TARVEX_CONVERT_H
#define TARVEX_TARVEX_CONVERT_H

#include <string>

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

// A dataset made in full in a private folder of its output folder, not yet
// in place.
struct made_dataset {
  std::string folder;         // the private folder; "" when there is none
  std::string out;            // the output folder
  std::string base_name;      // the dataset's name in both
  std::string flush_failure;  // what kept flush from getting it to disk; "" when nothing
};

// Converts the CSV file work + name into the dataset dataset_name(name),
// made in full in a private folder of out; put_in_place then puts it in place
// of the old one, so that a dataset with a header is always complete. The
// station settings give the header texts and the factors: each sample gets
// those holding at its own time. False after a failure, reported in msgs
// (also a sample before the first calibration period); then nothing is left.
bool convert(const std::string& work, const std::string& out, const std::string& name,
             const DT::time& sampling, const station::settings& station, messages& msgs,
             made_dataset& made);
// Flushes a made dataset to disk (flush_dataset); may run beside other work.
void flush(made_dataset& made);
// Puts a flushed dataset in place (publish) and removes its private folder;
// false after a failure (of the flush as well), reported in msgs.
bool put_in_place(made_dataset& made, messages& msgs);
// Removes a made dataset that is not to be put in place.
void drop(made_dataset& made);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_CONVERT_H
