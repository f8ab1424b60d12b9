/*
 * Puts a staged dataset in place, tells any failure in msgs, and drops it whatever the outcome.
 */
#include "tarvex/publish.h"

namespace tarvex {

bool put_in_place(ddf_place::staged& made, const about& a, messages& msgs) {
  const bool placed = made.put_in_place();
  if (!placed) msgs.tell(a, "cannot put its dataset " + made.target() + " in place", made.why());
  made.drop();
  return placed;
}

}  // namespace tarvex
