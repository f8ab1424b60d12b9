#include "tarvex/publish.h"

namespace tarvex {

bool put_in_place(ddf_place::staged& made, messages& msgs) {
  const bool placed = made.put_in_place();
  if (!placed) msgs.err("Error putting dataset ", made.target(), " in place: ", made.why(), '\n');
  made.drop();
  return placed;
}

}  // namespace tarvex
