// The order of a run: every archive extracted, then every CSV file converted
// and its dataset put in place, with the messages of a sequential run.
#ifndef TARVEX_TARVEX_PIPELINE_H
#define TARVEX_TARVEX_PIPELINE_H

#include <string>

#include "station/station.h"
#include "tarvex/options.h"

namespace tarvex {

// Extracts the archives of in into work and converts the CSV files of work
// into datasets in out, as opts asks. The folders are checked and locked by
// the caller and end with '/'. Returns the exit status.
int run_pipeline(const options& opts, const station::settings& station, const std::string& in,
                 const std::string& work, const std::string& out);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_PIPELINE_H
