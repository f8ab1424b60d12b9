// The conversion of one CSV file into one ddf dataset: the one-second grid
// from its first to its last time, the calibration, the writing.
#ifndef TARVEX_TARVEX_CONVERT_H
#define TARVEX_TARVEX_CONVERT_H

#include <string>

#include "datetime/dts.h"
#include "tarvex/messages.h"

namespace tarvex {

// The dataset name of a CSV file: its name without the last four characters.
std::string dataset_name(const std::string& csv_name);

// Converts the CSV file work + name into the dataset out + dataset_name(name).
// The dataset is made in full in a private folder of out and only then put in
// place of the old one, so that a dataset with a header is always complete.
// False after a failure, reported in msgs.
bool convert(const std::string& work, const std::string& out, const std::string& name,
             const DT::time& sampling, messages& msgs);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_CONVERT_H
