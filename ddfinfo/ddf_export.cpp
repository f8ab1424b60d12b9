#include "ddfinfo/ddf_export.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "ddfinfo/export_file.h"

namespace ddfinfo {

namespace {

// Creates the dataset `base` with the header values and the channels of the
// series; "" or why not. stored: the samples each channel holds already (0
// for channels that are yet to be written).
std::string start(ddf& out, const series& s, const std::string& base, const std::string& comment,
                  int stored) {
  if (!out.create(base)) return "the dataset cannot be created";
  out.Site(s.site).Latitude(s.latitude).Longitude(s.longitude).Height(s.height);
  out.Comment(comment).Date(s.start).Sampling(s.sampling).Length(static_cast<int>(s.length));
  for (const channel_info& c : s.channels) {
    chan* ch = out.add(c.number, ddf_code::f4, 0);
    if (ch == nullptr) return "two channels have the number " + std::to_string(c.number);
    ch->Name(c.name).Unit(c.unit);
    ch->length = stored;
  }
  return "";
}

std::string data_file(const std::string& base, int channel) {
  return base + "." + std::to_string(channel);
}

// Writes every sample of the series into the dataset `temp`; "" or why not.
std::string write_samples(const series& s, const std::string& temp, const std::string& comment,
                          std::vector<read_fault>& faults) {
  ddf out;
  const std::string why = start(out, s, temp, comment, 0);
  if (!why.empty()) return why;
  series_reader g(s);
  while (g.next())
    for (std::size_t k = 0; k < s.channels.size(); ++k)
      if (out.write(s.channels[k].number, g.count(), g.values(static_cast<int>(k))) > 0)
        return std::strerror(errno != 0 ? errno : EIO);
  faults = g.faults();
  if (!out.close(0)) return std::strerror(errno != 0 ? errno : EIO);
  return "";
}

// Writes the header of `base` for data files already in place: the writer's
// channels are described, never written, so it opens no data file.
std::string write_header(const series& s, const std::string& base, const std::string& comment) {
  ddf out;
  const std::string why = start(out, s, base, comment, static_cast<int>(s.length));
  if (!why.empty()) return why;
  if (!out.close(0)) return std::strerror(errno != 0 ? errno : EIO);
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
  std::vector<std::string> targets = {base + iddf::ext};
  for (const channel_info& c : s.channels) targets.push_back(data_file(base, c.number));
  for (const std::string& t : targets)
    if (is_one_of(t, s.files)) return t + " is a file of a source dataset";

  std::string comment = s.comment;
  if (s.filter_minutes && comment.find(filtered_minute_mark) == std::string::npos)
    comment += (comment.empty() ? "" : "\n") + std::string(filtered_minute_mark);

  // A name of its own beside the target, reserved by an empty file.
  std::string temp = base + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  auto clean = [&]() {
    std::remove((temp + iddf::ext).c_str());
    for (const channel_info& c : s.channels) std::remove(data_file(temp, c.number).c_str());
    std::remove(temp.c_str());
  };
  std::string why = write_samples(s, temp, comment, faults);
  if (!why.empty()) {
    clean();
    return why;
  }
  // The new dataset is complete: the old header goes first, so that it never
  // describes the new data files.
  if (std::remove((base + iddf::ext).c_str()) != 0 && errno != ENOENT) why = std::strerror(errno);
  for (std::size_t k = 0; why.empty() && k < s.channels.size(); ++k) {
    const int number = s.channels[k].number;
    if (std::rename(data_file(temp, number).c_str(), data_file(base, number).c_str()) != 0)
      why = std::strerror(errno);
  }
  if (why.empty()) why = write_header(s, base, comment);
  clean();
  return why;
}

}  // namespace ddfinfo
