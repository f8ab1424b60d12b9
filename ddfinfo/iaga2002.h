// The IAGA-2002 export.
#ifndef TARVEX_DDFINFO_IAGA2002_H
#define TARVEX_DDFINFO_IAGA2002_H

#include <cstdio>
#include <string>

#include "dataset/ddf.h"

namespace ddfinfo {

// Writes the dataset as IAGA-2002 with the given three-letter IAGA code.
// Returns "" when written, else why the dataset cannot be given in this
// format (nothing was written then).
std::string write_iaga2002(std::FILE* out, iddf& d, const std::string& code);
// The IAGA code used when none is given.
extern const char* const default_iaga_code;

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_IAGA2002_H
