// The extraction stage: every archive of the input folder through the
// external unzip into the working folder, its CSV member named after it.
#ifndef TARVEX_TARVEX_EXTRACT_H
#define TARVEX_TARVEX_EXTRACT_H

#include <string>

namespace tarvex {

// Runs "unzip archive -d folder" without a shell and waits for it. A path that
// begins with '-' is handed over with "./" in front, and the wildcard
// characters * ? [ of the archive's file name are bracketed (its backslashes
// doubled) so that unzip matches the archive's own name only. True when unzip
// ended with status 0.
bool run_unzip(const std::string& archive, const std::string& folder);

// Extraction stage: every archive of in is extracted into work and its "f.csv"
// renamed after the archive. Returns the exit status: 0, or 1 after a failure.
int extract(const std::string& in, const std::string& work);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_EXTRACT_H
