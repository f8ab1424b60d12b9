/*
 * Computes each channel's defined count, range, sum and gaps in one streaming pass over a series,
 * then writes them as a text report. summarize walks the series_reader block by block and carries
 * each channel's open run of undefined samples from one block into the next, so a gap that spans
 * blocks stays one gap. write_summary takes that result and the read faults. It prints the header
 * lines, a channel table, the faults, and gap lists that merge channels with equal gap vectors;
 * sums must be indexed like s.channels.
 */
#include "ddfinfo/summary.h"

#include <algorithm>
#include <string>

#include "ddfinfo/texts.h"
#include "text/number.h"

namespace ddfinfo {

namespace {

// Undefined values, such as the mean of a channel with no defined sample, print as `none`.
std::string value_or(double v, int code, const char* none) {
  char buf[text::number_size];
  if (!defined(v)) return none;
  value_text(buf, v, code);
  return buf;
}

// A header line "key  value"; the lines of a multi-line value are indented alike.
void header_line(std::FILE* out, const char* key, const std::string& value) {
  // With key "comment" and value "a\nb" the output is "comment    a" and then "           b",
  // because later lines use an empty key padded to ten; an empty part prints the key alone.
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = value.find('\n', from);
    // For the last part the length npos makes substr take the rest of the value.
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
void write_gaps(std::FILE* out, const series& s, const std::string& who, const channel_summary& cs,
                int maxgaps) {
  const int dec = decimals(s);
  long long missing = 0;
  for (const gap& g : cs.gaps) missing += g.count;
  // The list is cut only when maxgaps is positive and exceeded; otherwise every gap is shown in
  // time order.
  const bool some = maxgaps > 0 && cs.gaps.size() > static_cast<std::size_t>(maxgaps);
  std::fprintf(out, "\ngaps in %s: %zu gap%s, %lld sample%s (%s) in all%s\n", who.c_str(),
               cs.gaps.size(), cs.gaps.size() == 1 ? "" : "s", missing, missing == 1 ? "" : "s",
               steps(s, missing).get().c_str(), some ? "; the longest:" : "");
  // A copy, so that sorting never reorders cs.gaps, which the callers compare for equality.
  std::vector<gap> shown = cs.gaps;
  if (some) {
    // The longest first; among equal ones the earlier first.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const gap& a, const gap& b) { return a.count > b.count; });
    // For example, counts 3, 5, 5, 1 with maxgaps 2 keep both 5s in their time order, and the
    // report ends with "... and 2 more".
    shown.resize(static_cast<std::size_t>(maxgaps));
  }
  // The word "sample " keeps the width of "samples", so the step column stays aligned.
  for (const gap& g : shown)
    std::fprintf(out, "  %s - %s  %10lld sample%s  %s\n",
                 time_or(point(s, g.first), dec, "?").c_str(),
                 time_or(point(s, g.first + g.count - 1), dec, "?").c_str(), g.count,
                 g.count == 1 ? " " : "s", steps(s, g.count).get().c_str());
  if (some) std::fprintf(out, "  ... and %zu more\n", cs.gaps.size() - shown.size());
}

}  // namespace

std::vector<channel_summary> summarize(const series& s, std::vector<read_fault>& faults) {
  const std::size_t nc = s.channels.size();
  std::vector<channel_summary> sums(nc);
  // A value of -1 means no run is open; otherwise it holds the absolute sample index.
  std::vector<long long> run(nc, -1);  // first index of the open run of undefined samples
  series_reader g(s);
  while (g.next()) {
    for (std::size_t k = 0; k < nc; ++k) {
      const double* v = g.values(static_cast<int>(k));
      channel_summary& c = sums[k];
      long long r = run[k];
      for (int i = 0; i < g.count(); ++i) {
        const double x = v[i];
        if (!defined(x)) {
          // Indices are absolute: the block's first index plus the offset within the block.
          if (r < 0) r = g.first() + i;
          continue;
        }
        if (r >= 0) {
          // A run opened at 10 and closed by a defined sample at 13 gives the gap {10, 3}.
          c.gaps.push_back({r, g.first() + i - r});
          r = -1;
        }
        // The first defined sample seeds min and max, so the 0 defaults never win.
        if (c.defined == 0) {
          c.min = c.max = x;
        } else {
          c.min = std::min(c.min, x);
          c.max = std::max(c.max, x);
        }
        c.sum += x;
        ++c.defined;
      }
      // The run is stored back so that the next block continues it.
      run[k] = r;
    }
  }
  for (std::size_t k = 0; k < nc; ++k)
    if (run[k] >= 0) sums[k].gaps.push_back({run[k], s.length - run[k]});
  // The faults are taken only after the reader has gone through every block.
  faults = g.faults();
  return sums;
}

void write_summary(std::FILE* out, const series& s, const std::vector<channel_summary>& sums,
                   const std::vector<read_fault>& faults, int maxgaps) {
  const int dec = decimals(s);
  header_line(out, "dataset", s.basename + iddf::ext);
  header_line(out, "site", s.site);
  header_line(out, "latitude", s.latitude);
  header_line(out, "longitude", s.longitude);
  header_line(out, "height", s.height);
  header_line(out, "comment", s.comment);
  header_line(out, "start", time_or(s.start, dec, "(undefined)"));
  // End is the point of the last sample; a series of length 0 has none.
  header_line(out, "end",
              s.length > 0 ? time_or(point(s, s.length - 1), dec, "(undefined)")
                           : std::string("(no samples)"));
  header_line(out, "sampling", DT::time(s.sampling).get());
  header_line(out, "length", std::to_string(s.length) + " samples");

  // The channel table; names, units and codes are text, the rest numbers.
  std::vector<std::vector<std::string>> rows;
  for (std::size_t k = 0; k < s.channels.size(); ++k) {
    const channel_info& c = s.channels[k];
    const channel_summary& cs = sums[k];
    const bool any = cs.defined > 0;
    // With no defined sample the mean is undefined, so value_or prints "-".
    const double mean = any ? cs.sum / static_cast<double>(cs.defined) : UNDEF::undef();
    // Min and max stay at 0 without defined samples, hence the "-" guards; unknown codes show "-".
    rows.push_back({std::to_string(c.number), c.name, c.unit,
                    ddf_code::is_known(c.code) ? chan::cod[c.code] : "-",
                    std::to_string(cs.defined) + "/" + std::to_string(s.length),
                    percent_text(cs.defined, s.length), any ? value_or(cs.min, c.code, "-") : "-",
                    any ? value_or(cs.max, c.code, "-") : "-", value_or(mean, c.code, "-")});
  }
  std::fprintf(out, "\n");
  // Name, unit and code are left-aligned; the counts and values are right-aligned.
  write_table(out, {"channel", "name", "unit", "code", "defined", "%", "min", "max", "mean"}, rows,
              {false, true, true, true, false, false, false, false, false});

  for (const read_fault& f : faults) std::fprintf(out, "\n%s\n", fault_text(f).c_str());
  // A missing line of the instrument leaves the same gap in every channel: one list.
  std::vector<bool> done(s.channels.size(), false);
  for (std::size_t k = 0; k < s.channels.size(); ++k) {
    if (done[k] || sums[k].gaps.empty()) continue;
    std::string who = label(s.channels[k].name, s.channels[k].unit);
    for (std::size_t j = k + 1; j < s.channels.size(); ++j) {
      // Vectors match only when every gap has the same first index and count, in the same order.
      if (done[j] || sums[j].gaps != sums[k].gaps) continue;
      who += ", " + label(s.channels[j].name, s.channels[j].unit);
      done[j] = true;
    }
    write_gaps(out, s, who, sums[k], maxgaps);
  }
}

}  // namespace ddfinfo
