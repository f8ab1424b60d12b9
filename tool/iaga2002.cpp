// The IAGA-2002 exchange format: fixed 70-character records.
#include "ddfinfo.h"

namespace info {

const char* const default_iaga_code = "XXX";

std::string write_iaga2002(std::FILE*, iddf&, const std::string&) {
  return "not built yet";
}

}  // namespace info
