#include "ddfinfo/magnetogram_panel.h"

#include <algorithm>
#include <cmath>

#include "ddfinfo/svg_text.h"
#include "ddfinfo/texts.h"

namespace ddfinfo::detail {

namespace {

const int most_value_ticks = 7;   // the value axis is cut into at most this many steps
const int most_ticks_drawn = 20;  // a guard: nice_step gives at most most_value_ticks + 1
const int edge_mark_length = 6;   // pixels of the stroke that marks a value beyond the scale

// The value axis of a panel: values from lo (its bottom) to hi (its top) in
// the plot whose top is `top`.
struct value_axis {
  double lo, hi;
  int top;
  // The y of a value, in tenths; values off the scale at its edge.
  long long y(double v) const {
    return tenths(top + plot_height - (std::clamp(v, lo, hi) - lo) / (hi - lo) * plot_height);
  }
};

// The value range: a fixed one as given; else the default scale and a
// twentieth of it on either side, a constant channel a thousandth of its
// value (or 1) around it.
value_axis value_range_of(const channel_picture& p, const value_range* fixed, int top) {
  if (fixed != nullptr) return {fixed->min, fixed->max, top};
  double lo = 0, hi = 0;
  p.scale.range(lo, hi);
  if (hi - lo <= std::fabs(hi) * 1e-15) {  // within a few steps of double precision
    const double half = lo != 0 ? std::fabs(lo) * 1e-3 : 1;
    return {lo - half, hi + half, top};
  }
  const double pad = (hi - lo) * 0.05;
  return {lo - pad, hi + pad, top};
}

// The label above the plot: "X [nT]", and on the right what is missing.
void draw_heading(std::string& out, const channel_info& ch, const channel_picture& p, int y,
                  long long n) {
  putf(out, "<text class=\"n\" x=\"%d\" y=\"%d\">", left, y - 8);
  put_escaped(out, label(ch.name, ch.unit));
  put(out, "</text>\n");
  if (p.gaps == 0)
    putf(out, "<text class=\"r\" x=\"%d\" y=\"%d\">complete</text>\n", left + plot_width, y - 8);
  else
    putf(out,
         "<text class=\"r\" x=\"%d\" y=\"%d\">%lld gap%s, %lld of %lld samples missing</text>\n",
         left + plot_width, y - 8, p.gaps, p.gaps == 1 ? "" : "s", p.missing, n);
}

// The gap marks; narrow ones are darker, so that a lone second of a day still shows.
void draw_gap_bands(std::string& out, const channel_picture& p, int y) {
  for (const auto& b : p.bands) {
    put(out, b.second - b.first < 30 ? "<rect class=\"u1\" x=\"" : "<rect class=\"u\" x=\"");
    put_tenths(out, b.first);
    putf(out, "\" y=\"%d\" width=\"", y);
    put_tenths(out, b.second - b.first);
    putf(out, "\" height=\"%d\"/>\n", plot_height);
  }
}

// The horizontal grid lines, the tick marks and the tick labels of the value axis.
void draw_value_grid(std::string& out, const value_axis& va) {
  const double step = nice_step(va.hi - va.lo, most_value_ticks);
  std::string grid, marks;
  path_pen grid_pen(grid), mark_pen(marks);
  // The ticks count on from the first one, which keeps their steps even
  // where the values are large against the step.
  const double first = std::ceil(va.lo / step) * step;
  for (int j = 0; j < most_ticks_drawn && first + j * step <= va.hi; ++j) {
    const double v = std::fabs(first + j * step) < step * 1e-9 ? 0.0 : first + j * step;
    const long long yy = crisp(static_cast<double>(va.y(v)) / 10);
    grid_pen.move(left * 10, yy);
    grid_pen.line((left + plot_width) * 10, yy);
    mark_pen.move((left - 5) * 10, yy);
    mark_pen.line(left * 10, yy);
    char text[40];
    tick_value(text, v, step);
    putf(out, "<text class=\"y\" x=\"%d\" y=\"", left - 8);
    put_tenths(out, va.y(v) + 35);
    putf(out, "\">%s</text>\n", text);
  }
  put_path(out, "g", grid);
  put_path(out, "k", marks);
}

// A mark of a value beyond the scale at x (in tenths): a short stroke into the
// plot from its edge at y, downward from the top edge (into = 1), upward from
// the bottom one (into = -1).
void edge_mark(path_pen& pen, long long x, int y, int into) {
  pen.move(x, y * 10);
  pen.vertical((y + edge_mark_length * into) * 10);
}

// The trace: per column the first and then the second extreme in time; a
// column without a defined sample breaks the path. A sample owns the step
// from its time to the next one and is drawn in its middle, where also its
// gap mark would sit. Then the marks of the values beyond the scale.
void draw_trace(std::string& out, const channel_picture& p, const value_axis& va) {
  const int ncols = static_cast<int>(p.columns.size());
  const double colw = static_cast<double>(plot_width) / ncols;
  put(out, "<path class=\"l\" d=\"");
  path_pen pen(out);
  std::string off_scale;
  path_pen off_pen(off_scale);
  int run = 0;  // columns in the current subpath
  for (int c = 0; c <= ncols; ++c) {
    const column* col = c < ncols ? &p.columns[static_cast<std::size_t>(c)] : nullptr;
    if (col == nullptr || !col->any) {
      // A lone point gets a short dash as wide as its column (at least 1 px).
      const column* before = c > 0 ? &p.columns[static_cast<std::size_t>(c - 1)] : nullptr;
      if (run == 1 && before != nullptr && before->lo == before->hi)
        pen.dash(std::max<long long>(10, tenths(colw)));
      run = 0;
      continue;
    }
    const long long x = tenths(left + (c + 0.5) * colw);
    if (col->lo < va.lo) edge_mark(off_pen, x, va.top + plot_height, -1);
    if (col->hi > va.hi) edge_mark(off_pen, x, va.top, 1);
    const bool low_first = col->ilo <= col->ihi;
    const long long y1 = va.y(low_first ? col->lo : col->hi);
    if (run == 0)
      pen.move(x, y1);
    else
      pen.line(x, y1);
    pen.vertical(va.y(low_first ? col->hi : col->lo));
    ++run;
  }
  put(out, "\"/>\n");
  put_path(out, "o", off_scale);
}

}  // namespace

void draw_panel(std::string& out, const channel_info& ch, const channel_picture& p, const axis& a,
                int y, long long n, bool last, const value_range* fixed) {
  put(out, "<g class=\"panel\">\n");
  draw_heading(out, ch, p, y, n);
  draw_gap_bands(out, p, y);
  draw_time_grid(out, a, y, last);
  if (p.defined == 0) {
    putf(out, "<text class=\"e\" x=\"%d\" y=\"%d\">no data</text>\n", left + plot_width / 2,
         y + plot_height / 2 + 5);
  } else {
    const value_axis va = value_range_of(p, fixed, y);
    draw_value_grid(out, va);
    draw_trace(out, p, va);
  }
  putf(out, "<rect class=\"f\" x=\"%d.5\" y=\"%d.5\" width=\"%d\" height=\"%d\"/>\n", left, y,
       plot_width - 1, plot_height - 1);
  put(out, "</g>\n");
}

}  // namespace ddfinfo::detail
