#include "ddfinfo/ddf_export.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "dataset/place.h"
#include "ddfinfo/export_file.h"
#include "ddfinfo/means.h"

namespace ddfinfo {

namespace {

// Creates the dataset `base` with the header values and the channels of the
// series; "" or why not.
std::string start(ddf& out, const series& s, const std::string& base, const std::string& comment) {
  if (!out.create(base)) return "the dataset cannot be created";
  out.Site(s.site).Latitude(s.latitude).Longitude(s.longitude).Height(s.height);
  out.Comment(comment).Date(s.start).Sampling(s.sampling).Length(static_cast<int>(s.length));
  for (const channel_info& c : s.channels) {
    chan* ch = out.add(c.number, ddf_code::f4, 0);
    if (ch == nullptr) return "two channels have the number " + std::to_string(c.number);
    ch->Name(c.name).Unit(c.unit);
  }
  return "";
}

// The system's description of a dataset's error number; EIO's for a failure
// that has none.
std::string description(int error) {
  return std::strerror(error != 0 ? error : EIO);
}

// Writes every sample of the series into the dataset `base`; "" or why not.
std::string write_samples(const series& s, const std::string& base, const std::string& comment,
                          std::vector<read_fault>& faults) {
  ddf out;
  const std::string why = start(out, s, base, comment);
  if (!why.empty()) return why;
  series_reader g(s);
  while (g.next())
    for (std::size_t k = 0; k < s.channels.size(); ++k)
      if (out.write(s.channels[k].number, g.count(), g.values(static_cast<int>(k))) > 0)
        return description(out.Error());
  faults = g.faults();
  if (!out.close(ddf_kind::text)) return description(out.Error());
  return "";
}

}  // namespace

std::string write_ddf(const series& s, const std::string& target, std::vector<read_fault>& faults) {
  iddf name;
  name.ddffile(target);
  const std::string base = name.basename;
  if (!s.start.good()) return "the start is undefined";
  if (s.sampling <= 0) return "the sampling is not positive";
  if (s.length <= 0) return "the series has no samples";
  if (s.length > INT_MAX) return "the series is longer than a dataset can be";
  std::vector<int> numbers;
  for (const channel_info& c : s.channels) numbers.push_back(c.number);
  std::vector<std::string> targets = ddf_place::files(base, numbers);
  std::rotate(targets.begin(), targets.end() - 1, targets.end());  // the header named first
  for (const std::string& t : targets)
    if (is_one_of(t, s.files)) return t + " is a file of a source dataset";

  // The comment keeps what the values are, so that the dataset's own exports say it.
  std::string comment = s.comment;
  const auto mark = [&](const std::string& line) {
    if (!line.empty() && comment.find(line) == std::string::npos)
      comment += (comment.empty() ? "" : "\n") + line;
  };
  const bool from_seconds = s.filter_minutes || (s.minutes && s.minutes->filter_minutes) ||
                            (s.mean_length > 0 && s.digital_sampling == DT::time(second));
  if (from_seconds) mark(filtered_minute_mark);
  mark(s.adjusted_note);
  if (s.mean_length == hourly.length) mark(hourly_mean_mark);
  if (s.mean_length == daily.length) mark(daily_mean_mark);

  // A private folder of its own beside the target, named like it; those that
  // killed exports of the same target left go first.
  const std::string prefix = common_errors::strfile(base) + ".";
  ddf_place::remove_leftovers(base, prefix);
  ddf_place::staged made;
  if (!made.stage(base, numbers, prefix)) return description(made.Error());
  std::string why = write_samples(s, made.base(), comment, faults);
  if (!why.empty()) return why;
  if (!made.flush() || !made.put_in_place())
    return made.Status() == ddf_status::rename_failed ? made.why() : description(made.Error());
  made.drop();
  const std::string folder = common_errors::strpath(base);
  int error = 0;
  if (!ddf_place::flush_folder(folder.empty() ? "." : folder, error))
    return "the dataset is in place, but its folder cannot be flushed to disk: " +
           description(error);
  return "";
}

}  // namespace ddfinfo
