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

  std::vector<day_count> counts(nc);
  long long day_no = start / day;  // the day of the samples being counted
  long long day_first = 0;         // index of its first sample in the series
  // Index of the first sample of the day after d (d is not before the start's day).
  auto next_day = [&](long long d) { return ((d + 1) * day - start + step - 1) / step; };
  long long boundary = next_day(day_no);
  auto finish_day = [&](long long end) {
    char date[DT::iso_text_size];
    text::date_text(date, DT::date(day_no * day));
    cell(0, date);
    for (std::size_t k = 0; k < nc; ++k) {
      cell(2 * k + 1, percent_text(counts[k].defined, end - day_first));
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
        day_first = index;
        boundary = next_day(day_no);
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
