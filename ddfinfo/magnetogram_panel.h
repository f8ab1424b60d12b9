// One panel of the magnetogram: what one pass over a channel found, and the
// drawing of its label, gap marks, value axis and trace.
#ifndef TARVEX_DDFINFO_MAGNETOGRAM_PANEL_H
#define TARVEX_DDFINFO_MAGNETOGRAM_PANEL_H

#include <string>
#include <utility>
#include <vector>

#include "ddfinfo/magnetogram_axes.h"
#include "ddfinfo/options.h"
#include "ddfinfo/series.h"
#include "ddfinfo/value_scale.h"

namespace ddfinfo::detail {

// The lowest and highest defined sample of one pixel column of one channel.
struct column {
  double lo = 0, hi = 0;
  long long ilo = 0, ihi = 0;  // their indices
  bool any = false;
};

// What the pass over the series found for one channel.
struct channel_picture {
  std::vector<column> columns;
  std::vector<std::pair<long long, long long>> bands;  // gap marks, tenths of x from .. to
  long long run = -1;     // first index of the open undefined run; -1 none
  long long defined = 0;  // defined samples
  long long gaps = 0;     // runs of undefined samples
  long long missing = 0;  // undefined samples
  bool scaled = true;     // the panel is drawn on the default scale
  value_scale scale;      // the default value scale; fed only when scaled
};

// The panel of a channel of n samples in the plot whose top is y: its label,
// gap marks, the time grid (with tick marks when last), the value axis and
// the trace; fixed, when given, is its value scale.
void draw_panel(std::string& out, const channel_info& ch, const channel_picture& p, const axis& a,
                int y, long long n, bool last, const value_range* fixed);

}  // namespace ddfinfo::detail

#endif  // TARVEX_DDFINFO_MAGNETOGRAM_PANEL_H
