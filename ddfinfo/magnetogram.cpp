// The magnetogram: one SVG panel per channel over a shared time axis.
//
// One pass over the grid fills, per channel and pixel column, the lowest and
// the highest defined sample and notes every run of undefined samples; the
// picture is then drawn from those columns alone, so its size depends on the
// plot's width, not on the dataset's length. A dataset whose start is
// undefined (or whose sampling is not positive) is drawn against the sample
// index instead of time.
#include "ddfinfo/magnetogram.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "ddfinfo/magnetogram_axes.h"
#include "ddfinfo/svg_text.h"
#include "ddfinfo/texts.h"
#include "ddfinfo/value_scale.h"

namespace ddfinfo {

using namespace detail;  // the layout, the axes and the SVG text helpers

namespace {

// ---------------------------------------------------------------- one pass

// The lowest and highest defined sample of one pixel column of one channel.
struct column {
  double lo = 0, hi = 0;
  long long ilo = 0, ihi = 0;  // their indices
  bool any = false;
};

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

// Marks the undefined run [first, end) on the channel's gap bands: at least a
// pixel wide, merged with the previous band when they touch.
void add_band(channel_picture& p, long long first, long long end, long long n) {
  long long x0 = tenths(left + static_cast<double>(first) * plot_width / static_cast<double>(n));
  long long x1 = tenths(left + static_cast<double>(end) * plot_width / static_cast<double>(n));
  if (x1 - x0 < 10) {
    const long long mid = (x0 + x1) / 2;
    x0 = std::max<long long>(left * 10, mid - 5);
    x1 = std::min<long long>((left + plot_width) * 10, x0 + 10);
    x0 = x1 - 10;
  }
  ++p.gaps;
  p.missing += end - first;
  if (!p.bands.empty() && x0 <= p.bands.back().second)
    p.bands.back().second = std::max(p.bands.back().second, x1);
  else
    p.bands.emplace_back(x0, x1);
}

// fixed: per channel its given value scale, or nullptr.
std::vector<channel_picture> scan(const series& ser, int ncols,
                                  const std::vector<const value_range*>& fixed,
                                  std::vector<read_fault>& faults) {
  const int k = static_cast<int>(ser.channels.size());
  const long long n = ser.length;
  std::vector<channel_picture> pics(static_cast<std::size_t>(k));
  for (std::size_t c = 0; c < pics.size(); ++c) {
    pics[c].columns.resize(static_cast<std::size_t>(ncols));
    pics[c].scaled = fixed[c] == nullptr;
  }
  series_reader g(ser);
  while (g.next()) {
    for (int c = 0; c < k; ++c) {
      channel_picture& p = pics[static_cast<std::size_t>(c)];
      const double* v = g.values(c);
      for (int j = 0; j < g.count(); ++j) {
        const long long i = g.first() + j;
        // An infinite value cannot be drawn: the picture marks it like a gap.
        if (!defined(v[j]) || !std::isfinite(v[j])) {
          if (p.run < 0) p.run = i;
          continue;
        }
        if (p.run >= 0) {
          add_band(p, p.run, i, n);
          p.run = -1;
        }
        column& col = p.columns[static_cast<std::size_t>(i * ncols / n)];
        if (!col.any) {
          col = {v[j], v[j], i, i, true};
        } else if (v[j] < col.lo) {
          col.lo = v[j];
          col.ilo = i;
        } else if (v[j] > col.hi) {
          col.hi = v[j];
          col.ihi = i;
        }
        if (p.scaled) p.scale.add(v[j]);
        ++p.defined;
      }
    }
  }
  for (channel_picture& p : pics)
    if (p.run >= 0) add_band(p, p.run, n, n);
  faults = g.faults();
  return pics;
}

// The second pass of the default value scales that need one.
void refine_scales(const series& ser, std::vector<channel_picture>& pics) {
  std::vector<int> which;
  for (std::size_t c = 0; c < pics.size(); ++c)
    if (pics[c].scaled && pics[c].scale.needs_second_pass()) which.push_back(static_cast<int>(c));
  if (which.empty()) return;
  series_reader g(ser);
  while (g.next())
    for (const int c : which) {
      const double* v = g.values(c);
      value_scale& scale = pics[static_cast<std::size_t>(c)].scale;
      for (int j = 0; j < g.count(); ++j)
        if (defined(v[j]) && std::isfinite(v[j])) scale.add_fine(v[j]);
    }
}

// ---------------------------------------------------------------- drawing

const char* const style =
    "<style type=\"text/css\">\n"
    "text{fill:#222}\n"
    ".t{font-size:17px;font-weight:bold}\n"
    ".s{font-size:12px;fill:#555}\n"
    ".n{font-size:13px;font-weight:bold}\n"
    ".r{font-size:11px;fill:#666;text-anchor:end}\n"
    ".y{font-size:11px;fill:#444;text-anchor:end}\n"
    ".x{font-size:11px;fill:#444;text-anchor:middle}\n"
    ".e{font-size:14px;fill:#888;font-style:italic;text-anchor:middle}\n"
    ".f{fill:none;stroke:#666;stroke-width:1}\n"
    ".g{fill:none;stroke:#e4e4e4;stroke-width:1}\n"
    ".m{fill:none;stroke:#c4c4c4;stroke-width:1}\n"
    ".k{fill:none;stroke:#666;stroke-width:1}\n"
    ".u{fill:#f7caca}\n"
    ".u1{fill:#eaa0a0}\n"
    ".l{fill:none;stroke:#14213d;stroke-width:1;stroke-linejoin:round}\n"
    ".o{fill:none;stroke:#d62728;stroke-width:2}\n"
    "</style>\n";

// A mark of a value beyond the scale: a short stroke into the plot from its
// edge at y (x in tenths), downward from the top edge (into = 1), upward from
// the bottom one (into = -1).
void edge_mark(std::string& path, long long x, int y, int into) {
  put(path, "M");
  put_tenths(path, x);
  putf(path, " %dv%d", y, 6 * into);
}

// The y axis, the trace and the gap marks of one channel in the plot whose
// top is y; fixed, when given, is its value scale.
void draw_panel(std::string& out, const channel_info& ch, const channel_picture& p, const axis& a,
                int y, long long n, bool last, const value_range* fixed) {
  put(out, "<g class=\"panel\">\n");
  // The label above the plot: "X [nT]", and on the right what is missing.
  putf(out, "<text class=\"n\" x=\"%d\" y=\"%d\">", left, y - 8);
  put_escaped(out, label(ch.name, ch.unit));
  put(out, "</text>\n");
  if (p.gaps == 0)
    putf(out, "<text class=\"r\" x=\"%d\" y=\"%d\">complete</text>\n", left + plot_width, y - 8);
  else
    putf(out,
         "<text class=\"r\" x=\"%d\" y=\"%d\">%lld gap%s, %lld of %lld samples missing</text>\n",
         left + plot_width, y - 8, p.gaps, p.gaps == 1 ? "" : "s", p.missing, n);

  // Narrow marks are darker, so that a lone second of a day still shows.
  for (const auto& b : p.bands) {
    put(out, b.second - b.first < 30 ? "<rect class=\"u1\" x=\"" : "<rect class=\"u\" x=\"");
    put_tenths(out, b.first);
    putf(out, "\" y=\"%d\" width=\"", y);
    put_tenths(out, b.second - b.first);
    putf(out, "\" height=\"%d\"/>\n", plot_height);
  }
  draw_time_grid(out, a, y, last);

  if (p.defined == 0) {
    putf(out, "<text class=\"e\" x=\"%d\" y=\"%d\">no data</text>\n", left + plot_width / 2,
         y + plot_height / 2 + 5);
  } else {
    // The value range: a fixed one as given; else the default scale and a
    // twentieth of it on either side, a constant channel a thousandth of its
    // value (or 1) around it.
    double lo = 0, hi = 0;
    if (fixed != nullptr) {
      lo = fixed->min;
      hi = fixed->max;
    } else {
      p.scale.range(lo, hi);
      if (hi - lo <= std::fabs(hi) * 1e-15) {  // within a few steps of double precision
        const double half = lo != 0 ? std::fabs(lo) * 1e-3 : 1;
        lo -= half;
        hi += half;
      } else {
        const double pad = (hi - lo) * 0.05;
        lo -= pad;
        hi += pad;
      }
    }
    // Values off the scale are drawn at its edge.
    const auto yof = [&](double v) {
      return tenths(y + plot_height - (std::clamp(v, lo, hi) - lo) / (hi - lo) * plot_height);
    };
    // Horizontal grid lines and the y tick labels.
    const double step = nice_step(hi - lo, 7);
    std::string grid, marks;
    char text[40];
    // The ticks count on from the first one, which keeps their steps even
    // where the values are large against the step.
    const double first = std::ceil(lo / step) * step;
    for (int j = 0; j < 20 && first + j * step <= hi; ++j) {
      const double v = std::fabs(first + j * step) < step * 1e-9 ? 0.0 : first + j * step;
      const long long yy = crisp(static_cast<double>(yof(v)) / 10);
      put(grid, "M");
      putf(grid, "%d ", left);
      put_tenths(grid, yy);
      putf(grid, "h%d", plot_width);
      putf(marks, "M%d ", left - 5);
      put_tenths(marks, yy);
      put(marks, "h5");
      tick_value(text, v, step);
      putf(out, "<text class=\"y\" x=\"%d\" y=\"", left - 8);
      put_tenths(out, yof(v) + 35);
      putf(out, "\">%s</text>\n", text);
    }
    put_path(out, "g", grid);
    put_path(out, "k", marks);

    // The trace: per column the first and then the second extreme in time;
    // a column without a defined sample breaks the path. A sample owns the
    // step from its time to the next one and is drawn in its middle, where
    // also its gap mark would sit.
    const int ncols = static_cast<int>(p.columns.size());
    const double colw = static_cast<double>(plot_width) / ncols;
    put(out, "<path class=\"l\" d=\"");
    std::string off_scale;     // the marks of values beyond the scale
    long long px = 0, py = 0;  // the pen, in tenths
    int run = 0;               // columns in the current subpath
    for (int c = 0; c <= ncols; ++c) {
      const column* col = c < ncols ? &p.columns[static_cast<std::size_t>(c)] : nullptr;
      if (col == nullptr || !col->any) {
        // A lone point gets a short dash as wide as its column (at least 1 px).
        if (run == 1 && c > 0 &&
            p.columns[static_cast<std::size_t>(c - 1)].lo ==
                p.columns[static_cast<std::size_t>(c - 1)].hi) {
          const long long w = std::max<long long>(10, tenths(colw));
          put(out, "m-");
          put_tenths(out, w / 2);
          put(out, " 0h");
          put_tenths(out, w);
        }
        run = 0;
        continue;
      }
      const long long x = tenths(left + (c + 0.5) * colw);
      if (col->lo < lo) edge_mark(off_scale, x, y + plot_height, -1);
      if (col->hi > hi) edge_mark(off_scale, x, y, 1);
      const bool low_first = col->ilo <= col->ihi;
      const long long y1 = yof(low_first ? col->lo : col->hi);
      const long long y2 = yof(low_first ? col->hi : col->lo);
      if (run == 0) {
        put(out, "M");
        put_tenths(out, x);
        put(out, " ");
        put_tenths(out, y1);
      } else if (y1 == py) {
        put(out, "h");
        put_tenths(out, x - px);
      } else {
        put(out, "l");
        put_tenths(out, x - px);
        put(out, " ");
        put_tenths(out, y1 - py);
      }
      py = y1;
      if (y2 != y1) {
        put(out, "v");
        put_tenths(out, y2 - y1);
        py = y2;
      }
      px = x;
      ++run;
    }
    put(out, "\"/>\n");
    put_path(out, "o", off_scale);
  }
  putf(out, "<rect class=\"f\" x=\"%d.5\" y=\"%d.5\" width=\"%d\" height=\"%d\"/>\n", left, y,
       plot_width - 1, plot_height - 1);
  put(out, "</g>\n");
}

}  // namespace

void write_svg(std::FILE* out, const series& ser, const std::vector<value_range>& ranges,
               std::vector<read_fault>& faults) {
  const long long n = std::max(0LL, ser.length);
  const int k = static_cast<int>(ser.channels.size());
  const bool nothing = n == 0 || k == 0;
  const int height =
      nothing ? top + empty_height + 40 : top + (k - 1) * panel_step + plot_height + bottom_margin;

  std::string s;
  s.reserve(1 << 16);
  putf(s,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%d\" height=\"%d\" "
       "viewBox=\"0 0 %d %d\" font-family=\"Helvetica, Arial, sans-serif\">\n",
       width, height, width, height);
  put(s, style);
  putf(s, "<rect width=\"%d\" height=\"%d\" fill=\"#fff\"/>\n", width, height);

  // The title: the site, the file and the time range; below it the sampling.
  const int dec = decimals(ser);
  char from[DT::iso_text_size], to[DT::iso_text_size];
  DT::iso_text(from, point(ser, 0), dec);
  DT::iso_text(to, point(ser, n > 0 ? n - 1 : 0), dec);
  putf(s, "<text class=\"t\" x=\"%d\" y=\"34\">", left);
  put_escaped(s, ser.site.empty() ? std::string("(no site)") : ser.site);
  put(s, "<tspan dx=\"14\" font-weight=\"normal\">");
  put_escaped(s, common_errors::strfile(ser.basename));
  if (ser.sources.size() > 1)
    putf(s, " and %zu more dataset%s", ser.sources.size() - 1, ser.sources.size() == 2 ? "" : "s");
  put(s, "</tspan><tspan dx=\"14\" font-weight=\"normal\" fill=\"#555\">");
  if (!ser.start.good())
    put(s, "start undefined");
  else if (n == 0)
    put(s, from);
  else
    putf(s, "%s to %s", from, to);
  put(s, "</tspan></text>\n");
  putf(s, "<text class=\"s\" x=\"%d\" y=\"54\">", left);
  putf(s, "sampling ");
  put_span(s, ser.sampling);
  putf(s, ", %lld sample%s, %d channel%s", n, n == 1 ? "" : "s", k, k == 1 ? "" : "s");
  if (!ser.latitude.empty() || !ser.longitude.empty()) {
    put(s, ", latitude ");
    put_escaped(s, ser.latitude);
    put(s, ", longitude ");
    put_escaped(s, ser.longitude);
  }
  if (!ser.comment.empty()) {
    put(s, ", ");
    put_escaped(s, ser.comment);
  }
  put(s, "</text>\n");
  // The key of the gap marks.
  putf(s, "<rect class=\"u\" x=\"%d\" y=\"44\" width=\"14\" height=\"11\"/>\n",
       left + plot_width - 74);
  putf(s, "<text class=\"r\" x=\"%d\" y=\"54\">no sample</text>\n", left + plot_width);

  if (nothing) {
    putf(s, "<rect class=\"f\" x=\"%d.5\" y=\"%d.5\" width=\"%d\" height=\"%d\"/>\n", left, top,
         plot_width - 1, empty_height - 1);
    putf(s, "<text class=\"e\" x=\"%d\" y=\"%d\">%s</text>\n", left + plot_width / 2,
         top + empty_height / 2 + 5, n == 0 ? "no samples" : "no channels");
  } else {
    axis a;
    const long long step = ser.sampling;
    a.timed = ser.start.good() && step > 0;
    if (a.timed) {
      // Held well inside the 64-bit count, so that from + span + step cannot overflow.
      a.from = ser.start.count();
      a.span = n <= (LLONG_MAX / 4) / step ? n * step : LLONG_MAX / 4;
      a.step = time_step(a.span);
    } else {
      a.from = 0;
      a.span = n;
      a.step = std::max(1LL, std::llround(nice_step(static_cast<double>(n), 10)));
    }
    // The value scale given for each channel (the last one that names it), or nullptr.
    std::vector<const value_range*> fixed(static_cast<std::size_t>(k), nullptr);
    for (std::size_t c = 0; c < fixed.size(); ++c)
      for (const value_range& r : ranges)
        if (r.channel == ser.channels[c].name) fixed[c] = &r;
    const int ncols = static_cast<int>(std::min<long long>(plot_width, n));
    std::vector<channel_picture> pics = scan(ser, ncols, fixed, faults);
    refine_scales(ser, pics);
    for (int c = 0; c < k; ++c) {
      const auto i = static_cast<std::size_t>(c);
      draw_panel(s, ser.channels[i], pics[i], a, top + c * panel_step, n, c == k - 1, fixed[i]);
    }
    draw_time_labels(s, a, top + (k - 1) * panel_step + plot_height);
  }
  put(s, "</svg>\n");
  std::fwrite(s.data(), 1, s.size(), out);
}

}  // namespace ddfinfo
