// Standard output as a stream that keeps the system's error number of its
// first failed write: after a stdio call errno says nothing reliable, and a
// flush after a failed write may have nothing left to fail on.
#ifndef TARVEX_DDFINFO_STANDARD_OUTPUT_H
#define TARVEX_DDFINFO_STANDARD_OUTPUT_H

#include <cstdio>
#include <string>

namespace ddfinfo {

// The stream that everything ddfinfo writes to standard output goes through,
// made on first use over descriptor 1 (stdout itself if it cannot be made).
// After a failed write it writes nothing more, so what went out is a whole
// beginning of what was written.
std::FILE* standard_out();

// Flushes standard_out(): "" when everything written to it went out, else the
// system's reason for the first write that failed.
std::string flush_standard_output();

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_STANDARD_OUTPUT_H
