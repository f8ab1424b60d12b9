// The calibration history: the factors holding at a time, the stretches of a
// file's time range, and the record of the applied factors in the comment.
#include <algorithm>

#include "station/station.h"
#include "station/texts.h"

namespace station {
namespace {

// The number of periods that start at or before t: the period holding at t is
// the one before that index, and none holds when it is 0.
std::size_t started_by(const settings& s, const DT::date& t) {
  const auto after = std::upper_bound(
      s.calibration.begin(), s.calibration.end(), t,
      [](const DT::date& time, const calibration_period& p) { return time < p.from; });
  return static_cast<std::size_t>(after - s.calibration.begin());
}

void widen(const float (&factor)[calibrated_count], double out[channel_count]) {
  for (int k = 0; k < calibrated_count; ++k) out[k] = static_cast<double>(factor[k]);
  out[calibrated_count] = static_cast<double>(compiled_factor[calibrated_count]);
}

void compiled(double out[channel_count]) {
  for (int k = 0; k < channel_count; ++k) out[k] = static_cast<double>(compiled_factor[k]);
}

// "X*50.19 Y*51.36 Z*56.53 from 2022-01-01T00:00:00Z"
std::string record(const calibration_period& p) {
  std::string text;
  for (int k = 0; k < calibrated_count; ++k) {
    text += detail::channel_key[k];
    text += '*';
    text += detail::number_text(p.factor[k]);
    text += ' ';
  }
  return text + "from " + utc_text(p.from);
}

}  // namespace

bool factors_at(const settings& s, const DT::date& t, double factor[channel_count]) {
  if (s.calibration.empty()) {
    compiled(factor);
    return true;
  }
  const std::size_t n = started_by(s, t);
  if (n == 0) return false;
  widen(s.calibration[n - 1].factor, factor);
  return true;
}

std::vector<factor_span> factor_spans(const settings& s, const DT::date& first,
                                      const DT::date& last) {
  std::vector<factor_span> spans;
  if (s.calibration.empty()) {
    spans.push_back({first, {}});
    compiled(spans.back().factor);
    return spans;
  }
  std::size_t n = started_by(s, first);
  if (n == 0) return spans;
  spans.push_back({first, {}});
  widen(s.calibration[n - 1].factor, spans.back().factor);
  for (; n < s.calibration.size() && s.calibration[n].from <= last; ++n) {
    spans.push_back({s.calibration[n].from, {}});
    widen(s.calibration[n].factor, spans.back().factor);
  }
  return spans;
}

const double* factor_cursor::seek(const DT::date& t) {
  if (t < spans_[current_].from) {
    // Back in time: the last stretch before the current one that starts at or before t.
    const auto after = std::upper_bound(
        spans_.begin(), spans_.begin() + static_cast<std::ptrdiff_t>(current_), t,
        [](const DT::date& time, const factor_span& span) { return time < span.from; });
    current_ = after == spans_.begin() ? 0 : static_cast<std::size_t>(after - spans_.begin()) - 1;
  } else {
    while (current_ + 1 < spans_.size() && spans_[current_ + 1].from <= t) ++current_;
  }
  return spans_[current_].factor;
}

std::string dataset_comment(const settings& s, const DT::date& first, const DT::date& last) {
  std::string text = s.comment;
  if (s.calibration.empty()) return text;
  // The period holding at first (or the first period, when first is before it)
  // up to the last one starting at or before last.
  const std::size_t at_first = started_by(s, first);
  const std::size_t begin = at_first == 0 ? 0 : at_first - 1;
  const std::size_t end = std::max(started_by(s, last), at_first);
  for (std::size_t i = begin; i < end; ++i) {
    if (!text.empty()) text += "; ";
    text += record(s.calibration[i]);
  }
  return text;
}

std::string first_period_text(const settings& s) {
  return s.calibration.empty() ? "" : "from " + utc_text(s.calibration.front().from);
}

}  // namespace station
