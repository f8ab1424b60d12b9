#include "ddfinfo/days.h"

#include <algorithm>

#include "ddfinfo/texts.h"
#include "text/time.h"

namespace ddfinfo {

namespace {

struct day_count {
  long long defined = 0;
  long long gaps = 0;
  bool in_gap = false;  // the day's last sample so far is undefined
};

}  // namespace

std::string write_days(std::FILE* out, const series& s, std::vector<read_fault>& faults) {
  if (!s.start.good()) return "the start is undefined";
  if (s.sampling <= 0) return "the sampling is not positive";
  const long long start = s.start.count();  // microseconds since the epoch
  const long long step = s.sampling;
  const std::size_t nc = s.channels.size();

  // Columns: the date, then per channel its share and its gaps.
  std::vector<std::string> titles = {"date"};
  std::vector<int> width = {10};
  for (const channel_info& c : s.channels) {
    titles.push_back(c.name + " %");
    titles.push_back(c.name + " gaps");
    width.push_back(std::max<int>(6, static_cast<int>(titles[titles.size() - 2].size())));
    width.push_back(std::max<int>(4, static_cast<int>(titles.back().size())));
  }
  std::string line;
  auto cell = [&](std::size_t j, const std::string& text) {
    if (j > 0) line += "  ";
    const std::string pad(
        static_cast<std::size_t>(width[j]) - std::min<std::size_t>(text.size(), width[j]), ' ');
    line += j == 0 ? text + pad : pad + text;
  };
  auto emit = [&]() {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
    line.clear();
  };
  for (std::size_t j = 0; j < titles.size(); ++j) cell(j, titles[j]);
  emit();

  // Every day is counted whole: the grid points of the day that lie before
  // the series' first index or after its last are undefined samples, so a
  // series that starts after 00:00 or ends before 24:00 leaves gaps.
  std::vector<day_count> counts(nc);
  long long day_no = start / day;  // the day of the samples being counted
  // Grid index of the first point at or after the start of day d; below 0
  // for the day of the series' start when the series starts after 00:00.
  auto first_of = [&](long long d) { return ceil_div(d * day - start, step); };
  long long day_first = first_of(day_no);  // the counted day's first grid index
  long long boundary = first_of(day_no + 1);
  if (day_first < 0)
    for (day_count& c : counts) c = {0, 1, true};  // the day opens with a gap
  auto finish_day = [&](long long end) {
    char date[DT::iso_text_size];
    text::date_text(date, DT::date(day_no * day));
    cell(0, date);
    for (std::size_t k = 0; k < nc; ++k) {
      // The day's grid points after the series: one more gap unless the
      // series ends in one.
      if (end < boundary && !counts[k].in_gap) ++counts[k].gaps;
      cell(2 * k + 1, percent_text(counts[k].defined, boundary - day_first));
      cell(2 * k + 2, std::to_string(counts[k].gaps));
      counts[k] = day_count();
    }
    emit();
  };

  series_reader g(s);
  while (g.next()) {
    for (int i = 0; i < g.count();) {
      const long long index = g.first() + i;
      if (index >= boundary) {
        finish_day(index);
        day_no = (start + index * step) / day;
        day_first = first_of(day_no);
        boundary = first_of(day_no + 1);
      }
      // The samples of this chunk up to the day's end.
      const int stop = static_cast<int>(std::min<long long>(g.count(), boundary - g.first()));
      for (std::size_t k = 0; k < nc; ++k) {
        const double* v = g.values(static_cast<int>(k));
        day_count& c = counts[k];
        for (int j = i; j < stop; ++j) {
          if (defined(v[j])) {
            ++c.defined;
            c.in_gap = false;
          } else if (!c.in_gap) {
            ++c.gaps;
            c.in_gap = true;
          }
        }
      }
      i = stop;
    }
  }
  if (s.length > 0) finish_day(s.length);
  faults = g.faults();
  return "";
}

}  // namespace ddfinfo
