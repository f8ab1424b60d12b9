// Internal to the CDF library: the layout of a file from its description.
// Every internal record gets its place and its bytes before anything is
// written; the values of each variable's records get one contiguous span.
//
// The file, in this order: the two magic numbers, the CDR, the GDR, per
// attribute its ADR followed by its entries (AgrEDRs of a global attribute,
// AzEDRs of a variable attribute, by variable), then per variable its zVDR,
// one VXR and one VVR holding all its records (a variable without records has
// neither VXR nor VVR).
#ifndef TARVEX_CDF_LAYOUT_H
#define TARVEX_CDF_LAYOUT_H

#include <string>
#include <vector>

#include "cdf/contents.h"
#include "cdf/status.h"

namespace cdf::detail {

// Bytes to write at a file position.
struct piece {
  long long offset;
  std::string bytes;
};

// Where a variable's record values go.
struct span {
  data_type type;
  long long offset;   // of the first record's value
  long long records;  // values, each element_size(type) bytes
};

struct layout {
  std::vector<piece> pieces;  // every internal record; neighbours joined into one piece
  std::vector<span> spans;    // per variable, in order
  long long size = 0;         // the file's length
};

// Lays out the file of c into out. Returns ok, bad_name, bad_entry or
// bad_variable (see status.h); out is then not to be used.
status lay_out(const contents& c, layout& out);

}  // namespace cdf::detail

#endif  // TARVEX_CDF_LAYOUT_H
