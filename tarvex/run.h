// The program: its command line, its checks of the station file and the
// folders, and its exit statuses.
#ifndef TARVEX_TARVEX_RUN_H
#define TARVEX_TARVEX_RUN_H

#include "station/station.h"
#include "tarvex/options.h"

namespace tarvex {

// A run over three checked folders: locks WORK and OUTPUT, extracts the
// archives, converts the CSV files with the station settings. Returns the
// exit status (cmdline/status.h).
int run(const options& opts, const station::settings& station);

// The whole program: arguments as main gets them; returns the exit status.
int run(int argc, char** argv);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_RUN_H
