#include "ddfinfo/series.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>

#include "ddfinfo/means.h"
#include "ddfinfo/minute_filter.h"
#include "ddfinfo/texts.h"
#include "text/time.h"

namespace ddfinfo {

const char* const filtered_minute_mark =
    "Filtered 1-minute values (00:15-01:45) from 1 second samples";

const char* const hourly_mean_mark =
    "Hourly means of the 1-minute values of minutes 00-59, centred at hh:29:30";
const char* const daily_mean_mark =
    "Daily means of the 1-minute values of minutes 00:00-23:59 UT, centred at 11:59:30";
const char* const adjusted_mark = "Adjusted values, data type ";

bool is_mark(const std::string& line) {
  return line == filtered_minute_mark || line == hourly_mean_mark || line == daily_mean_mark ||
         line.compare(0, std::strlen(adjusted_mark), adjusted_mark) == 0;
}

namespace {

// The first line of text (line ends "\n" or "\r\n", dropped) for which
// `match` is true, or nullopt.
template <class F>
std::optional<std::string_view> find_line(std::string_view text, F match) {
  std::size_t at = 0;
  for (;;) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::size_t stop = end;
    if (stop > at && text[stop - 1] == '\r') --stop;
    const std::string_view line = text.substr(at, stop - at);
    if (match(line)) return line;
    if (end == text.size()) return std::nullopt;
    at = end + 1;
  }
}

// True when one line of text is exactly line.
bool has_line(const std::string& text, std::string_view line) {
  return find_line(text, [&](std::string_view l) { return l == line; }).has_value();
}

// The first line of text that starts with `start`, or "".
std::string line_starting(const std::string& text, std::string_view start) {
  const auto found =
      find_line(text, [&](std::string_view l) { return l.substr(0, start.size()) == start; });
  return found ? std::string(*found) : std::string();
}

// ": " and the system's words for an error number; "" for 0.
std::string reason_part(int error) {
  return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

// The reason_part of the error behind a dataset's status, "" where no system
// call failed. A header that is no regular file is refused by a check of the
// opened file, whose error number says nothing more.
std::string system_reason(const iddf& d) {
  return d.Status() == ddf_status::header_not_regular ? "" : reason_part(d.Error());
}

// The first dataset's part of the series.
void take_first(series& s, const std::string& name, const iddf& d) {
  s.name = name;
  s.basename = d.basename;
  s.site = d.site;
  s.latitude = d.latitude;
  s.longitude = d.longitude;
  s.height = d.height;
  s.comment = d.comment;
  s.start = d.date;
  s.sampling = d.sampling;
  for (const auto& c : d.chans) s.channels.push_back({c->channel, c->name, c->unit, c->code});
  const bool from_seconds = has_line(s.comment, filtered_minute_mark);
  s.filtered = s.sampling == DT::time(minute) && from_seconds;
  s.digital_sampling = s.filtered ? DT::time(second) : s.sampling;
  if ((s.sampling == DT::time(hourly.length) && has_line(s.comment, hourly_mean_mark)) ||
      (s.sampling == DT::time(daily.length) && has_line(s.comment, daily_mean_mark))) {
    s.mean_length = s.sampling;
    s.digital_sampling = DT::time(from_seconds ? second : minute);
  }
  s.adjusted_note = line_starting(s.comment, adjusted_mark);
  if (!s.adjusted_note.empty())
    for (const char* t : data_types)
      if (s.adjusted_note.compare(std::strlen(adjusted_mark), std::strlen(t), t) == 0 &&
          s.adjusted_note[std::strlen(adjusted_mark) + std::strlen(t)] == ':')
        s.data_type = t;
}

// Why a later dataset does not fit the first, or "".
std::string misfit(const series& s, const iddf& d) {
  if (d.sampling != s.sampling)
    return "its sampling " + DT::time(d.sampling).get() + " differs from the first dataset's " +
           DT::time(s.sampling).get();
  if (d.Channels() != static_cast<int>(s.channels.size()))
    return "it has " + std::to_string(d.Channels()) + " channels, the first dataset " +
           std::to_string(s.channels.size());
  for (std::size_t k = 0; k < s.channels.size(); ++k) {
    const chan& c = *d.chans[k];
    const channel_info& f = s.channels[k];
    if (c.name != f.name || c.unit != f.unit)
      return "its channel " + std::to_string(k + 1) + " is \"" + label(c.name, c.unit) +
             "\", the first dataset's \"" + label(f.name, f.unit) + "\"";
  }
  // Variation and adjusted values never share a series: a baseline would be
  // added to some of its values twice, or to some not at all.
  if (line_starting(d.comment, adjusted_mark).empty() != s.adjusted_note.empty())
    return s.adjusted_note.empty() ? "its values are adjusted, the first dataset's are not"
                                   : "its values are not adjusted, the first dataset's are";
  if (s.sampling <= 0) return "the sampling is not positive";
  if (!d.date.good() || !s.start.good()) return "the start is undefined";
  if ((d.date - s.start) % s.sampling != 0)
    return "its grid does not line up with the first dataset's: its start " +
           text::utc_text(d.date) + " is not a whole number of samplings from " +
           text::utc_text(s.start);
  return "";
}

}  // namespace

std::string fault_text(const read_fault& f) {
  if (f.channel == 0) return f.path + ": " + ddf_status_text(f.status);
  return "channel " + std::to_string(f.channel) + " (" + f.name +
         "): " + chan_status_text(f.status) + ": " + f.path + reason_part(f.error);
}

std::string join(const std::vector<std::string>& names, series& out) {
  out = series();
  long long lowest = 0, end = 0;  // grid indices from the first dataset's start
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    iddf d;
    if (!d.open(name))
      return name + ": " + ddf_status_text(d.Status()) +
             (d.Entry().empty() ? "" : ": " + d.Entry()) + system_reason(d);
    long long offset = 0;
    if (i == 0) {
      take_first(out, name, d);
    } else {
      const std::string why = misfit(out, d);
      if (!why.empty()) return name + ": " + why;
      offset = (d.date - out.start) / out.sampling;
    }
    out.sources.push_back({name, d.basename, offset, d.length});
    lowest = std::min(lowest, offset);
    end = std::max(end, offset + d.length);
    out.files.push_back(d.basename + iddf::ext);
    for (const auto& c : d.chans) out.files.push_back(c->path);
  }
  // Index 0 is the earliest start.
  for (source& src : out.sources) src.offset -= lowest;
  if (lowest < 0) out.start = out.start + steps(out, lowest);
  out.length = end - lowest;
  return "";
}

std::vector<read_fault> check_files(const series& s) {
  std::vector<read_fault> faults;
  for (const source& src : s.sources) {
    iddf d;
    if (!d.open(src.basename)) continue;  // the reading tells it, as for a file not opened
    for (const auto& c : d.chans) {
      const int status = c->check();
      const bool not_opened = status == ddf_status::data_file_open_failed;
      if (not_opened || status == ddf_status::data_file_short ||
          status == ddf_status::data_file_not_regular)
        faults.push_back(
            {src.name, c->channel, c->name, status, c->path, not_opened ? c->Error() : 0});
    }
  }
  return faults;
}

std::string cut(series& s, const DT::date& from, const DT::date& until) {
  if (!from.good() && !until.good()) return "";
  if (!s.start.good()) return "the start is undefined";
  if (s.sampling <= 0) return "the sampling is not positive";
  const long long step = s.sampling;
  const long long first = from.good() ? ceil_div(from - s.start, step) : 0;
  long long end = until.good() ? ceil_div(until - s.start, step) : s.length;
  end = std::max(end, first);
  s.start = point(s, first);
  s.length = end - first;
  for (source& src : s.sources) src.offset -= first;
  return "";
}

std::string adjust(series& s, const std::vector<station::baseline_point>& points,
                   const std::string (&x_y_z)[station::calibrated_count],
                   const std::string& data_type) {
  if (!s.adjusted_note.empty()) return "the values are adjusted already";
  auto a = std::make_shared<adjustment>();
  a->points = points;
  for (int c = 0; c < station::calibrated_count; ++c) {
    a->channel[c] = -1;
    for (std::size_t k = 0; k < s.channels.size() && a->channel[c] < 0; ++k)
      if (s.channels[k].name == x_y_z[c]) a->channel[c] = static_cast<int>(k);
    if (a->channel[c] < 0) return "no channel is named " + x_y_z[c];
  }
  s.data_type = data_type;
  s.adjusted_note = adjusted_mark + data_type + ": baseline of " + std::to_string(points.size()) +
                    (points.size() == 1 ? " point at " : " points from ") +
                    text::utc_text(points.front().at) +
                    (points.size() == 1 ? "" : " to " + text::utc_text(points.back().at)) +
                    ", interpolated linearly in time";
  s.adjust = std::move(a);
  return "";
}

std::string to_means(series& s, long long period) {
  if (s.sampling != DT::time(minute))
    return "means are made from one-minute values, and the sampling is " +
           DT::time(s.sampling).get();
  if (!s.start.good()) return "the start is undefined";
  const long long start = s.start.count();  // microseconds since the epoch
  if (start % minute != 0) return "the one-minute grid is not on whole minutes";
  auto minutes = std::make_shared<series>(s);
  const long long end = start + s.length * minute;  // just past the last minute
  const long long first = start / period * period;  // start of the period of the first minute
  s.start = DT::date(first);
  s.sampling = DT::time(period);
  s.length = s.length > 0 ? (end - first - 1) / period + 1 : 0;
  s.mean_length = period;
  s.filter_minutes = false;
  s.filtered = false;
  for (channel_info& c : s.channels) c.code = ddf_code::f4;
  s.minutes = std::move(minutes);
  return "";
}

std::string to_minutes(series& s) {
  if (s.sampling != DT::time(second))
    return "one-minute values are filtered from one-second samples, and the sampling is " +
           DT::time(s.sampling).get();
  if (!s.start.good()) return "the start is undefined";
  const long long start = s.start.count();  // microseconds since the epoch
  if (start % second != 0) return "the one-second grid is not on whole seconds";
  const long long end = start + s.length * second;  // just past the last sample
  const long long first = ceil_div(start, minute) * minute;
  const long long count = first < end ? (end - 1 - first) / minute + 1 : 0;
  const long long skip = (first - start) / second;  // source samples before the first centre
  for (source& src : s.sources) src.offset -= skip;
  s.start = DT::date(first);
  s.sampling = DT::time(minute);
  s.length = count;
  s.filter_minutes = true;
  s.filtered = true;
  s.digital_sampling = DT::time(second);
  for (channel_info& c : s.channels) c.code = ddf_code::f4;
  return "";
}

long long ceil_div(long long a, long long b) {
  const long long q = a / b;
  return q * b < a ? q + 1 : q;
}

DT::date point(const series& s, long long i) {
  if (!s.start.good()) return DT::date();
  return s.start + steps(s, i);
}

DT::time steps(const series& s, long long count) {
  return DT::time(DT::sat_mul(s.sampling, count));
}

int decimals(const series& s) {
  const long long start = s.start.count();  // microseconds since the epoch
  const long long step = s.sampling;
  if (start % second == 0 && step % second == 0) return 0;
  if (start % 1000 == 0 && step % 1000 == 0) return 3;
  return 6;
}

// ---------------------------------------------------------------- reading

series_reader::series_reader(const series& ser)
    : s(ser),
      channels(static_cast<int>(ser.channels.size())),
      open(ser.sources.size()),
      given_up(ser.sources.size(), false) {
  // The chunk buffers stay small: a run is short, and every page of them
  // costs a fault the first time it is touched. About 256 KiB of values per
  // chunk, whatever the number of channels; with the minute filter, that
  // many source samples for four channels.
  if (s.filter_minutes) {
    per = 128;  // minutes per chunk
    raw_per = seconds_per_minute * (per - 1) + filter_width;
    raw.reset(new double[static_cast<std::size_t>(std::max(1, channels)) *
                         static_cast<std::size_t>(raw_per)]);
  } else {
    per = std::max(1024, (1 << 15) / std::max(1, channels));
    raw_per = per;
  }
  out.reset(
      new double[static_cast<std::size_t>(std::max(1, channels)) * static_cast<std::size_t>(per)]);
  if (s.adjust) baseline = std::make_unique<station::baseline_cursor>(s.adjust->points);
  if (s.mean_length > 0 && s.minutes) {
    minute_reader = std::make_unique<series_reader>(*s.minutes);
    const mean_period& period = s.mean_length == daily.length ? daily : hourly;
    means = std::make_unique<mean_accumulator>(period, channels, s.start);
  }
}

series_reader::~series_reader() = default;

bool series_reader::next() {
  if (next_at >= s.length) return false;
  at = next_at;
  n = static_cast<int>(std::min<long long>(per, s.length - next_at));
  next_at += n;
  if (means) return next_means();
  if (s.filter_minutes) {
    read_sources(seconds_per_minute * at - filter_half,
                 seconds_per_minute * (n - 1) + filter_width);
    filter(n);
  } else {
    read_sources(at, n);
  }
  return true;
}

bool series_reader::next_means() {
  // Rows of means until this chunk's are all made: each minute chunk closes
  // the periods it passes, and the minutes' end closes the rest.
  const std::size_t wanted = static_cast<std::size_t>(n) * static_cast<std::size_t>(channels);
  std::vector<const double*> columns(static_cast<std::size_t>(channels));
  while (rows.size() < wanted) {
    if (!minute_reader->next()) {
      means->finish(point(s, s.length), rows);
      break;
    }
    for (int k = 0; k < channels; ++k)
      columns[static_cast<std::size_t>(k)] = minute_reader->values(k);
    means->add(point(*s.minutes, minute_reader->first()), columns.data(), minute_reader->count(),
               rows);
  }
  fault_list = minute_reader->faults();
  const double undef = UNDEF::undef();
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < channels; ++k) {
      const std::size_t r = static_cast<std::size_t>(i) * channels + k;
      out[static_cast<std::size_t>(k) * per + i] = r < rows.size() ? rows[r] : undef;
    }
  rows.erase(rows.begin(),
             rows.begin() + static_cast<std::ptrdiff_t>(std::min(wanted, rows.size())));
  return true;
}

void series_reader::add_baseline(double* buf, int stride, long long from, int count) {
  // The sources' grid: one second apart when they are filtered to minutes.
  const DT::time step = s.filter_minutes ? DT::time(second) : s.sampling;
  double* x_y_z[station::calibrated_count];
  for (int c = 0; c < station::calibrated_count; ++c)
    x_y_z[c] = buf + static_cast<std::size_t>(s.adjust->channel[c]) * stride;
  for (int i = 0; i < count; ++i) {
    const double* b = baseline->at(s.start + DT::time(DT::sat_mul(step, from + i)));
    for (int c = 0; c < station::calibrated_count; ++c)
      if (defined(x_y_z[c][i])) x_y_z[c][i] += b[c];
  }
}

void series_reader::read_sources(long long from, int count) {
  double* buf = s.filter_minutes ? raw.get() : out.get();
  const double undef = UNDEF::undef();
  // Index i of channel k's values of the range.
  const auto value = [&](int k, long long i) {
    return buf + static_cast<std::size_t>(k) * raw_per + static_cast<std::size_t>(i);
  };
  bool touched = false;  // a dataset has given values to this range
  for (std::size_t j = 0; j < s.sources.size(); ++j) {
    const source& src = s.sources[j];
    const long long lo = std::max(from, src.offset);
    const long long hi = std::min(from + count, src.offset + src.length);
    if (lo >= hi || given_up[j]) continue;
    if (!open[j]) {
      auto d = std::make_unique<iddf>();
      if (!d->open(src.basename) || d->Channels() != channels) {
        // Read once when joined, unreadable now: its samples stay undefined.
        given_up[j] = true;
        fault_list.push_back({src.name, 0, "", d->Status(), src.basename + iddf::ext});
        continue;
      }
      open[j] = std::move(d);
    }
    const int m = static_cast<int>(hi - lo);
    const int p = static_cast<int>(lo - src.offset);  // index in the dataset
    for (int k = 0; k < channels; ++k) {
      chan& c = *open[j]->chans[static_cast<std::size_t>(k)];
      double* dest = value(k, lo - from);
      if (!touched) {
        // The first dataset to reach the range writes every value of its
        // stretch, defined or not; the rest of the range is undefined so far.
        std::fill(value(k, 0), dest, undef);
        std::fill(value(k, hi - from), value(k, count), undef);
        c.read(m, dest, p);
      } else {
        // A later dataset wins where it is defined.
        scratch.resize(static_cast<std::size_t>(m));
        c.read(m, scratch.data(), p);
        for (int i = 0; i < m; ++i)
          if (defined(scratch[static_cast<std::size_t>(i)]))
            dest[i] = scratch[static_cast<std::size_t>(i)];
      }
      if (c.Status() > 0 &&
          std::find(faulted.begin(), faulted.end(), std::make_pair(j, k)) == faulted.end()) {
        faulted.emplace_back(j, k);
        fault_list.push_back({src.name, c.channel, c.name, c.Status(), c.path});
      }
    }
    touched = true;
    // A dataset this range has passed is closed at once, its data files
    // with it; one that reaches on stays open for the next range.
    if (src.offset + src.length <= from + count) open[j].reset();
  }
  if (!touched)
    for (int k = 0; k < channels; ++k) std::fill(value(k, 0), value(k, count), undef);
  if (baseline) add_baseline(buf, raw_per, from, count);
}

void series_reader::filter(int count) {
  for (int k = 0; k < channels; ++k) {
    const double* r = raw.get() + static_cast<std::size_t>(k) * raw_per;
    double* o = out.get() + static_cast<std::size_t>(k) * per;
    for (int j = 0; j < count; ++j) o[j] = filtered_minute(r + seconds_per_minute * j);
  }
}

}  // namespace ddfinfo
