// The magnetogram: one SVG panel per channel over a shared time axis.
//
// One pass over the grid fills, per channel and pixel column, the lowest and
// the highest defined sample and notes every run of undefined samples; the
// picture is then drawn from those columns alone, so its size depends on the
// plot's width, not on the dataset's length. A dataset whose start is
// undefined (or whose sampling is not positive) is drawn against the sample
// index instead of time.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "ddfinfo/ddfinfo.h"

namespace info {

namespace {

// The page, in pixels.
const int width = 1200;
const int left = 90;           // left edge of the plots; the y labels sit before it
const int plot_width = 1080;   // pixel columns of a plot
const int top = 92;            // top edge of the first plot
const int plot_height = 150;   // height of one plot
const int panel_step = 182;    // from one plot's top to the next one's
const int bottom_margin = 62;  // below the last plot: tick labels, dates, axis title
const int empty_height = 150;  // the frame drawn when there is nothing to draw

const long long second = 1000000;  // microseconds
const long long day = 86400 * second;

// ---------------------------------------------------------------- text

void put(std::string& out, const char* text) {
  out += text;
}

// Appends printf output; every text written here is short.
__attribute__((format(printf, 2, 3))) void putf(std::string& out, const char* format, ...) {
  char buf[200];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n > 0) out.append(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
}

// Appends a text from the dataset: bytes outside printable ASCII become '?'
// (names need not be UTF-8), and the XML specials are escaped.
void put_escaped(std::string& out, const std::string& text) {
  for (const char ch : text) {
    const unsigned char b = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += (b < 0x20 || b > 0x7e) ? '?' : ch;
    }
  }
}

// Appends a coordinate given in tenths of a pixel: "12", "12.5", "-0.5".
void put_tenths(std::string& out, long long tenths) {
  if (tenths < 0) {
    out += '-';
    tenths = -tenths;
  }
  char buf[24];
  const int n = std::snprintf(buf, sizeof buf, "%lld", tenths / 10);
  out.append(buf, static_cast<std::size_t>(n));
  if (tenths % 10 != 0) {
    out += '.';
    out += static_cast<char>('0' + tenths % 10);
  }
}

// Pixels to tenths, held within a million pixels (absurd values still give
// a well-formed file).
long long tenths(double pixels) {
  if (!(pixels > -1e6)) return -10000000;
  if (!(pixels < 1e6)) return 10000000;
  return std::llround(pixels * 10);
}

// Appends a span in seconds: "1 s", "60 s", "0.25 s", "-1 s".
void put_span(std::string& out, long long us) {
  if (us < 0) {
    out += '-';
    us = us == LLONG_MIN ? LLONG_MAX : -us;
  }
  putf(out, "%lld", us / second);
  if (us % second != 0) {
    char frac[8];
    std::snprintf(frac, sizeof frac, "%06lld", us % second);
    int len = 6;
    while (frac[len - 1] == '0') --len;
    out += '.';
    out.append(frac, static_cast<std::size_t>(len));
  }
  out += " s";
}

// ---------------------------------------------------------------- the y axis

// The smallest tick step of 1, 2 or 5 times a power of ten that cuts the span
// into at most `ticks` parts.
double nice_step(double span, double ticks) {
  const double raw = span / ticks;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m * mag >= raw * 0.999) return m * mag;
  return 10 * mag;
}

// Writes the text of a y tick value for a given step into out: fixed
// decimals as the step needs them, or for very large or very small values as
// many significant digits as tell neighbouring ticks apart.
void tick_value(char* out, double v, double step) {
  const int step_digit = static_cast<int>(std::floor(std::log10(step) + 1e-9));
  if (std::fabs(v) < 1e9 && step_digit >= -6) {
    std::snprintf(out, 32, "%.*f", std::max(0, -step_digit), v);
    return;
  }
  const int digit = v == 0 ? step_digit : static_cast<int>(std::floor(std::log10(std::fabs(v))));
  std::snprintf(out, 32, "%.*g", std::clamp(digit - step_digit + 1, 1, 17), v);
}

// ---------------------------------------------------------------- the time axis

// The tick steps of the time axis, in microseconds; after the last one, 1, 2
// and 5 times a power of ten days.
const long long time_steps[] = {1,
                                2,
                                5,
                                10,
                                20,
                                50,
                                100,
                                200,
                                500,
                                1000,
                                2000,
                                5000,
                                10000,
                                20000,
                                50000,
                                100000,
                                200000,
                                500000,
                                second,
                                2 * second,
                                5 * second,
                                10 * second,
                                15 * second,
                                30 * second,
                                60 * second,
                                120 * second,
                                300 * second,
                                600 * second,
                                900 * second,
                                1800 * second,
                                3600 * second,
                                7200 * second,
                                10800 * second,
                                21600 * second,
                                43200 * second,
                                day,
                                2 * day,
                                7 * day};
const double most_ticks = 24;  // a day gets a tick every hour

long long time_step(long long span) {
  for (const long long s : time_steps)
    if (static_cast<double>(span) / static_cast<double>(s) <= most_ticks) return s;
  for (long long s = 10 * day; s <= LLONG_MAX / 50; s *= 10)
    for (const long long m : {1, 2, 5})
      if (static_cast<double>(span) / static_cast<double>(m * s) <= most_ticks) return m * s;
  return LLONG_MAX / 4;
}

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

// The text of a time tick: "hh:mm", with seconds and decimals as the step
// needs them, or the date for steps of a day and more.
int time_label(char* out, long long t, long long step) {
  char iso[40];
  int decimals = 0;
  for (long long s = step; s < second && decimals < 6; s *= 10) ++decimals;
  const int n = iso_text(iso, DT::date(t), decimals);
  if (n == 0) {
    out[0] = '\0';
    return 0;
  }
  if (step >= day) {
    std::memcpy(out, iso, 10);
    out[10] = '\0';
    return 10;
  }
  const int len = step >= 60 * second ? 5 : n - 11;
  std::memcpy(out, iso + 11, static_cast<std::size_t>(len));
  out[len] = '\0';
  return len;
}

// ---------------------------------------------------------------- one pass

// The lowest and highest defined sample of one pixel column of one channel.
struct column {
  double lo = 0, hi = 0;
  int ilo = 0, ihi = 0;  // their grid indices
  bool any = false;
};

struct channel_picture {
  std::vector<column> columns;
  std::vector<std::pair<long long, long long>> bands;  // gap marks, tenths of x from .. to
  long long run = -1;     // first index of the open undefined run; -1 none
  long long defined = 0;  // defined samples
  long long gaps = 0;     // runs of undefined samples
  long long missing = 0;  // undefined samples
  double lo = 0, hi = 0;  // range of the defined samples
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

std::vector<channel_picture> scan(iddf& d, int ncols) {
  const int k = d.Channels();
  const long long n = d.length;
  std::vector<channel_picture> pics(static_cast<std::size_t>(k));
  for (channel_picture& p : pics) p.columns.resize(static_cast<std::size_t>(ncols));
  grid_reader g(d);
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
          col = {v[j], v[j], static_cast<int>(i), static_cast<int>(i), true};
        } else if (v[j] < col.lo) {
          col.lo = v[j];
          col.ilo = static_cast<int>(i);
        } else if (v[j] > col.hi) {
          col.hi = v[j];
          col.ihi = static_cast<int>(i);
        }
        if (p.defined == 0) p.lo = p.hi = v[j];
        p.lo = std::min(p.lo, v[j]);
        p.hi = std::max(p.hi, v[j]);
        ++p.defined;
      }
    }
  }
  for (channel_picture& p : pics)
    if (p.run >= 0) add_band(p, p.run, n, n);
  return pics;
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
    "</style>\n";

// A path element of a class, unless its data is empty.
void put_path(std::string& out, const char* cls, const std::string& data) {
  if (data.empty()) return;
  put(out, "<path class=\"");
  put(out, cls);
  put(out, "\" d=\"");
  out += data;
  put(out, "\"/>\n");
}

// A crisp one-pixel line at a coordinate: the middle of its pixel.
long long crisp(double pixels) {
  return static_cast<long long>(std::floor(pixels)) * 10 + 5;
}

// The vertical grid lines (midnights darker) and, when ticks is true, the
// tick marks under the plot whose top is y.
void draw_time_grid(std::string& out, const axis& a, int y, bool ticks) {
  std::string light, dark, marks;
  for (long long v = a.first(); v <= a.end(); v += a.step) {
    const long long x = crisp(a.x(v) - (v == a.end() ? 1 : 0));
    std::string& line = a.midnight(v) ? dark : light;
    put(line, "M");
    put_tenths(line, x);
    putf(line, " %dV%d", y, y + plot_height);
    if (ticks) {
      put(marks, "M");
      put_tenths(marks, x);
      putf(marks, " %dv5", y + plot_height);
    }
  }
  put_path(out, "g", light);
  put_path(out, "m", dark);
  put_path(out, "k", marks);
}

// The tick labels under the plot whose bottom is y, the dates under them, and
// the axis title.
void draw_time_labels(std::string& out, const axis& a, int y) {
  const double spacing = static_cast<double>(a.step) / static_cast<double>(a.span) * plot_width;
  char text[48];
  // Every tick is labelled when the widest label fits between two ticks,
  // else every second, fifth, ... one.
  int widest = 0;
  for (long long v = a.first(); v <= a.end(); v += a.step) {
    const int n =
        a.timed ? time_label(text, v, a.step) : std::snprintf(text, sizeof text, "%lld", v);
    widest = std::max(widest, n);
  }
  const double room = widest * 6.5 + 12;
  long long every = 1;
  for (const long long e : {1, 2, 3, 4, 6, 12, 24, 48, 96}) {
    every = e;
    if (spacing * static_cast<double>(e) >= room) break;
  }
  double last_date = -1e9;  // x of the last date written
  for (long long v = a.first(); v <= a.end(); v += a.step) {
    const long long index = v / a.step;
    const bool midnight = a.midnight(v);
    if (index % every != 0 && !midnight) continue;
    const double x = a.x(v);
    if (a.timed)
      time_label(text, v, a.step);
    else
      std::snprintf(text, sizeof text, "%lld", v);
    put(out, "<text class=\"x\" x=\"");
    put_tenths(out, tenths(x));
    putf(out, "\" y=\"%d\">%s</text>\n", y + 18, text);
    // The date under the first labelled tick and under every midnight.
    if (a.timed && a.step < day && (midnight || last_date < -1e8) && x - last_date > 90) {
      char iso[40];
      iso_text(iso, DT::date(v), 0);
      iso[10] = '\0';
      put(out, "<text class=\"x\" x=\"");
      put_tenths(out, tenths(x));
      putf(out, "\" y=\"%d\">%s</text>\n", y + 32, iso);
      last_date = x;
    }
  }
  putf(out, "<text class=\"x\" x=\"%d\" y=\"%d\">%s</text>\n", left + plot_width / 2, y + 50,
       a.timed ? "time" : "sample index (the start time is undefined)");
}

// The y axis, the trace and the gap marks of one channel in the plot whose
// top is y.
void draw_panel(std::string& out, const chan& ch, const channel_picture& p, const axis& a, int y,
                long long n, bool last) {
  put(out, "<g class=\"panel\">\n");
  // The label above the plot: "X [nT]", and on the right what is missing.
  putf(out, "<text class=\"n\" x=\"%d\" y=\"%d\">", left, y - 8);
  put_escaped(out, ch.name);
  if (!ch.unit.empty()) {
    put(out, " [");
    put_escaped(out, ch.unit);
    put(out, "]");
  }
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
    // The value range: the defined range and a twentieth of it on either
    // side; a constant channel gets a thousandth of its value (or 1) around it.
    double lo = p.lo, hi = p.hi;
    if (hi - lo <= std::fabs(hi) * 1e-15) {  // within a few steps of double precision
      const double half = lo != 0 ? std::fabs(lo) * 1e-3 : 1;
      lo -= half;
      hi += half;
    } else {
      const double pad = (hi - lo) * 0.05;
      lo -= pad;
      hi += pad;
    }
    const auto yof = [&](double v) {
      return tenths(y + plot_height - (v - lo) / (hi - lo) * plot_height);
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
  }
  putf(out, "<rect class=\"f\" x=\"%d.5\" y=\"%d.5\" width=\"%d\" height=\"%d\"/>\n", left, y,
       plot_width - 1, plot_height - 1);
  put(out, "</g>\n");
}

}  // namespace

void write_svg(std::FILE* out, iddf& d) {
  const long long n = std::max(0, d.length);
  const int k = d.Channels();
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
  const int dec = decimals(d);
  char from[40], to[40];
  iso_text(from, point(d, 0), dec);
  iso_text(to, point(d, n > 0 ? n - 1 : 0), dec);
  putf(s, "<text class=\"t\" x=\"%d\" y=\"34\">", left);
  put_escaped(s, d.site.empty() ? std::string("(no site)") : d.site);
  put(s, "<tspan dx=\"14\" font-weight=\"normal\">");
  put_escaped(s, common_errors::strfile(d.basename));
  put(s, "</tspan><tspan dx=\"14\" font-weight=\"normal\" fill=\"#555\">");
  if (!d.date.good())
    put(s, "start undefined");
  else if (n == 0)
    put(s, from);
  else
    putf(s, "%s to %s", from, to);
  put(s, "</tspan></text>\n");
  putf(s, "<text class=\"s\" x=\"%d\" y=\"54\">", left);
  putf(s, "sampling ");
  put_span(s, d.sampling);
  putf(s, ", %lld sample%s, %d channel%s", n, n == 1 ? "" : "s", k, k == 1 ? "" : "s");
  if (!d.latitude.empty() || !d.longitude.empty()) {
    put(s, ", latitude ");
    put_escaped(s, d.latitude);
    put(s, ", longitude ");
    put_escaped(s, d.longitude);
  }
  if (!d.comment.empty()) {
    put(s, ", ");
    put_escaped(s, d.comment);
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
    const long long step = d.sampling;
    a.timed = d.date.good() && step > 0;
    if (a.timed) {
      // Held well inside the 64-bit count, so that from + span + step cannot overflow.
      a.from = d.date - DT::date(0);
      a.span = n <= (LLONG_MAX / 4) / step ? n * step : LLONG_MAX / 4;
      a.step = time_step(a.span);
    } else {
      a.from = 0;
      a.span = n;
      a.step = std::max(1LL, std::llround(nice_step(static_cast<double>(n), 10)));
    }
    const int ncols = static_cast<int>(std::min<long long>(plot_width, n));
    const std::vector<channel_picture> pics = scan(d, ncols);
    for (int c = 0; c < k; ++c)
      draw_panel(s, *d.chans[static_cast<std::size_t>(c)], pics[static_cast<std::size_t>(c)], a,
                 top + c * panel_step, n, c == k - 1);
    draw_time_labels(s, a, top + (k - 1) * panel_step + plot_height);
  }
  put(s, "</svg>\n");
  std::fwrite(s.data(), 1, s.size(), out);
}

}  // namespace info
