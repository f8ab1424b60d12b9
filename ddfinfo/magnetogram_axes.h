// The page layout of the magnetogram and its two axes: value ticks of a
// panel and the shared time axis.
#ifndef TARVEX_DDFINFO_MAGNETOGRAM_AXES_H
#define TARVEX_DDFINFO_MAGNETOGRAM_AXES_H

#include <string>

#include "ddfinfo/series.h"

namespace ddfinfo::detail {

// The page, in pixels.
const int width = 1200;
const int left = 90;           // left edge of the plots; the y labels sit before it
const int plot_width = 1080;   // pixel columns of a plot
const int top = 92;            // top edge of the first plot
const int plot_height = 150;   // height of one plot
const int panel_step = 182;    // from one plot's top to the next one's
const int bottom_margin = 62;  // below the last plot: tick labels, dates, axis title
const int empty_height = 150;  // the frame drawn when there is nothing to draw

// The smallest tick step of 1, 2 or 5 times a power of ten that cuts the span
// into at most `ticks` parts.
double nice_step(double span, double ticks);
// Writes the text of a y tick value for a given step and a closing NUL into
// out (text::number_size bytes):
// fixed decimals as the step needs them, or for very large or very small
// values as many significant digits as tell neighbouring ticks apart.
void tick_value(char* out, double v, double step);

// The tick step of the time axis for a span, both in microseconds.
long long time_step(long long span);

// What the x axis shows: times (microseconds since the date epoch) or, when
// the start is undefined, sample indices. Both map linearly onto the plot:
// the plot spans [from, from + span), one sampling step per sample.
// Integer counts: a double would lose single microseconds of a date.
struct axis {
  bool timed;
  long long from;
  long long span;                                                      // above 0
  long long step;                                                      // between ticks, above 0
  long long first() const { return (from + step - 1) / step * step; }  // from is not negative
  long long end() const { return from + span; }
  double x(long long v) const {
    return left + static_cast<double>(v - from) / static_cast<double>(span) * plot_width;
  }
  bool midnight(long long v) const { return timed && step < day && v % day == 0; }
};

// The vertical grid lines (midnights darker) and, when ticks is true, the
// tick marks under the plot whose top is y.
void draw_time_grid(std::string& out, const axis& a, int y, bool ticks);
// The tick labels under the plot whose bottom is y, the dates under them, and
// the axis title.
void draw_time_labels(std::string& out, const axis& a, int y);

}  // namespace ddfinfo::detail

#endif  // TARVEX_DDFINFO_MAGNETOGRAM_AXES_H
