// Hourly and daily means of one-minute values by the rule of the international
// networks: the arithmetic mean of the one-minute values of minutes 00 to 59 of
// a UT hour (00:00 to 23:59 of a UT day), defined only when at least 90 % of
// those minutes are defined, in double precision.
//
// The means are made as the minutes stream past, a chunk at a time, so a year
// of minutes costs one sum and one count per channel, never the year itself.
#ifndef TARVEX_DDFINFO_MEANS_H
#define TARVEX_DDFINFO_MEANS_H

#include <vector>

#include "datetime/dts.h"
#include "ddfinfo/series.h"

namespace ddfinfo {

// The periods of the means.
struct mean_period {
  long long length;  // microseconds: a whole number of minutes
  int least;         // the defined one-minute values a mean needs: 90 % of its minutes
};
const mean_period hourly = {60 * minute, 54};  // 54 of 60
const mean_period daily = {day, 1296};         // 1296 of 1440

// The start of the period that holds the defined point t: hours and days are
// counted whole from the date library's epoch, 1 March of year 0, 00:00 UT.
DT::date period_start(const mean_period& period, const DT::date& t);

// Means of one or more channels over consecutive periods, from one-minute
// values fed in time order. Each period gives one row: a value per channel,
// in channel order, that is the mean of the channel's defined minutes of the
// period, or UNDEF::undef() when fewer than `least` of them are defined. A
// minute belongs to the period that holds its time stamp; the minutes of a
// period that are never fed (outside the series or the window, or passed over
// between two calls) count as undefined.
class mean_accumulator {
 public:
  // Periods from the one holding the defined point `from` on.
  mean_accumulator(const mean_period& period, int channels, const DT::date& from);

  // Feeds `minutes` minutes stamped at `at`, `at` + 1 minute, ...: channel k's
  // value of minute j is values[k][j], undefined as UNDEF::undef() or NaN. The
  // stamps go on from those of earlier calls; minutes stamped in a period that
  // is already closed, or before the first period, are passed over. Appends to
  // `out` the row of every period that this closes: each period before the
  // one of a fed minute, and the one whose last minute is fed.
  void add(const DT::date& at, const double* const* values, int minutes, std::vector<double>& out);

  // Closes every period up to the one holding the moment before `until` (and
  // the one open, if any of its minutes were fed), appending their rows.
  void finish(const DT::date& until, std::vector<double>& out);

  // The start of the period whose row is appended next.
  DT::date next_start() const { return DT::date(current_ * period_.length); }

 private:
  void close(std::vector<double>& out);  // appends the row of the open period, opens the next

  mean_period period_;
  long long current_;         // the open period: its start over its length
  bool fed_ = false;          // a minute of the open period was fed
  std::vector<double> sum_;   // per channel: the sum of its defined minutes in the open period
  std::vector<int> defined_;  // per channel: their count
};

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_MEANS_H
