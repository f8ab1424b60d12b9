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
#include <string>
#include <vector>

#include "ddfinfo/magnetogram_axes.h"
#include "ddfinfo/magnetogram_panel.h"
#include "ddfinfo/svg_text.h"
#include "ddfinfo/value_scale.h"

namespace ddfinfo {

using namespace detail;  // the layout, the axes, the panels and the SVG text helpers

namespace {

// ---------------------------------------------------------------- one pass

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

// The title: the site, the file and the time range; below it the sampling,
// and on the right the key of the gap marks. n samples, k channels.
void draw_title(std::string& s, const series& ser, long long n, int k) {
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
}

// The x axis of n samples (n > 0): times, or sample indices when the start
// is undefined or the sampling not positive.
axis x_axis(const series& ser, long long n) {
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
  return a;
}

// The value scale given for each channel (the last one that names it), or nullptr.
std::vector<const value_range*> fixed_scales(const series& ser,
                                             const std::vector<value_range>& ranges) {
  std::vector<const value_range*> fixed(ser.channels.size(), nullptr);
  for (std::size_t c = 0; c < fixed.size(); ++c)
    for (const value_range& r : ranges)
      if (r.channel == ser.channels[c].name) fixed[c] = &r;
  return fixed;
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

  draw_title(s, ser, n, k);

  if (nothing) {
    putf(s, "<rect class=\"f\" x=\"%d.5\" y=\"%d.5\" width=\"%d\" height=\"%d\"/>\n", left, top,
         plot_width - 1, empty_height - 1);
    putf(s, "<text class=\"e\" x=\"%d\" y=\"%d\">%s</text>\n", left + plot_width / 2,
         top + empty_height / 2 + 5, n == 0 ? "no samples" : "no channels");
  } else {
    const axis a = x_axis(ser, n);
    const std::vector<const value_range*> fixed = fixed_scales(ser, ranges);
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
