// The magnetogram: one SVG panel per channel over a shared time axis.
#include "ddfinfo.h"

namespace info {

void write_svg(std::FILE*, iddf&) {}

}  // namespace info
