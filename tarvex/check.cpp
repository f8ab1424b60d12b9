/*
 * Builds the one-line text of a station's settings: site, optional IAGA code and height,
 * coordinates, then each channel with an optional unit, the calibration periods and the baseline
 * points. Both lists go through one helper that counts the items and, when there are any, adds
 * their times, read through an accessor the caller passes.
 */
#include "tarvex/check.h"

#include "tarvex/messages.h"

namespace tarvex {
namespace {

// "N things" and, when there are any, ", from FIRST to LAST" (", WORD FIRST"
// for one).
template <class T, class When>
std::string history(const std::vector<T>& items, const char* what, const char* word, When when) {
  std::string text = counted(items.size(), what);
  if (items.size() == 1) {
    text += std::string(", ") + word + ' ' + station::utc_text(when(items.front()));
  } else if (items.size() > 1) {
    // Takes the first and last entries in stored order, not the earliest and latest times, so an
    // unsorted list shows its ends as stored.
    text += ", from " + station::utc_text(when(items.front())) + " to " +
            station::utc_text(when(items.back()));
  }
  return text;
}

}  // namespace

std::string station_summary(const station::settings& s) {
  std::string text = "site \"" + s.site + '"';
  if (!s.iaga_code.empty()) text += " (" + s.iaga_code + ')';
  text += ", " + s.latitude + " N " + s.longitude + " E";
  if (!s.height.empty()) text += ", height " + s.height + " m";
  text += "; channels ";
  for (int k = 0; k < station::channel_count; ++k) {
    if (k > 0) text += ", ";
    text += s.channels[k].name;
    if (!s.channels[k].unit.empty()) text += " [" + s.channels[k].unit + ']';
  }
  text += "; ";
  if (s.calibration.empty()) {
    text += "no calibration periods (the compiled factors)";
  } else {
    text += history(s.calibration, "calibration period", "from",
                    [](const station::calibration_period& p) { return p.from; });
  }
  // Baselines have no separate empty branch: with none, only the count is shown, with no times.
  text += "; " + history(s.baselines, "baseline point", "at",
                         [](const station::baseline_point& p) { return p.at; });
  return text;
}

}  // namespace tarvex
