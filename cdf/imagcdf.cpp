/*
 * Turns ImagCDF values into a CDF description and streams it through the inner writer w. open
 * checks the values, builds fixed global attributes, one double variable per element and per
 * temperature, and DataTimes last, then keeps first, sampling and records for later. append passes
 * data samples on in blocks, and finish derives every time stamp and appends them before finishing
 * w. The calls go open, appends, finish, and a failure of the values stays in own for every later
 * call.
 */
#include "cdf/imagcdf.h"

#include <algorithm>
#include <cmath>

#include "datetime/ascii.h"
#include "datetime/tt2000.h"

namespace cdf {

namespace {

const char* const time_variable = "DataTimes";
// append and finish each convert through a stack buffer of this many 8-byte values, 8192 bytes,
// however many samples there are.
const std::size_t block_size = 1024;  // values converted at a time

// The ranges of valid values, FILLVAL outside each.
struct quantity {
  const char* units;
  double min, max;
};
const quantity field{"nT", -79999.0, 79999.0};
const quantity angle{"Degrees of arc", -360.0, 360.0};   // D and I
const quantity temperature{"Celsius", -273.15, 1000.0};  // no sensor is colder or hotter

// The variable attributes of a data variable, in their order.
std::vector<variable_entry> data_attributes(const std::string& fieldnam, const quantity& q,
                                            const std::string& label) {
  // lay_out numbers variable attributes in the order they first appear, so this order fixes their
  // numbers after the globals.
  return {
      {"FIELDNAM", text(fieldnam)},          {"UNITS", text(q.units)},
      {"FILLVAL", number(imagcdf_fill)},     {"VALIDMIN", number(q.min)},
      {"VALIDMAX", number(q.max)},           {"DEPEND_0", text(time_variable)},
      {"DISPLAY_TYPE", text("time_series")}, {"LABLAXIS", text(label)},
  };
}

bool good_elements(const std::string& elements) {
  for (char c : elements)
    if (!ascii::is_upper(c)) return false;
  // An empty list fails; "XYZ" passes and "xyz" does not.
  return !elements.empty();
}

// The time stamp of record i.
DT::date stamp(const DT::date& first, const DT::time& sampling, long long i) {
  return first + DT::time(DT::sat_mul(i, sampling));
}

}  // namespace

status imagcdf_contents(const imagcdf& h, contents& out) {
  if (!is_iaga_code(h.iaga_code) || !good_elements(h.elements) ||
      h.publication_level < min_publication_level || h.publication_level > max_publication_level ||
      h.sampling <= 0 || h.records < 0 || h.records > max_records)
    return status::bad_imagcdf;
  long long published = 0, t = 0;
  // Stamps grow with the record number, so converting the first and the last shows that every
  // stamp converts; t only receives the results. With no records, only the first stamp is checked.
  if (!DT::tt2000(h.publication_date, published) || !DT::tt2000(h.first, t) ||
      (h.records > 0 && !DT::tt2000(stamp(h.first, h.sampling, h.records - 1), t)))
    return status::time_not_tt2000;

  out = contents();
  out.leap_seconds_last_updated = DT::leap_seconds_last_updated;
  // A single digit: level 3 gives "3", and the range check above keeps it a digit.
  const std::string level(1, static_cast<char>('0' + h.publication_level));
  out.globals = {
      {"FormatDescription", {text("INTERMAGNET CDF Format")}},
      {"FormatVersion", {text("1.2")}},
      {"Title", {text("Geomagnetic time series data")}},
      {"IagaCode", {text(h.iaga_code)}},
      {"ElementsRecorded", {text(h.elements)}},
      {"PublicationLevel", {text(level)}},
      {"PublicationDate", {time(published)}},
      {"ObservatoryName", {text(h.observatory_name)}},
      {"Latitude", {number(h.latitude)}},
      {"Longitude", {number(h.longitude)}},
      {"Elevation", {number(h.elevation)}},
      {"Institution", {text(h.institution)}},
  };
  if (!h.sensor_orientation.empty())
    out.globals.push_back({"VectorSensOrient", {text(h.sensor_orientation)}});
  out.globals.push_back({"StandardLevel", {text("None")}});
  out.globals.push_back({"Source", {text("institute")}});

  for (char e : h.elements) {
    const std::string letter(1, e);
    const quantity& q = e == 'D' || e == 'I' ? angle : field;
    out.variables.push_back({"GeomagneticField" + letter, cdf_double, h.records,
                             data_attributes("Geomagnetic Field Element " + letter, q, letter)});
  }
  for (std::size_t k = 0; k < h.temperatures.size(); ++k) {
    // Numbered from 1: temperatures[0] becomes Temperature1 with the label T1.
    const std::string n = std::to_string(k + 1);
    out.variables.push_back(
        {"Temperature" + n, cdf_double, h.records,
         data_attributes("Temperature " + h.temperatures[k], temperature, "T" + n)});
  }
  // Kept last, so its index equals the number of data variables, which open and finish rely on.
  out.variables.push_back({time_variable, cdf_time_tt2000, h.records, {}});
  return status::ok;
}

status imagcdf_writer::open(int fd, const imagcdf& h) {
  if (own != status::ok) return own;
  contents c;
  own = imagcdf_contents(h, c);
  if (own != status::ok) return own;
  columns = c.variables.size() - 1;
  first = h.first;
  sampling = h.sampling;
  records = h.records;
  return w.open(fd, c);
}

status imagcdf_writer::append(std::size_t k, const double* values, std::size_t n) {
  if (own != status::ok) return own;
  // The time stamps are the writer's own column, not one to append to.
  if (k >= columns) return own = columns == 0 ? status::out_of_order : status::bad_append;
  double block[block_size];
  for (std::size_t done = 0; done < n;) {
    const std::size_t m = std::min(block_size, n - done);
    for (std::size_t j = 0; j < m; ++j) {
      const double v = values[done + j];
      block[j] = std::isfinite(v) ? v : imagcdf_fill;
    }
    // A failure of w is returned but not kept in own; state() still reports it through w. Blocks
    // already appended stay appended.
    if (const status s = w.append(k, block, m); s != status::ok) return s;
    done += m;
  }
  return status::ok;
}

status imagcdf_writer::finish() {
  if (own != status::ok) return own;
  long long block[block_size];
  for (long long i = 0; i < records;) {
    const std::size_t m = static_cast<std::size_t>(std::min<long long>(block_size, records - i));
    // Every stamp lies between the first and the last, which open() checked.
    // A block without a leap second inside has evenly spaced stamps: its
    // first and last are counted, the others follow; one with a leap second
    // is counted stamp by stamp.
    long long last = 0;
    DT::tt2000(stamp(first, sampling, i), block[0]);
    DT::tt2000(stamp(first, sampling, i + static_cast<long long>(m) - 1), last);
    // sampling counts microseconds: one second, 1000000, gives a step of 1000000 *
    // DT::tt2000_per_microsecond.
    const long long step = static_cast<long long>(sampling) * DT::tt2000_per_microsecond;
    // For example, 1024 one-second stamps with no leap second span 1023 steps; a leap second
    // inside adds one TT2000 second and fails this test.
    if (last - block[0] == step * static_cast<long long>(m - 1)) {
      for (std::size_t j = 1; j < m; ++j) block[j] = block[j - 1] + step;
    } else {
      for (std::size_t j = 1; j < m; ++j) DT::tt2000(stamp(first, sampling, i + j), block[j]);
    }
    i += static_cast<long long>(m);
    // Column index columns is DataTimes, after every data variable.
    if (const status s = w.append(columns, block, m); s != status::ok) return s;
  }
  return w.finish();
}

}  // namespace cdf
