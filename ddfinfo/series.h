// A series: the samples of one or more datasets on one grid, cut to a
// window, and optionally filtered to one-minute values. Every pass over the
// samples goes through series_reader, a chunk at a time, so memory stays flat
// however many datasets the series joins and however long it is.
#ifndef TARVEX_DDFINFO_SERIES_H
#define TARVEX_DDFINFO_SERIES_H

#include <memory>
#include <string>
#include <vector>

#include "dataset/ddf.h"
#include "datetime/dts.h"
#include "station/baseline.h"

namespace ddfinfo {

using DT::day;  // the time units in microseconds
using DT::minute;
using DT::second;
const int seconds_per_minute = 60;  // one-second samples per one-minute value

// The IAGA-2002 Data Types: the first for variation values, the others for
// values adjusted with a baseline.
constexpr const char* data_types[] = {"Variation", "Provisional", "Quasi-definitive", "Definitive"};

// The baseline added to the X, Y and Z values of a series as they are read.
struct adjustment {
  std::vector<station::baseline_point> points;  // strictly ascending in `at`, at least one
  int channel[station::calibrated_count];       // series channel index of X, Y, Z
};

// A channel of the series, as the first dataset describes it.
struct channel_info {
  int number;  // channel number in the first dataset
  std::string name;
  std::string unit;
  int code;  // sample code of the values: the first dataset's, "f4" for one-minute values
};

// A dataset of the series.
struct source {
  std::string name;      // as given on the command line
  std::string basename;  // its path without ".ddf"
  long long offset;      // source grid index of its first sample (see series)
  long long length;      // its samples
};

// A data file that could not be read; its samples read as undefined.
struct read_fault {
  std::string dataset;  // the source's name
  int channel;          // channel number; 0 when the header itself could not be read again
  std::string name;     // channel name
  int status;           // the channel's status
  std::string path;     // the data file
  int error = 0;        // the system's error number of a data file not opened; else 0
};

// "channel 2 (Y): the data file cannot be opened: PATH" (and ": " and the
// system's reason when the fault keeps one), or for a header that could no
// longer be read, "PATH: why".
std::string fault_text(const read_fault& f);

struct series {
  std::string name;      // the first dataset's name as given
  std::string basename;  // the first dataset's path without ".ddf"
  // Header values of the first dataset.
  std::string site, latitude, longitude, height, comment;
  DT::date start;     // time of index 0; undefined only for a lone dataset without a start
  DT::time sampling;  // from one index to the next
  long long length;   // indices
  std::vector<channel_info> channels;
  // The datasets in the order given: where they overlap, the defined value
  // of the later one wins. Their offsets count steps of the datasets' own
  // sampling (one second when filter_minutes) from the time of index 0.
  std::vector<source> sources;
  // The values are one-minute values filtered from the sources' one-second
  // samples: index i is the minute centred on source index 60 i.
  bool filter_minutes = false;
  // The values are filtered one-minute values (computed here, or read from a
  // dataset that says so in its comment); digital_sampling is then the
  // sampling of the samples they were filtered from.
  bool filtered = false;
  DT::time digital_sampling;
  // Values adjusted with a baseline: applied as they are read (adjust set),
  // or read from a dataset that says so in its comment. adjusted_note is
  // that comment line, and data_type the IAGA-2002 Data Type it names.
  std::shared_ptr<const adjustment> adjust;
  std::string adjusted_note;  // "" for variation values
  std::string data_type = data_types[0];
  // Hourly or daily means of one-minute values: the period in microseconds,
  // 0 for none. The minutes they are made from are `minutes`, a series of
  // its own whose values are read to make them.
  long long mean_length = 0;
  std::shared_ptr<const series> minutes;
  std::vector<std::string> files;  // every header and data file of the sources
};

// The comment line that marks a dataset of filtered one-minute values made
// from one-second samples.
extern const char* const filtered_minute_mark;
// The comment lines that mark a dataset of hourly and of daily means.
extern const char* const hourly_mean_mark;
extern const char* const daily_mean_mark;
// The start of the comment line that marks a dataset of adjusted values; the
// Data Type and the baseline follow (see adjust).
extern const char* const adjusted_mark;
// The comment line of a dataset's marks that the IAGA-2002 header says in its
// own records: true for the marks above.
bool is_mark(const std::string& line);

// Joins the datasets into a series: they must share the sampling and the
// channel names and units, in the same order, and their grids must line up
// (starts a whole number of samplings apart). Returns "" or why not, naming
// the dataset that does not fit.
std::string join(const std::vector<std::string>& names, series& out);

// The data files of the series' datasets that cannot be opened (with the
// system's reason), are not regular files or are shorter than their headers
// say: an export would write undefined values in place of samples that are
// there, or wait on a FIFO. Empty when there are none.
std::vector<read_fault> check_files(const series& s);

// Cuts the series to the window [from, until): indices from the first grid
// point at or after from to the last one before until, counted on beyond the
// datasets where the window reaches past them. An undefined from or until
// leaves that end as it is. Returns "" or why not.
std::string cut(series& s, const DT::date& from, const DT::date& until);

// Adds the baseline of `points` to the X, Y and Z values as they are read,
// the channels named x_y_z; data_type is the IAGA-2002 Data Type written
// for them. Returns "" or why not: a channel missing, or values that are
// adjusted already.
std::string adjust(series& s, const std::vector<station::baseline_point>& points,
                   const std::string (&x_y_z)[station::calibrated_count],
                   const std::string& data_type);

// Turns a one-minute series into its hourly (period 3600 s) or daily
// (86400 s) means: one per period that overlaps the series. Returns "" or
// why not.
std::string to_means(series& s, long long period);

// Turns a one-second series into its one-minute values: the minutes whose
// centre hh:mm:00 lies in the series. Returns "" or why not.
std::string to_minutes(series& s);

// a / b rounded toward positive infinity; b above 0.
long long ceil_div(long long a, long long b);

// The date-time point of index i, held at the 64-bit limits; undefined when
// the start is.
DT::date point(const series& s, long long i);
// A span of `count` steps, held at the 64-bit limits.
DT::time steps(const series& s, long long count);
// Decimals of a second that the series' time texts need: 0 when the start
// and the sampling are whole seconds, 3 when both are whole milliseconds, else 6.
int decimals(const series& s);

// True for a defined sample value, as read by series_reader.
inline bool defined(double v) {
  return UNDEF::isValid(v);
}

class mean_accumulator;

// Reads every channel of a series over its indices 0 .. length - 1, a chunk
// at a time: all channels see the same indices in one chunk. A dataset is
// opened when the chunks reach it and closed when they have passed it.
class series_reader {
 public:
  explicit series_reader(const series& s);
  ~series_reader();
  series_reader(const series_reader&) = delete;
  series_reader& operator=(const series_reader&) = delete;

  // The next chunk; false after the last one.
  bool next();
  long long first() const { return at; }  // index of the chunk's first value
  int count() const { return n; }         // values per channel in the chunk
  // The chunk's values of channel k: physical values, or UNDEF::undef()
  // where undefined.
  const double* values(int k) const { return out.get() + static_cast<std::size_t>(k) * per; }
  // The data files that could not be read so far.
  const std::vector<read_fault>& faults() const { return fault_list; }

 private:
  // Reads source indices [from, from + count) of every channel into raw.
  void read_sources(long long from, int count);
  void filter(int count);  // one-minute values of the chunk from raw
  // Adds the baseline to the X, Y and Z values of buf, which holds source
  // indices [from, from + count) at `stride` values per channel.
  void add_baseline(double* buf, int stride, long long from, int count);
  bool next_means();  // the next chunk of means from the minutes

  const series& s;
  int channels;
  int per;      // values per channel and chunk
  int raw_per;  // source samples per channel held in raw
  // Not cleared when made: every chunk writes each value it hands out.
  std::unique_ptr<double[]> out;
  std::unique_ptr<double[]> raw;            // minute filter: the source samples of a chunk
  std::vector<double> scratch;              // one channel's samples of one source
  std::vector<std::unique_ptr<iddf>> open;  // per source: open while it reaches past a chunk
  std::vector<bool> given_up;               // per source: its header cannot be read again
  std::vector<read_fault> fault_list;
  std::vector<std::pair<std::size_t, int>> faulted;  // (source, channel index) noted
  long long at = 0;
  int n = 0;
  long long next_at = 0;
  std::unique_ptr<station::baseline_cursor> baseline;  // when the series is adjusted here
  // Means: the minutes' reader, and the means of the periods closed so far
  // that are not yet handed out (a row of every channel per period).
  std::unique_ptr<series_reader> minute_reader;
  std::unique_ptr<mean_accumulator> means;
  std::vector<double> rows;
};

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_SERIES_H
