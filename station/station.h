// Station settings: the description of the observatory, the channel table and
// the calibration history that go into every dataset, with the values compiled
// into the programs as defaults and a station file in TOML that overrides them.
//
// A station file (all keys optional; a key left out keeps its default):
//
//   [station]
//   name = "Korvel Observatory"   # text: the dataset's site
//   iaga_code = "KRV"             # three letters
//   latitude = 52.384             # number, degrees north, -90..90
//   longitude = 21.116            # number, degrees east, -180..360
//   elevation = 102.5             # number, metres: the dataset's height
//   comment = "QX-317"            # text: the dataset's comment
//   institution = "Korvel Geophysical Institute"  # text: the ImagCDF Institution
//
//   [channels.T]                  # [channels.X], [channels.Y], [channels.Z], [channels.T]
//   name = "T"                    # text
//   unit = "degC"                 # text
//   location = "vector sensor"    # text, [channels.T] only: where T is measured
//
//   [[calibration]]               # one table per period, in time order
//   from = 2022-01-01T00:00:00Z   # offset date-time, local date-time (UTC) or local date
//   X = 50.19                     # numbers above zero
//   Y = 51.36
//   Z = 56.53
//
//   [[baseline]]                  # one table per absolute measurement, in time order
//   at = 2023-03-01T10:30:00Z     # offset date-time, local date-time (UTC) or local date
//   X = 21.5                      # finite numbers, nT, added to the X, Y and Z values
//   Y = -3.25
//   Z = 7.0
//
// Nothing here prints, exits or throws; failures are bool results with a text.
#ifndef TARVEX_STATION_STATION_H
#define TARVEX_STATION_STATION_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datetime/dts.h"

namespace station {

// Channels of every dataset, in channel order: X, Y, Z, T.
constexpr int channel_count = 4;
// Channels with a calibration factor: X, Y and Z. T is always taken unchanged.
constexpr int calibrated_count = 3;

// The calibration factors compiled into the converter, in channel order. They
// are single-precision constants; the values widened to double (50.189998626708984,
// 51.36000061035156, 56.529998779296875, 1.0) are the ones that multiply the samples.
constexpr float compiled_factor[channel_count] = {50.19f, 51.36f, 56.53f, 1.0f};

// The name and unit of one channel, as the dataset header records them.
struct channel_label {
  std::string name;
  std::string unit;
};

// One period of the calibration history: its factors hold from `from` until
// the next period starts (the last one holds on without end).
struct calibration_period {
  DT::date from;  // the first moment of the period, UTC
  // The factors of X, Y and Z, rounded to single precision. The compiled factors
  // are single-precision constants, so a file that gives 50.19 must hold the same
  // float as the compiled default 50.19f: only then does its dataset come out
  // byte for byte as one converted with the compiled values.
  float factor[calibrated_count] = {};
};

// One point of the baseline: the offsets that an absolute measurement found,
// to be added to the variation values of X, Y and Z (see station/baseline.h).
struct baseline_point {
  DT::date at;                           // when the measurement was made, UTC
  double offset[calibrated_count] = {};  // X, Y, Z in nT
};

// Everything a station file can set. Default-constructed, it holds the values
// compiled into the programs, and a conversion with it gives the datasets they
// have always given.
struct settings {
  // Header texts of every dataset, written as they stand.
  std::string site = "Korvel Observatory";
  std::string iaga_code;             // three capital letters; "" when no station file gives one
  std::string latitude = "52.384";   // degrees north, -90..90
  std::string longitude = "21.116";  // degrees east, -180..360
  std::string height;                // metres; "" means no elevation
  std::string comment = "QX-317";    // the plain comment, without the calibration record
  // The institute that publishes the data (ImagCDF's Institution); "" stands
  // for the station's name, `site`.
  std::string institution;
  // Where the temperature T is measured (ImagCDF's "Temperature <location>").
  std::string temperature_location = "vector sensor";
  channel_label channels[channel_count] = {{"X", "nT"}, {"Y", "nT"}, {"Z", "nT"}, {"T", ""}};
  // The calibration history in strictly ascending order of `from`. Empty: the
  // compiled factors hold at every time and the comment records no factors.
  std::vector<calibration_period> calibration;
  // The baseline points in strictly ascending order of `at`; empty when no
  // station file gives any. The converter does not use them: datasets hold
  // variation values.
  std::vector<baseline_point> baselines;
};

// Reads the station file at `path` over `s`: the keys the file gives replace
// their values, the others keep theirs.
//
// Every key is checked before `s` is touched; true when the file is sound.
// False when it is not, with `s` unchanged and `error` holding one line per
// fault, in the order of the file, each "FILE:LINE:COL: what is wrong" (the
// line and column, both counted from 1, of the offending key or value):
//   - a file that cannot be read: one line "FILE: cannot be read: <reason>";
//   - a file larger than max_file_bytes: one line "FILE: is larger than N
//     bytes, the most a station file may be" (nothing of it is parsed);
//   - a dotted key of more than max_key_parts parts: "FILE:LINE:COL: a dotted
//     key has more than N parts" (nothing of it is parsed);
//   - a file that is not TOML: the parser's position and description;
//   - an unknown key or table (a typo such as "latitdue");
//   - a value of the wrong type (a number is an integer or a float; `from` an
//     offset date-time, converted to UTC, a local date-time, taken as UTC, or
//     a local date, meaning 00:00:00 UTC of that day);
//   - a text holding a control character; an empty institution or location;
//     a site, channel name or unit that begins or ends with a blank or holds
//     two blanks in a row (a dataset header does not keep such blanks);
//   - a latitude outside -90..90, a longitude outside -180..360, an elevation
//     that is not finite;
//   - an IAGA code that is not three ASCII letters (it is kept in capitals);
//   - a calibration period without `from`, X, Y or Z; a factor that is zero,
//     negative or not finite once rounded to single precision;
//   - a period that does not start after the one above it (out of order, or
//     two from the same moment); a `from` outside the dates of DT::date;
//   - a baseline point without `at`, X, Y or Z; an offset that is not finite;
//     a point not after the one above it; an `at` outside the dates of
//     DT::date (`at` takes the same forms as `from`).
// Numbers become header texts in the shortest form that reads back as the same
// number, in fixed-point for magnitudes from 1e-6 to below 2^53: 52.384 gives
// "52.384", 102 and 102.0 give "102", 0.0001 gives "0.0001", 1e-7 "1e-07".
// The fraction of a `from` or an `at` is rounded half up to whole
// microseconds. The periods of a file replace the whole calibration history of
// `s`, and its baseline points all those of `s`.
bool load(const std::string& path, settings& s, std::string& error);

// The largest station file read, in bytes. A sound file is a few hundred
// bytes to a few KiB (a long calibration and baseline history included).
constexpr std::size_t max_file_bytes = 64 * 1024;
// The most parts a dotted key may have ("a.b.c" has 3). The parser follows
// the parts of a key by recursion, so a file is scanned for longer keys
// before it is parsed; the deepest sound key has 2 parts ("channels.X").
constexpr int max_key_parts = 16;

// The letters of an IAGA code.
constexpr std::size_t iaga_code_length = 3;

// The IAGA code that `text` gives: three ASCII letters in either case, into
// `code` in capitals. False for any other text, with `code` untouched. The one
// rule for the station file's iaga_code and every other IAGA code.
bool iaga_code(std::string_view text, std::string& code);

// The factors of X, Y, Z and T holding at `t`, widened to double: those of the
// last period that starts at or before `t`, or the compiled factors when there
// are no periods. False when `t` is before the first period (then `factor` is
// not written); an undefined `t` is before every period.
bool factors_at(const settings& s, const DT::date& t, double factor[channel_count]);

// One stretch of a file's time range under one set of factors.
struct factor_span {
  DT::date from;                 // its first moment; it runs until the next stretch's
  double factor[channel_count];  // X, Y, Z, T, widened from single precision
};

// The stretches of [first, last] in time order: one from `first` with the
// factors holding there, then one per period that starts within (first, last].
// Without periods, one stretch with the compiled factors. Empty when `first`
// is before the first period: a file with such a sample cannot be converted
// (see first_period_text).
std::vector<factor_span> factor_spans(const settings& s, const DT::date& first,
                                      const DT::date& last);

// Hands out the factors of sample times by walking the stretches of
// factor_spans: constant time per sample while the times do not decrease (the
// usual order of a file), a binary search when a time goes back. A file that
// one stretch covers, as every day but that of a recalibration is, needs no
// walk at all.
class factor_cursor {
 public:
  explicit factor_cursor(std::vector<factor_span> spans)
      : spans_(std::move(spans)), one_(spans_.size() == 1) {}
  // No stretch: the file starts before the first period.
  bool empty() const { return spans_.empty(); }
  // The factors X, Y, Z, T holding at `t`; a `t` before the first stretch gets
  // the first stretch's. Only for a cursor that is not empty. The pointer stays
  // valid as long as the cursor.
  const double* at(const DT::date& t) { return one_ ? spans_.front().factor : seek(t); }

 private:
  const double* seek(const DT::date& t);  // at() over several stretches

  std::vector<factor_span> spans_;
  bool one_;                 // one stretch covers every time asked for
  std::size_t current_ = 0;  // the stretch of the last time asked for
};

// The dataset comment for a file whose samples span [first, last]. Without
// periods the plain comment ("QX-317"). With periods, the plain comment and,
// for every period holding somewhere in [first, last] in time order, "; " and
// its record, e.g. "QX-317; X*50.19 Y*51.36 Z*56.53 from 2022-01-01T00:00:00Z"
// (an empty plain comment gives the records alone). A factor is written as the
// shortest text that reads back as its single-precision value, so it names
// exactly the factor that was applied.
std::string dataset_comment(const settings& s, const DT::date& first, const DT::date& last);

// "from 2022-01-01T00:00:00Z": the start of the first period, for the message
// on a sample before it. "" without periods.
std::string first_period_text(const settings& s);

// The moment `t` as "YYYY-MM-DDThh:mm:ssZ", with ".ffffff" (trailing zeros
// dropped) before the Z when it has a fraction of a second. "" when undefined.
std::string utc_text(const DT::date& t);

// The header texts of a dataset, as the converter writes them and the dataset
// header reads them back.
struct dataset_texts {
  std::string site, latitude, longitude, height, comment;
  channel_label channels[channel_count];
};

// The header texts of the dataset of a file whose samples span [first, last].
// A dataset that records other texts was made with other station values or
// factors, and is out of date.
dataset_texts dataset_header(const settings& s, const DT::date& first, const DT::date& last);

bool operator==(const dataset_texts& a, const dataset_texts& b);
bool operator!=(const dataset_texts& a, const dataset_texts& b);

}  // namespace station

#endif  // TARVEX_STATION_STATION_H
