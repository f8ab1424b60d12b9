#include "tarvex/convert.h"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>
#include <vector>

#include "dataset/ddf.h"
#include "datetime/saturate.h"
#include "station/station.h"
#include "tarvex/channels.h"
#include "tarvex/csv.h"
#include "tarvex/folders.h"
#include "tarvex/value.h"
#include "tarvex/workspace.h"

namespace tarvex {
namespace {

using detail::undefined_value;

const int time_decimals = 3;       // of the start and end times reported
const std::size_t csv_ending = 4;  // ".csv"

// Grid samples written per ddf::write call.
const int chunk = 1 << 16;
// The largest grid: the count n is a signed 32-bit number.
const long long max_grid = INT_MAX;

// The channel numbers of every dataset: 1 to ls, in order.
std::vector<int> channel_numbers() {
  std::vector<int> numbers;
  for (int k = 0; k < ls; ++k) numbers.push_back(k + 1);
  return numbers;
}

// The grid and the samples in it, ready to be written.
struct grid {
  long long start = -1;  // DT::date count of the first grid position
  long long end = -1;    // DT::date count of the last time
  long long step = 0;    // microseconds between grid positions
  int n = 0;             // grid samples
};

// A sample in its channel's unit. An "f4" channel stores a value above the
// single-precision range as the undefined marker but one below it as negative
// infinity; such a value is no usable sample either way.
double calibrated(double value, double factor) {
  const double x = value * factor;
  return x < -static_cast<double>(UNDEF::maxValid) ? undefined_value() : x;
}

// Keeps the samples that lie on the grid, multiplies their values by the
// factors holding at their own time, turns their time into the grid position
// and orders them by position; samples of one position keep their table
// order, so that the later one is written last and stays.
void place(std::vector<sample>& table, const grid& g, station::factor_cursor& factors) {
  const auto outside = [&](const sample& s) { return s.t < g.start || s.t > g.end; };
  table.erase(std::remove_if(table.begin(), table.end(), outside), table.end());
  bool ordered = true;
  long long last = 0;
  for (sample& s : table) {
    const double* factor = factors.at(DT::date(s.t));
    for (int k = 0; k < ls; ++k) s.v[k] = calibrated(s.v[k], factor[k]);
    s.t = (s.t - g.start) / g.step;
    if (s.t < last) ordered = false;
    last = s.t;
  }
  if (!ordered) {
    std::stable_sort(table.begin(), table.end(),
                     [](const sample& a, const sample& b) { return a.t < b.t; });
  }
}

// Writes the four channels of the dataset, each in chunks of undefined
// markers with the placed samples in them. False on a write failure, with
// the system's error number in error (0 when the failure has none).
bool write_channels(ddf& set, const std::vector<sample>& table, int n,
                    const station::channel_label (&labels)[ls], std::vector<double>& buf,
                    int& error) {
  const double undef = undefined_value();
  error = 0;
  for (int k = 0; k < ls; ++k) {
    const int number = k + 1;
    chan* c = set.add(number, ddf_code::f4, 0);
    if (c == nullptr) return false;
    c->Name(labels[k].name).Unit(labels[k].unit);
    std::size_t i = 0;
    for (long long first = 0; first < n; first += chunk) {
      const int count = static_cast<int>(std::min<long long>(chunk, n - first));
      std::fill(buf.begin(), buf.begin() + count, undef);
      for (; i < table.size() && table[i].t < first + count; ++i) {
        buf[static_cast<std::size_t>(table[i].t - first)] = table[i].v[k];
      }
      if (set.write(number, count, buf.data()) != ddf_status::ready) {
        error = set.Error();
        return false;
      }
    }
    if (c->flush() != ddf_status::ready) {
      error = c->Error();
      return false;
    }
  }
  return true;
}

// The system's description of an error number for a message, or nothing
// when the failure has none.
std::string because(int error) {
  return error != 0 ? reason(error) : std::string();
}

// Reads the sample table of the CSV file a.file, with its progress lines;
// false after a failure, reported.
bool read_samples(const about& a, std::vector<sample>& table, messages& msgs) {
  if (!read_table(a.file, table, msgs, a.archive)) return false;
  msgs.out("30% ..........\nReading done!\nNumber of CSV samples: ", table.size(), '\n');
  if (table.empty()) {
    msgs.tell(a, "no data line (a line of six or more comma-separated fields)");
    return false;
  }
  return true;
}

// Start and end of the grid: the first and the last time, in table order,
// that is a date. False after a failure, reported.
bool find_window(const std::vector<sample>& table, const about& a, grid& g, messages& msgs) {
  for (const sample& s : table) {
    if (s.t >= 0) {
      g.start = s.t;
      break;
    }
  }
  for (auto s = table.rbegin(); s != table.rend(); ++s) {
    if (s->t >= 0) {
      g.end = s->t;
      break;
    }
  }
  if (g.start < 0) {
    msgs.tell(a, "no data line with a readable time");
    return false;
  }
  msgs.note("--- Start time : ", DT::date(g.start).getstr(time_decimals),
            "\n--- End time: ", DT::date(g.end).getstr(time_decimals), '\n');
  if (g.start >= g.end) {
    msgs.err("End time <= start time!\n");
    msgs.tell(a, "its last time " + station::utc_text(DT::date(g.end)) +
                     " is not after its first " + station::utc_text(DT::date(g.start)));
    return false;
  }
  return true;
}

// The samples whose time is readable but outside the span from the first to
// the last time: the grid drops them (a clock set back mid-file leaves most
// of a day outside it).
struct loss {
  std::size_t count = 0;
  long long earliest = 0, latest = 0;  // DT::date counts, when count > 0
};

loss find_loss(const std::vector<sample>& table, const grid& g) {
  loss l;
  for (const sample& s : table) {
    if (s.t < 0 || (s.t >= g.start && s.t <= g.end)) continue;
    l.earliest = l.count == 0 ? s.t : std::min(l.earliest, s.t);
    l.latest = l.count == 0 ? s.t : std::max(l.latest, s.t);
    ++l.count;
  }
  return l;
}

// The count of grid samples from start to end at the sampling interval, the
// warning on a surplus of CSV samples and the report of the samples the grid
// drops. False after a failure, reported.
bool count_grid(const DT::time& sampling, std::size_t samples, const loss& l, const about& a,
                grid& g, messages& msgs) {
  msgs.out("Sampling: ", sampling.get(), '\n');
  g.step = static_cast<long long>(sampling);
  const long long steps = g.step > 0 ? (g.end - g.start) / g.step : 0;
  if (g.step <= 0 || steps >= max_grid) {
    msgs.tell(a, "time span too long for one dataset (" + std::to_string(steps) + " s)");
    return false;
  }
  g.n = static_cast<int>(steps) + 1;
  if (static_cast<long long>(samples) > static_cast<long long>(g.n) + 1) {
    msgs.err("Error! The number of samples: ", samples, " > than EndTime-StartTime: ", g.n, '\n');
    if (l.count == 0) {
      msgs.tell(a,
                "more samples than seconds from its first to its last time: repeated seconds "
                "(the later line kept) or lines without a readable time");
    }
  }
  if (l.count > 0) {
    msgs.tell(a,
              std::to_string(l.count) +
                  (l.count == 1 ? " sample dropped, its time" : " samples dropped, their times") +
                  " outside the dataset's span " + station::utc_text(DT::date(g.start)) + " to " +
                  station::utc_text(DT::date(g.end)),
              "earliest " + station::utc_text(DT::date(l.earliest)) + ", latest " +
                  station::utc_text(DT::date(l.latest)));
  }
  msgs.out("Number of DDF samples: ", g.n, '\n');
  return true;
}

// The grid spans max_days days or less. False after a failure, reported
// with the first and last times and the search that finds their lines.
bool within_days(const grid& g, unsigned max_days, const about& a, messages& msgs) {
  if (g.end - g.start <= static_cast<long long>(max_days) * DT::day) return true;
  const std::string first = station::utc_text(DT::date(g.start));
  const std::string last = station::utc_text(DT::date(g.end));
  const std::size_t date_length = 10;  // YYYY-MM-DD, as the file's time stamps begin
  msgs.tell(a, "time span longer than " + std::to_string(max_days) + " days (--max-days): from " +
                   first + " to " + last + "; find the stray line with: grep -n -e '^" +
                   first.substr(0, date_length) + "' -e '^" + last.substr(0, date_length) + "' " +
                   a.file);
  return false;
}

// Writes the dataset out + base_name in full into a private folder of out
// (made); false after a failure, reported, with the folder removed.
bool write_dataset(const about& a, const std::string& out, const std::string& base_name,
                   const grid& g, const DT::time& sampling, const station::dataset_texts& header,
                   const std::vector<sample>& placed, std::vector<double>& buf, messages& msgs,
                   ddf_place::staged& made) {
  const std::string base = out + base_name;
  if (!made.stage(base, channel_numbers(), private_prefix)) {
    msgs.err("Blad utworzenia zbioru ddf : ", base, '\n');
    msgs.tell(a, "cannot create its dataset " + base, made.why());
    return false;
  }
  const bool written = [&] {
    ddf set;
    if (!set.create(made.base())) {
      msgs.err("Blad utworzenia zbioru ddf : ", base, '\n');
      msgs.tell(a, "cannot create its dataset " + base);
      return false;
    }
    msgs.out("Output: ", base, '\n');
    set.Date(DT::date(g.start))
        .Sampling(sampling)
        .Length(g.n)
        .Site(header.site)
        .Latitude(header.latitude)
        .Longitude(header.longitude)
        .Height(header.height)
        .Comment(header.comment);
    int error = 0;
    if (!write_channels(set, placed, g.n, header.channels, buf, error)) {
      msgs.err("Data writing error\n");
      msgs.tell(a, "cannot write its dataset " + base, because(error));
      return false;
    }
    msgs.out("Done!\n");
    if (!set.close(ddf_kind::text)) {
      msgs.tell(a, "cannot write the header " + base + iddf::ext, because(set.Error()));
      return false;
    }
    return true;
  }();
  if (!written) made.drop();
  return written;
}

}  // namespace

bool convert(const std::string& in, const std::string& work, const std::string& out,
             const std::string& name, const DT::time& sampling, unsigned max_days,
             const station::settings& station, messages& msgs, ddf_place::staged& made,
             conversion& result) {
  const std::string path = work + name;
  result = conversion();
  result.source = {path, archive_of(in, work, name)};
  const about& a = result.source;
  msgs.out("0% ..........\nReading: ", path, '\n');
  try {
    std::vector<sample> table;
    grid g;
    if (!read_samples(a, table, msgs) || !find_window(table, a, g, msgs)) return false;
    const loss dropped = find_loss(table, g);
    if (!count_grid(sampling, table.size(), dropped, a, g, msgs) ||
        !within_days(g, max_days, a, msgs)) {
      return false;
    }
    // Every sample placed on the grid needs the factors of its time; the
    // earliest of them is the one at the grid's start.
    std::vector<station::factor_span> spans = station::factor_spans(station, g.start, g.end);
    if (spans.empty()) {
      msgs.tell(a, "a sample before the first calibration period (" +
                       station::first_period_text(station) + "): " + station::utc_text(g.start));
      return false;
    }
    station::factor_cursor factors(std::move(spans));
    // Everything that needs memory is had before the dataset is created.
    const station::dataset_texts header = header_texts(station, g.start, g.n, sampling);
    std::vector<double> buf(static_cast<std::size_t>(std::min(g.n, chunk)));
    place(table, g, factors);
    result.dropped = dropped.count;
    return write_dataset(a, out, dataset_name(name), g, sampling, header, table, buf, msgs, made);
  } catch (const std::bad_alloc&) {
    msgs.tell(a, "not enough memory to convert it");
    return false;
  }
}

station::dataset_texts header_texts(const station::settings& station, const DT::date& start, int n,
                                    const DT::time& sampling) {
  // A header read back may hold any length and sampling: the span is held at
  // the 64-bit limits instead of overflowing.
  const long long span = n > 1 ? DT::sat_mul(n - 1LL, static_cast<long long>(sampling)) : 0;
  return station::dataset_header(station, start, start + DT::time(span));
}

std::string dataset_name(const std::string& csv_name) {
  return csv_name.substr(0, csv_name.size() - csv_ending);
}

}  // namespace tarvex
