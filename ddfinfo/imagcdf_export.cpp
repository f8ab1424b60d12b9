#include "ddfinfo/imagcdf_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "cdf/imagcdf.h"

namespace ddfinfo {

namespace {

// The vector elements, in the order of ElementsRecorded, then the temperature.
const char* const elements = "XYZ";
const int element_count = station::calibrated_count;
const int temperature = station::channel_count - 1;  // T's index among the station's channels
const std::size_t block_size = 1024;                 // values converted at a time

// A number of a dataset header (latitude, longitude, height): the whole text,
// outer blanks dropped, must read as a finite number.
bool header_number(const std::string& text, double& v) {
  const std::size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return false;
  const std::size_t b = text.find_last_not_of(' ') + 1;
  const auto r = std::from_chars(text.data() + a, text.data() + b, v);
  return r.ec == std::errc() && r.ptr == text.data() + b && std::isfinite(v);
}

// The series channel named `name`: the first one; -1 when none is.
int channel_named(const series& s, const std::string& name) {
  for (std::size_t k = 0; k < s.channels.size(); ++k)
    if (s.channels[k].name == name) return static_cast<int>(k);
  return -1;
}

// The PublicationLevel of a series' data type: its place among data_types
// from 1; 0 for a type that is none of them.
int publication_level(const std::string& data_type) {
  const auto n = static_cast<int>(std::size(data_types));
  for (int k = 0; k < n; ++k)
    if (data_type == data_types[k]) return k + 1;
  return 0;
}

std::string failure(const cdf::imagcdf_writer& w) {
  if (w.state() == cdf::status::write_failed) return std::strerror(w.error());
  return cdf::status_text(w.state());
}

}  // namespace

imagcdf_station::imagcdf_station() {
  const station::settings compiled;
  for (int c = 0; c < station::channel_count; ++c) channels[c] = compiled.channels[c].name;
  temperature_location = compiled.temperature_location;
}

imagcdf_station imagcdf_station_of(const station::settings& s) {
  imagcdf_station st;
  for (int c = 0; c < station::channel_count; ++c) st.channels[c] = s.channels[c].name;
  st.institution = s.institution.empty() ? s.site : s.institution;
  st.temperature_location = s.temperature_location;
  return st;
}

bool publication_date(const char* epoch, DT::date& at) {
  const int unix_epoch[7] = {1, 1, 1970, 0, 0, 0, 0};  // day, month, year, h, min, s, us
  const long long origin = DT::count_of(unix_epoch, 0);
  long long seconds = 0;
  if (epoch == nullptr) {
    seconds = static_cast<long long>(std::time(nullptr));
  } else {
    const char* end = epoch + std::strlen(epoch);
    const auto r = std::from_chars(epoch, end, seconds);
    if (r.ec != std::errc() || r.ptr != end || epoch[0] < '0' || epoch[0] > '9') return false;
  }
  if (seconds < 0 || seconds > (DT::last_count - origin) / DT::second) return false;
  at = DT::date(origin + seconds * DT::second);
  long long tt2000 = 0;  // TT2000 times begin in 1972
  return DT::tt2000(at, tt2000);
}

bool seekable_target(const std::string& path) {
  if (path == "-") return false;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
    return true;  // a new file, or a fault the export itself names
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return false;
  // A device: ask it, without waiting on it or making it the controlling terminal.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return true;  // the export names why it cannot be opened
  const bool seeks = ::lseek(fd, 0, SEEK_CUR) >= 0;
  ::close(fd);
  return seeks;
}

std::string write_imagcdf(int fd, const series& s, const imagcdf_station& st,
                          const std::string& code, const DT::date& published, std::string& left_out,
                          std::vector<read_fault>& faults) {
  left_out.clear();
  if (!s.start.good()) return "the dataset start is undefined";
  if (::lseek(fd, 0, SEEK_CUR) < 0)
    return "the target cannot seek, and an ImagCDF file is written in place";

  // The series channel of each of X, Y, Z and T; T may be missing.
  int column_of[station::channel_count];
  for (int c = 0; c < station::channel_count; ++c) {
    column_of[c] = channel_named(s, st.channels[c]);
    if (column_of[c] < 0 && c < element_count)
      return std::string("no channel is named ") + st.channels[c] + ", the station's " +
             elements[c];
  }
  const int columns = column_of[temperature] < 0 ? element_count : element_count + 1;
  for (std::size_t k = 0; k < s.channels.size(); ++k) {
    if (std::find(column_of, column_of + columns, static_cast<int>(k)) != column_of + columns)
      continue;
    if (!left_out.empty()) left_out += ", ";
    left_out += s.channels[k].name.empty() ? "(no name)" : s.channels[k].name;
  }

  cdf::imagcdf h;
  if (!station::iaga_code(code, h.iaga_code)) return "the IAGA code must be three letters";
  h.elements = elements;
  if (columns > element_count) h.temperatures = {st.temperature_location};
  h.publication_level = publication_level(s.data_type);
  h.publication_date = published;
  h.observatory_name = s.site;
  if (!header_number(s.latitude, h.latitude))
    return "the dataset's latitude is not a number: \"" + s.latitude + '"';
  if (!header_number(s.longitude, h.longitude))
    return "the dataset's longitude is not a number: \"" + s.longitude + '"';
  if (s.height.find_first_not_of(' ') == std::string::npos)
    h.elevation = cdf::unknown_elevation;
  else if (!header_number(s.height, h.elevation))
    return "the dataset's height is not a number: \"" + s.height + '"';
  h.institution = st.institution.empty() ? s.site : st.institution;
  h.first = s.start;
  h.sampling = s.sampling;
  h.records = s.length;

  cdf::imagcdf_writer w;
  if (w.open(fd, h) != cdf::status::ok) return failure(w);
  // Undefined samples as NaN, which the writer stores as FILLVAL; a block at
  // a time, so nothing grows with the chunks of the series.
  const double undefined = std::numeric_limits<double>::quiet_NaN();
  double block[block_size];
  series_reader grid(s);
  while (grid.next()) {
    const auto n = static_cast<std::size_t>(grid.count());
    for (int j = 0; j < columns; ++j) {
      const double* v = grid.values(column_of[j]);
      for (std::size_t done = 0; done < n;) {
        const std::size_t m = std::min(block_size, n - done);
        for (std::size_t i = 0; i < m; ++i, ++done)
          block[i] = defined(v[done]) ? v[done] : undefined;
        if (w.append(static_cast<std::size_t>(j), block, m) != cdf::status::ok) return failure(w);
      }
    }
  }
  faults = grid.faults();
  if (w.finish() != cdf::status::ok) return failure(w);
  return "";
}

}  // namespace ddfinfo
