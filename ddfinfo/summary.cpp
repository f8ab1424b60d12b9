#include "ddfinfo/summary.h"

#include <algorithm>

#include "ddfinfo/grid.h"
#include "ddfinfo/texts.h"

namespace ddfinfo {

namespace detail {

std::string label(const chan& c) {
  return c.unit.empty() ? c.name : c.name + " [" + c.unit + "]";
}

}  // namespace detail

namespace {

std::string time_or(const DT::date& t, int dec, const char* none) {
  char buf[40];
  return DT::iso_text(buf, t, dec) > 0 ? std::string(buf) : std::string(none);
}

std::string value_or(double v, int code, const char* none) {
  char buf[32];
  if (!defined(v)) return none;
  value_text(buf, v, code);
  return buf;
}

// The share of defined samples in percent, cut (not rounded) to two
// decimals, so that 100.00 means every sample and 0.00 none.
std::string percent(long long defined, long long length) {
  char buf[32];
  if (length <= 0) return "-";
  if (defined > 0 && defined * 10000 < length) return "<0.01";
  const long long hundredths = defined * 10000 / length;
  std::snprintf(buf, sizeof buf, "%lld.%02lld", hundredths / 100, hundredths % 100);
  return buf;
}

// A header line "key  value"; the lines of a multi-line value are indented alike.
void header_line(std::FILE* out, const char* key, const std::string& value) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = value.find('\n', from);
    const std::string part = value.substr(from, end == std::string::npos ? end : end - from);
    if (part.empty())
      std::fprintf(out, "%s\n", key);
    else
      std::fprintf(out, "%-10s %s\n", key, part.c_str());
    if (end == std::string::npos) break;
    key = "";
    from = end + 1;
  }
}

// The gap list shared by the channels `who` (their labels, joined).
void write_gaps(std::FILE* out, const iddf& d, const std::string& who, const channel_summary& s,
                int maxgaps) {
  const int dec = decimals(d);
  long long missing = 0;
  for (const gap& g : s.gaps) missing += g.count;
  const bool some = maxgaps > 0 && s.gaps.size() > static_cast<std::size_t>(maxgaps);
  std::fprintf(out, "\ngaps in %s: %zu gap%s, %lld sample%s (%s) in all%s\n", who.c_str(),
               s.gaps.size(), s.gaps.size() == 1 ? "" : "s", missing, missing == 1 ? "" : "s",
               steps(d, missing).get().c_str(), some ? "; the longest:" : "");
  std::vector<gap> shown = s.gaps;
  if (some) {
    // The longest first; among equal ones the earlier first.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const gap& a, const gap& b) { return a.count > b.count; });
    shown.resize(static_cast<std::size_t>(maxgaps));
  }
  for (const gap& g : shown)
    std::fprintf(out, "  %s - %s  %10d sample%s  %s\n",
                 time_or(point(d, g.first), dec, "?").c_str(),
                 time_or(point(d, static_cast<long long>(g.first) + g.count - 1), dec, "?").c_str(),
                 g.count, g.count == 1 ? " " : "s", steps(d, g.count).get().c_str());
  if (some) std::fprintf(out, "  ... and %zu more\n", s.gaps.size() - shown.size());
}

}  // namespace

std::vector<channel_summary> summarize(iddf& d) {
  const std::size_t nc = d.chans.size();
  std::vector<channel_summary> s(nc);
  std::vector<long long> run(nc, -1);  // first index of the open run of undefined samples
  grid_reader g(d);
  while (g.next()) {
    for (std::size_t k = 0; k < nc; ++k) {
      const double* v = g.values(static_cast<int>(k));
      channel_summary& c = s[k];
      long long r = run[k];
      for (int i = 0; i < g.count(); ++i) {
        const double x = v[i];
        if (!defined(x)) {
          if (r < 0) r = static_cast<long long>(g.first()) + i;
          continue;
        }
        if (r >= 0) {
          c.gaps.push_back({static_cast<int>(r), static_cast<int>(g.first() + i - r)});
          r = -1;
        }
        if (c.defined == 0) {
          c.min = c.max = x;
        } else {
          c.min = std::min(c.min, x);
          c.max = std::max(c.max, x);
        }
        c.sum += x;
        ++c.defined;
      }
      run[k] = r;
    }
  }
  for (std::size_t k = 0; k < nc; ++k)
    if (run[k] >= 0)
      s[k].gaps.push_back({static_cast<int>(run[k]), static_cast<int>(d.length - run[k])});
  return s;
}

void write_summary(std::FILE* out, iddf& d, const std::vector<channel_summary>& s, int maxgaps) {
  const int dec = decimals(d);
  header_line(out, "dataset", d.basename + iddf::ext);
  header_line(out, "site", d.site);
  header_line(out, "latitude", d.latitude);
  header_line(out, "longitude", d.longitude);
  header_line(out, "height", d.height);
  header_line(out, "comment", d.comment);
  header_line(out, "start", time_or(d.date, dec, "(undefined)"));
  header_line(out, "end",
              d.length > 0 ? time_or(point(d, d.length - 1), dec, "(undefined)")
                           : std::string("(no samples)"));
  header_line(out, "sampling", DT::time(d.sampling).get());
  header_line(out, "length", std::to_string(d.length) + " samples");

  // The channel table, its columns as wide as their widest text.
  const std::vector<std::string> titles = {"channel", "name", "unit", "code", "defined",
                                           "%",       "min",  "max",  "mean"};
  std::vector<std::vector<std::string>> rows;
  for (std::size_t k = 0; k < d.chans.size(); ++k) {
    const chan& c = *d.chans[k];
    const channel_summary& cs = s[k];
    const bool any = cs.defined > 0;
    const double mean = any ? cs.sum / static_cast<double>(cs.defined) : UNDEF::undef();
    rows.push_back({std::to_string(c.channel), c.name, c.unit,
                    c.code >= 0 && c.code <= 4 ? chan::cod[c.code] : "-",
                    std::to_string(cs.defined) + "/" + std::to_string(d.length),
                    percent(cs.defined, d.length), any ? value_or(cs.min, c.code, "-") : "-",
                    any ? value_or(cs.max, c.code, "-") : "-", value_or(mean, c.code, "-")});
  }
  std::vector<std::size_t> width(titles.size());
  for (std::size_t j = 0; j < titles.size(); ++j) {
    width[j] = titles[j].size();
    for (const auto& r : rows) width[j] = std::max(width[j], r[j].size());
  }
  // Names and units are text, left-aligned; the rest are numbers.
  auto line = [&](const std::vector<std::string>& r) {
    std::string text;
    for (std::size_t j = 0; j < r.size(); ++j) {
      const std::string pad(width[j] - r[j].size(), ' ');
      const bool left = j == 1 || j == 2 || j == 3;
      text += j == 0 ? "" : "  ";
      text += left ? r[j] + pad : pad + r[j];
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::fprintf(out, "%s\n", text.c_str());
  };
  std::fprintf(out, "\n");
  line(titles);
  for (const auto& r : rows) line(r);

  for (std::size_t k = 0; k < d.chans.size(); ++k) {
    const chan& c = *d.chans[k];
    if (c.Status() > 0)
      std::fprintf(out, "\nchannel %d (%s): %s: %s\n", c.channel, c.name.c_str(),
                   chan_status_text(c.Status()), c.path.c_str());
  }
  // A missing line of the instrument leaves the same gap in every channel: one list.
  std::vector<bool> done(d.chans.size(), false);
  for (std::size_t k = 0; k < d.chans.size(); ++k) {
    if (done[k] || s[k].gaps.empty()) continue;
    std::string who = detail::label(*d.chans[k]);
    for (std::size_t j = k + 1; j < d.chans.size(); ++j) {
      if (done[j] || s[j].gaps != s[k].gaps) continue;
      who += ", " + detail::label(*d.chans[j]);
      done[j] = true;
    }
    write_gaps(out, d, who, s[k], maxgaps);
  }
}

}  // namespace ddfinfo
