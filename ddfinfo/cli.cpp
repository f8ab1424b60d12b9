#include "ddfinfo/cli.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cmdline/help.h"
#include "cmdline/status.h"
#include "ddfinfo/csv.h"
#include "ddfinfo/days.h"
#include "ddfinfo/ddf_export.h"
#include "ddfinfo/export_file.h"
#include "ddfinfo/iaga2002.h"
#include "ddfinfo/imagcdf_export.h"
#include "ddfinfo/magnetogram.h"
#include "ddfinfo/means.h"
#include "ddfinfo/options.h"
#include "ddfinfo/series.h"
#include "ddfinfo/standard_output.h"
#include "ddfinfo/summary.h"
#include "station/station.h"

namespace ddfinfo {

namespace {

// The exit status once standard output is flushed: status_failed when
// anything written there was lost, told in a message unless `told` already.
int flushed(int status, bool told = false) {
  const std::string why = flush_standard_output();
  if (why.empty()) return status;
  if (!told) std::fprintf(stderr, "ddfinfo: cannot write to standard output: %s\n", why.c_str());
  return cmdline::status_failed;
}

int usage_error(const std::string& why) {
  std::fprintf(stderr, "ddfinfo: %s\n%s", why.c_str(), usage().c_str());
  return cmdline::status_usage;
}

// Reports the data files that could not be read; true when there were any.
bool report_faults(const std::vector<read_fault>& faults) {
  for (const read_fault& f : faults)
    std::fprintf(stderr, "ddfinfo: %s: %s\n", f.dataset.c_str(), fault_text(f).c_str());
  return !faults.empty();
}

// The station file's part in a series: the baseline and the names of X, Y
// and Z, read when --adjusted asks for them; the values of an ImagCDF file.
struct baseline_use {
  std::vector<station::baseline_point> points;
  std::string x_y_z[station::calibrated_count];
  imagcdf_station imagcdf;
};

// The series of the options' datasets (or of one of them): joined, adjusted,
// cut to the window, turned into one-minute values or their means. "" or
// why not.
std::string make_series(const options& o, const baseline_use& b,
                        const std::vector<std::string>& names, series& s) {
  std::string why = join(names, s);
  if (!why.empty()) return why;
  if (o.adjusted) {
    why = adjust(s, b.points, b.x_y_z, o.data_type.empty() ? data_types[1] : o.data_type);
    if (!why.empty()) return "--adjusted: " + s.name + ": " + why;
  }
  why = cut(s, o.from, o.until);
  if (!why.empty()) return "the window: " + s.name + ": " + why;
  const bool means = o.hour || o.day;
  if (o.minute || (means && s.sampling == DT::time(second))) {
    why = to_minutes(s);
    if (!why.empty()) return "--minute: " + why;
  }
  if (means) {
    why = to_means(s, o.hour ? hourly.length : daily.length);
    if (!why.empty()) return (o.hour ? "--hour: " : "--day: ") + s.name + ": " + why;
  }
  return "";
}

// The summary of each dataset on its own. Returns the exit status.
int summaries(const options& o, const baseline_use& b) {
  int status = cmdline::status_done;
  bool first = true;
  for (const std::string& name : o.datasets) {
    series s;
    const std::string why = make_series(o, b, {name}, s);
    if (!why.empty()) {
      std::fflush(standard_out());
      std::fprintf(stderr, "ddfinfo: %s\n", why.c_str());
      status = cmdline::status_failed;
      continue;
    }
    if (!first) std::fputs("\n", standard_out());
    first = false;
    std::vector<read_fault> faults;
    const std::vector<channel_summary> sums = summarize(s, faults);
    write_summary(standard_out(), s, sums, faults, o.maxgaps);
    if (!faults.empty()) status = cmdline::status_failed;
  }
  return status;
}

// The day table and the exports of the series of all datasets. Returns the
// exit status.
int exports(const options& o, const baseline_use& b) {
  DT::date published;
  if (!o.imagcdf.empty()) {
    if (!seekable_target(o.imagcdf)) {
      std::fprintf(stderr, "ddfinfo: --imagcdf needs a file that can seek, not %s\n",
                   o.imagcdf.c_str());
      return cmdline::status_usage;
    }
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (!publication_date(epoch, published)) {
      std::fprintf(stderr,
                   "ddfinfo: SOURCE_DATE_EPOCH must be a whole number of seconds since "
                   "1970-01-01 00:00:00 UTC, from 1972 on, not \"%s\"\n",
                   epoch);
      return cmdline::status_usage;
    }
  }
  series s;
  const std::string why = make_series(o, b, o.datasets, s);
  if (!why.empty()) {
    std::fprintf(stderr, "ddfinfo: %s\n", why.c_str());
    return cmdline::status_failed;
  }
  // Nothing is written from a dataset whose data files do not hold what its
  // header says.
  if (report_faults(check_files(s))) {
    std::fprintf(stderr, "ddfinfo: nothing exported\n");
    return cmdline::status_failed;
  }
  for (const value_range& r : o.ranges) {
    bool found = false;
    for (const channel_info& c : s.channels) found = found || c.name == r.channel;
    if (!found) {
      std::fprintf(stderr, "ddfinfo: --range: no channel is named %s\n", r.channel.c_str());
      return cmdline::status_failed;
    }
  }
  int status = cmdline::status_done;
  if (o.days) {
    std::vector<read_fault> faults;
    const std::string failed = write_days(standard_out(), s, faults);
    std::fflush(standard_out());
    if (!failed.empty()) {
      std::fprintf(stderr, "ddfinfo: --days: %s\n", failed.c_str());
      status = cmdline::status_failed;
    }
    if (report_faults(faults)) status = cmdline::status_failed;
  }

  struct job {
    const std::string& path;
    const char* kind;
    // Writes the export: "" or why nothing was written.
    std::function<std::string(std::FILE*, std::vector<read_fault>&)> write;
    bool text = false;   // a text export: "-" writes it to standard output
    bool coded = false;  // it writes the station's IAGA code
  };
  const job jobs[] = {
      {o.csv, "CSV",
       [&](std::FILE* out, std::vector<read_fault>& faults) {
         write_csv(out, s, faults);
         return std::string();
       },
       true},
      {o.iaga2002, "IAGA-2002",
       [&](std::FILE* out, std::vector<read_fault>& faults) {
         return write_iaga2002(out, s, o.iaga_code, faults);
       },
       true, true},
      {o.imagcdf, "ImagCDF",
       [&](std::FILE* out, std::vector<read_fault>& faults) {
         std::string left_out;
         const std::string failed =
             write_imagcdf(fileno(out), s, b.imagcdf, o.iaga_code, published, left_out, faults);
         if (failed.empty() && !left_out.empty())
           std::fprintf(stderr, "ddfinfo: channels not exported to ImagCDF: %s\n",
                        left_out.c_str());
         return failed;
       },
       false, true},
      {o.svg, "SVG",
       [&](std::FILE* out, std::vector<read_fault>& faults) {
         write_svg(out, s, o.ranges, faults);
         return std::string();
       },
       true},
  };
  const std::string what = s.sources.size() == 1 ? s.name : "the series";
  auto outcome = [&](const std::string& path, const char* kind, const std::string& failed,
                     const std::vector<read_fault>& faults) {
    if (!failed.empty()) {
      std::fprintf(stderr, "ddfinfo: cannot export %s as %s to %s: %s\n", what.c_str(), kind,
                   path == standard_output_path ? "standard output" : path.c_str(), failed.c_str());
      status = cmdline::status_failed;
    } else if (report_faults(faults)) {
      std::fprintf(
          stderr, "ddfinfo: %s written, with the samples of unreadable data files left undefined\n",
          path.c_str());
      status = cmdline::status_failed;
    }
  };
  bool default_code_written = false;
  for (const job& j : jobs) {
    if (j.path.empty()) continue;
    std::vector<read_fault> faults;
    const std::string failed = export_to(
        j.path, s.files, [&](std::FILE* out) { return j.write(out, faults); }, j.text);
    outcome(j.path, j.kind, failed, faults);
    default_code_written = default_code_written || (j.coded && failed.empty());
  }
  // Not a fault: the file is complete, but "XXX" must be replaced before it
  // is sent anywhere.
  if (default_code_written && !o.iaga_code_given && !o.station_code)
    std::fprintf(stderr,
                 "ddfinfo: no IAGA code given (--iaga-code or a station file): \"%s\" written\n",
                 o.iaga_code.c_str());
  if (!o.ddf.empty()) {
    std::vector<read_fault> faults;
    const std::string failed = write_ddf(s, o.ddf, faults);
    outcome(o.ddf, "ddf dataset", failed, faults);
  }
  return status;
}

}  // namespace

int run(int argc, char** argv) {
  options o;
  const std::string why = read_options(std::vector<std::string>(argv + 1, argv + argc), o);
  if (!why.empty()) return usage_error(why);
  if (o.help) {
    std::fputs(usage().c_str(), standard_out());
    return flushed(cmdline::status_done);
  }
  if (o.version) {
    std::fputs(cmdline::version_line("ddfinfo", "looks into ddf datasets and exports them").c_str(),
               standard_out());
    return flushed(cmdline::status_done);
  }
  baseline_use b;
  if (!o.config.empty()) {
    station::settings s;
    std::string faults;
    if (!station::load(o.config, s, faults)) {
      std::fprintf(stderr, "%s\n", faults.c_str());  // a line per fault, each naming the file
      return cmdline::status_usage;
    }
    o.station_code = !s.iaga_code.empty();
    if (!o.iaga_code_given && o.station_code) o.iaga_code = s.iaga_code;
    b.points = s.baselines;
    for (int c = 0; c < station::calibrated_count; ++c) b.x_y_z[c] = s.channels[c].name;
    b.imagcdf = imagcdf_station_of(s);
  }
  if (o.adjusted && b.points.empty())
    return usage_error("--adjusted needs a [[baseline]] point in " + o.config);
  const int status = o.exports() || o.days ? exports(o, b) : summaries(o, b);
  // A text export to standard output has told a failure there already.
  return flushed(status, o.csv == standard_output_path || o.iaga2002 == standard_output_path ||
                             o.svg == standard_output_path);
}

}  // namespace ddfinfo
