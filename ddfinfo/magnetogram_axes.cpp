#include "ddfinfo/magnetogram_axes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ddfinfo/svg_text.h"
#include "text/number.h"
#include "text/time.h"

namespace ddfinfo::detail {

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
  char* end = nullptr;
  if (std::fabs(v) < 1e9 && step_digit >= -6) {
    end = text::fixed(out, out + text::number_size - 1, v, std::max(0, -step_digit));
  } else {
    const int digit = v == 0 ? step_digit : static_cast<int>(std::floor(std::log10(std::fabs(v))));
    end = text::significant(out, v, std::clamp(digit - step_digit + 1, 1, 17));
  }
  *end = '\0';
}

namespace {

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

}  // namespace

long long time_step(long long span) {
  for (const long long s : time_steps)
    if (static_cast<double>(span) / static_cast<double>(s) <= most_ticks) return s;
  for (long long s = 10 * day; s <= LLONG_MAX / 50; s *= 10)
    for (const long long m : {1, 2, 5})
      if (static_cast<double>(span) / static_cast<double>(m * s) <= most_ticks) return m * s;
  return LLONG_MAX / 4;
}

namespace {

// The text of a time tick: "hh:mm", with seconds and decimals as the step
// needs them, or the date for steps of a day and more.
int time_label(char* out, long long t, long long step) {
  if (step >= day) return text::date_text(out, DT::date(t));
  char iso[DT::iso_text_size];
  int decimals = 0;
  for (long long s = step; s < second && decimals < 6; s *= 10) ++decimals;
  const int n = DT::iso_text(iso, DT::date(t), decimals);
  if (n == 0) {
    out[0] = '\0';
    return 0;
  }
  const int len = step >= 60 * second ? 5 : n - 11;
  std::memcpy(out, iso + 11, static_cast<std::size_t>(len));
  out[len] = '\0';
  return len;
}

}  // namespace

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
      char date[DT::iso_text_size];
      text::date_text(date, DT::date(v));
      put(out, "<text class=\"x\" x=\"");
      put_tenths(out, tenths(x));
      putf(out, "\" y=\"%d\">%s</text>\n", y + 32, date);
      last_date = x;
    }
  }
  putf(out, "<text class=\"x\" x=\"%d\" y=\"%d\">%s</text>\n", left + plot_width / 2, y + 50,
       a.timed ? "time (UT)" : "sample index (the start time is undefined)");
}

}  // namespace ddfinfo::detail
