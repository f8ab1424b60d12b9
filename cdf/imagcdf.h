// ImagCDF 1.2, INTERMAGNET's exchange format on CDF: the global attributes,
// one CDF_DOUBLE variable per vector element (GeomagneticFieldX, ...) and per
// temperature (Temperature1, ...), each with its variable attributes, and one
// CDF_TIME_TT2000 variable DataTimes that every data variable names as its
// DEPEND_0: all of them share the same regular time stamps, each the start of
// its sample period. Written as it streams, like cdf::writer (see writer.h for
// the result convention and the file descriptor).
#ifndef TARVEX_CDF_IMAGCDF_H
#define TARVEX_CDF_IMAGCDF_H

#include <cstddef>
#include <string>
#include <vector>

#include "cdf/contents.h"
#include "cdf/status.h"
#include "cdf/writer.h"
#include "datetime/dts.h"

namespace cdf {

// FILLVAL of every data variable: the value of an undefined sample.
const double imagcdf_fill = 99999.0;
// The Elevation of an observatory whose height is not known.
const double unknown_elevation = 99999.0;

// PublicationLevel: 1 raw as recorded, 2 edited, 3 quasi-definitive, 4 final.
const int min_publication_level = 1;
const int max_publication_level = 4;

// The values an ImagCDF file is made of.
struct imagcdf {
  std::string iaga_code;         // IagaCode, e.g. "KRV" (see is_iaga_code)
  std::string elements = "XYZ";  // ElementsRecorded: one upper-case letter per vector element
  std::vector<std::string> temperatures;   // where each temperature is measured, in order
  int publication_level = 1;               // PublicationLevel
  DT::date publication_date;               // PublicationDate, UTC
  std::string observatory_name;            // ObservatoryName, not empty
  double latitude = 0;                     // degrees north
  double longitude = 0;                    // degrees east
  double elevation = unknown_elevation;    // metres
  std::string institution;                 // Institution, not empty
  std::string sensor_orientation = "XYZ";  // VectorSensOrient; left out when empty
  DT::date first;                          // UTC start of the first record's sample period
  DT::time sampling;                       // from one record to the next, > 0
  long long records = 0;                   // per variable, 0 .. max_records
};

// The description of the ImagCDF file of h. ok, bad_imagcdf or
// time_not_tt2000 (the publication date, the first or the last time stamp).
status imagcdf_contents(const imagcdf& h, contents& out);

class imagcdf_writer {
 public:
  // Lays out the file of h and writes its internal records to fd: the
  // statuses of imagcdf_contents and writer::open.
  status open(int fd, const imagcdf& h);
  // Appends n samples to column k: the vector elements in the order of
  // h.elements, then the temperatures. A value that is not finite (NaN for an
  // undefined sample) is written as imagcdf_fill. As writer::append.
  status append(std::size_t k, const double* values, std::size_t n);
  // Writes the time stamps of every record, then as writer::finish.
  status finish();

  status state() const { return own != status::ok ? own : w.state(); }
  int error() const { return w.error(); }

 private:
  writer w;
  status own = status::ok;  // a failure of the ImagCDF values, which sticks
  std::size_t columns = 0;  // data variables; DataTimes comes after them
  DT::date first;
  DT::time sampling;
  long long records = 0;
};

// True for an IAGA code: three ASCII letters or digits.
bool is_iaga_code(const std::string& code);

// The file name of ImagCDF data: "krv_20230324_000000_1.cdf", the IAGA code
// in lower case, the start to the resolution of the sampling (YYYYMMDD_HHMMSS
// below a minute, YYYYMMDD_HHMM below an hour, YYYYMMDD_HH below a day, else
// YYYYMMDD) and the publication level. "" for a code that is not an IAGA
// code, an undefined start, a sampling not above 0 or a level outside 1..4.
std::string imagcdf_name(const std::string& iaga_code, const DT::date& start,
                         const DT::time& sampling, int publication_level);

}  // namespace cdf

#endif  // TARVEX_CDF_IMAGCDF_H
