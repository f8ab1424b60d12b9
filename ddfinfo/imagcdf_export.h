// The ImagCDF export: the series as INTERMAGNET's CDF exchange format, the
// vector elements X, Y and Z and the temperature T of the station's channels.
// The file is laid out before the series is read, and each chunk of values
// goes to its place as the series streams by, so memory stays flat however
// long the series is.
#ifndef TARVEX_DDFINFO_IMAGCDF_EXPORT_H
#define TARVEX_DDFINFO_IMAGCDF_EXPORT_H

#include <string>
#include <vector>

#include "datetime/dts.h"
#include "ddfinfo/series.h"
#include "station/station.h"

namespace ddfinfo {

// What the station settings give an ImagCDF file beyond the series.
struct imagcdf_station {
  // The names of the channels X, Y, Z and T; by default the compiled ones.
  std::string channels[station::channel_count];
  // The Institution; "" for the series' site (no station file given).
  std::string institution;
  // Where T is measured: its FIELDNAM is "Temperature " and this.
  std::string temperature_location;

  imagcdf_station();  // the compiled station values, institution ""
};

// The ImagCDF values of a station file's settings: its channel names, its
// institution (by default its station name) and T's location.
imagcdf_station imagcdf_station_of(const station::settings& s);

// The PublicationDate: `epoch` seconds after 1970-01-01 00:00:00 UTC, the
// text of SOURCE_DATE_EPOCH (decimal digits alone), or the time of the call
// when `epoch` is null. False for any other text, a time before 1972 (where
// TT2000 times begin), or a count past the dates of DT::date.
bool publication_date(const char* epoch, DT::date& at);

// True when path can take an ImagCDF file, which is written in place: a
// regular file, a path not there yet, or another file that can seek (such as
// /dev/null). False for "-", a pipe, a socket or a terminal.
bool seekable_target(const std::string& path);

// Writes the series as ImagCDF to fd (which must accept pwrite) with the IAGA
// code `code` and the PublicationDate `published`; the PublicationLevel
// follows the series' data type (1 variation, 2 provisional, 3
// quasi-definitive, 4 definitive). Returns "" when written, else why not:
// then the file holds nothing usable. `left_out` gets the names of the
// channels that are not exported ("F, G"; "" for none), `faults` the data
// files that could not be read (their samples are written undefined).
std::string write_imagcdf(int fd, const series& s, const imagcdf_station& st,
                          const std::string& code, const DT::date& published, std::string& left_out,
                          std::vector<read_fault>& faults);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_IMAGCDF_EXPORT_H
