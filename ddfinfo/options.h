// The command line of ddfinfo: its options, read into one struct.
#ifndef TARVEX_DDFINFO_OPTIONS_H
#define TARVEX_DDFINFO_OPTIONS_H

#include <string>
#include <vector>

#include "datetime/dts.h"

namespace ddfinfo {

// A fixed value scale of one magnetogram panel (--range CHANNEL=MIN:MAX).
struct value_range {
  std::string channel;  // channel name
  double min, max;      // min < max, both finite
};

struct options {
  int maxgaps = 10;  // gaps listed per channel; 0 all
  // Export targets; empty when not asked for.
  std::string csv, iaga2002, svg, ddf;
  std::string imagcdf;
  std::string iaga_code;         // three capital letters
  bool iaga_code_given = false;  // --iaga-code was given: it wins over a station file's
  bool station_code = false;     // the station file gave an iaga_code
  std::string config;            // the station file (--config); "" for none
  DT::date from, until;          // the window [from, until); undefined: open at that end
  bool minute = false;           // one-minute values
  bool hour = false;             // hourly means of the one-minute values
  bool day = false;              // daily means of the one-minute values
  bool adjusted = false;         // add the station file's baseline to X, Y and Z
  std::string data_type;  // IAGA-2002 Data Type as written ("Provisional"); "" for the default
  bool days = false;      // the table of days
  std::vector<value_range> ranges;
  std::vector<std::string> datasets;
  bool help = false, version = false;

  bool exports() const {
    return !csv.empty() || !iaga2002.empty() || !svg.empty() || !ddf.empty() || !imagcdf.empty();
  }
};

// Reads the arguments after the program name into o. Returns "" or the
// usage error in words.
std::string read_options(const std::vector<std::string>& args, options& o);

// The usage text, ending with a line end.
std::string usage();

// Reads an ISO 8601 time as DT::read_iso does ("2023-03-24",
// "2023-03-24 10:00", "2023-03-24T10:00:00.5Z", "2023-03-24T12:00+02:00"; UTC
// without a zone) into at, and sets unit to the span its last field names: a
// day, a minute, a second or a fraction of one. False for any other text or a
// field out of its range.
bool read_time(const std::string& text, DT::date& at, long long& unit);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_OPTIONS_H
