#include "tarvex/pipeline.h"

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cmdline/status.h"
#include "dataset/ddf.h"
#include "tarvex/convert.h"
#include "tarvex/extract.h"
#include "tarvex/folders.h"
#include "tarvex/jobs.h"
#include "tarvex/messages.h"
#include "tarvex/publish.h"
#include "tarvex/update.h"
#include "tarvex/workspace.h"

namespace tarvex {
namespace {

// Datasets flushed to disk at once: flushes wait for the disk, so several
// keep it busy while the next files are converted.
constexpr unsigned flushers = 4;

// One archive to extract or one CSV file to convert, with its messages.
struct work_item {
  std::string name;  // file name in its folder
  messages msgs;
  extraction x;              // of an archive
  ddf_place::staged made;    // of a CSV file, until it is put in place
  conversion result;         // of a CSV file
  bool ok = false;           // done without failure
  bool place_early = false;  // its flush job puts made in place
  bool placed = false;       // so put in place without failure
  job_queue::job_id job = 0;
  job_queue::job_id flush_job = 0;  // of made, when ok
  std::string refused;              // a CSV file's failure known before its conversion
  explicit work_item(const std::string& n, bool quiet) : name(n), msgs(quiet) {}
};

// The state of one run.
class driver {
 public:
  driver(const options& o, const station::settings& s, const std::string& in_folder,
         const std::string& work_folder, const std::string& out_folder)
      : opts(o),
        station(s),
        in(in_folder),
        work(work_folder),
        out(out_folder),
        parallel(o.jobs != 1),
        flushes(flushers),
        queue(o.jobs != 0 ? o.jobs : std::max(1u, std::thread::hardware_concurrency())) {}

  int go();

 private:
  void extraction_stage();
  void conversion_stage();
  // Starts the conversion of a CSV file, or with refused its failure.
  work_item& start_conversion(const std::string& name, bool first,
                              const std::string& refused = std::string());
  // For --update: the failure of a CSV file whose dataset's header is no
  // regular file, which --update would otherwise read; "" when none.
  std::string irregular_header(const std::string& csv) const;
  // Waits for an item and writes its messages.
  void finish(work_item& item);
  void failed(const std::string& path);
  // For --update: the CSV file's dataset is newer than it and records the
  // station texts and factors of this run.
  bool up_to_date(const std::string& csv) const;
  // For a parallel run: the CSV names whose datasets may go into place as
  // soon as they are on disk, those whose dataset no other CSV file makes.
  void find_lone_datasets(const std::vector<std::string>& archive_names);
  // Waits until every dataset of c's name put in place early is there.
  void wait_for_namesakes(const work_item& c);

  const options& opts;
  const station::settings& station;
  const std::string in, work, out;
  const DT::time sampling{DT::second};
  const bool parallel;  // conversions may start while archives are extracted
  bool stopped = false;
  std::string stopped_at;  // the file whose failure stopped the run
  std::vector<std::string> failures;
  std::vector<std::string> incomplete;                  // converted, with samples dropped
  std::vector<std::unique_ptr<work_item>> conversions;  // in the order they were started
  std::unordered_map<std::string, work_item*> early;    // started before the listing, by name
  std::unordered_set<std::string> extracted;            // CSV names extracted in this run
  std::unordered_set<std::string> lone;                 // see find_lone_datasets
  tally counts;       // extracted, failed and incomplete are counted at the end
  job_queue flushes;  // datasets on their way to disk
  job_queue queue;    // last: it ends first, waiting for the running jobs
};

// Names the entries of folder that a listing passed over by the name rule.
void tell_passed_over(const char* what, const std::string& folder,
                      const std::vector<std::string>& names) {
  if (names.empty()) return;
  messages m;
  m.err(passed_over_line(what, folder, names));
  m.emit();
}

void driver::failed(const std::string& path) {
  failures.push_back(path);
  if (!opts.keep_going && !stopped) {
    stopped = true;
    stopped_at = path;
    queue.drop_waiting();
  }
}

bool driver::up_to_date(const std::string& csv) const {
  const std::string header = out + dataset_name(csv) + iddf::ext;
  return !csv_outdated(work + csv, header) && !header_outdated(header, station);
}

std::string driver::irregular_header(const std::string& csv) const {
  const std::string header = out + dataset_name(csv) + iddf::ext;
  int error = 0;
  if (file_kind(header, error) != entry_kind::other) return std::string();
  return said({work + csv, archive_of(in, work, csv)},
              "cannot read the header " + header + " of its dataset: not a regular file");
}

void driver::finish(work_item& item) {
  queue.wait(item.job);
  item.msgs.emit();
}

work_item& driver::start_conversion(const std::string& name, bool first,
                                    const std::string& refused) {
  auto item = std::make_unique<work_item>(name, opts.quiet);
  work_item& c = *item;
  c.refused = refused;
  c.place_early = lone.count(name) != 0;
  c.job = queue.add(
      [this, &c] {
        if (!c.refused.empty()) {
          c.msgs.err(c.refused);
          c.ok = false;
          return;
        }
        c.ok = convert(in, work, out, c.name, sampling, opts.max_days, station, c.msgs, c.made,
                       c.result);
        if (!c.ok) return;
        // In a parallel run a dataset that no other CSV file makes goes into
        // place as soon as it is on disk, beside the work still running:
        // left to the end, the puts in place of every dataset came one after
        // another while both cores waited. Only its messages and its count
        // wait for its turn. A sequential run puts each in place in its turn,
        // so that after a failure it begins none that a run in order would
        // not have begun; two CSV files of one dataset ("X.csv", "X.CSV") go
        // in their turns too, so that the same one wins.
        c.flush_job = flushes.add([&c] {
          c.made.flush();
          if (c.place_early) c.placed = put_in_place(c.made, c.result.source, c.msgs);
        });
      },
      first);
  conversions.push_back(std::move(item));
  return c;
}

void driver::find_lone_datasets(const std::vector<std::string>& archive_names) {
  // The CSV files of the run: those in WORK now and those the archives make.
  std::unordered_set<std::string> csv;
  for (const std::string& name : read_csv_dir(work)) csv.insert(name);
  for (const std::string& name : archive_names) csv.insert(csv_name(name));
  std::unordered_map<std::string, int> makers;
  for (const std::string& name : csv) ++makers[dataset_name(name)];
  for (const std::string& name : csv) {
    if (makers[dataset_name(name)] == 1) lone.insert(name);
  }
}

void driver::wait_for_namesakes(const work_item& c) {
  // Only a CSV file that appeared during the run has namesakes that went
  // early: its dataset waits for theirs, so that the two never overlap.
  const std::string dataset = dataset_name(c.name);
  for (const auto& d : conversions) {
    if (d.get() == &c || !d->place_early || dataset_name(d->name) != dataset) continue;
    if (queue.wait(d->job) && d->ok) flushes.wait(d->flush_job);
  }
}

void driver::extraction_stage() {
  std::vector<std::string> passed_over;
  const std::vector<std::string> names = read_zip_dir(in, &passed_over);
  tell_passed_over("archives", in, passed_over);
  counts.archives = names.size();
  if (parallel) find_lone_datasets(names);
  // A CSV name that two archives make is converted only after both are
  // extracted, as in a sequential run, where the later one wins.
  std::unordered_map<std::string, int> makers;
  for (const std::string& name : names) ++makers[csv_name(name)];
  std::vector<std::unique_ptr<work_item>> items;
  for (const std::string& name : names) {
    const std::string csv = csv_name(name);
    if (opts.update &&
        !archive_outdated(in + name, work + csv, out + dataset_name(csv) + iddf::ext, station)) {
      ++counts.archives_current;
      continue;
    }
    auto item = std::make_unique<work_item>(name, opts.quiet);
    work_item& x = *item;
    x.job = queue.add(
        [this, &x] { x.ok = extract_archive(in, work, x.name, opts.max_csv_size, x.x, x.msgs); });
    items.push_back(std::move(item));
  }
  for (auto& item : items) {
    if (stopped) break;
    finish(*item);
    item->ok = item->ok && place_csv(item->x, item->msgs);
    item->msgs.emit();
    if (!item->ok) {
      failed(in + item->name);
      continue;
    }
    const std::string csv = csv_name(item->name);
    extracted.insert(csv);
    if (parallel && makers[csv] == 1) early.emplace(csv, &start_conversion(csv, true));
  }
  // Extractions that ran after a stop are not placed: their folders go.
  for (auto& item : items) {
    if (queue.wait(item->job)) discard(item->x);
  }
}

void driver::conversion_stage() {
  std::vector<work_item*> order;
  if (!stopped) {
    std::vector<std::string> passed_over;
    const std::vector<std::string> names = read_csv_dir(work, &passed_over);
    tell_passed_over("CSV files", work, passed_over);
    counts.csv_files = names.size();
    for (const std::string& name : names) {
      const auto found = early.find(name);
      if (found != early.end()) {
        order.push_back(found->second);
        early.erase(found);
      } else if (opts.update && extracted.count(name) == 0) {
        const std::string refused = irregular_header(name);
        if (!refused.empty()) {
          order.push_back(&start_conversion(name, false, refused));
        } else if (up_to_date(name)) {
          ++counts.csv_current;
        } else {
          order.push_back(&start_conversion(name, false));
        }
      } else {
        order.push_back(&start_conversion(name, false));
      }
    }
  }
  // Conversions started early whose file is not listed (removed meanwhile, or
  // the run stopped) report after the listed ones, in the order they started.
  for (const auto& c : conversions) {
    if (early.count(c->name) != 0) order.push_back(c.get());
  }
  for (work_item* c : order) {
    if (!queue.wait(c->job)) continue;
    if (c->ok) flushes.wait(c->flush_job);
    if (stopped && !parallel) {
      c->made.drop();  // a sequential run would not have begun it
      continue;
    }
    if (c->ok && !c->place_early) wait_for_namesakes(*c);
    if (c->ok)
      c->ok = c->place_early ? c->placed : put_in_place(c->made, c->result.source, c->msgs);
    c->msgs.emit();
    if (c->ok) {
      ++counts.converted;
      if (c->result.dropped > 0) incomplete.push_back(work + c->name);
    } else {
      failed(work + c->name);
    }
  }
  // The renames reach the disk in their order; this makes the last ones lasting.
  if (counts.converted > 0) {
    if (int e = 0; !ddf_place::flush_folder(out, e)) {
      messages m;
      m.tell({out, ""}, "cannot flush the output folder", reason(e));
      m.emit();
      failures.push_back(out);
    }
  }
}

int driver::go() {
  remove_leftovers(work);
  remove_leftovers(out);
  extraction_stage();
  conversion_stage();
  counts.extracted = extracted.size();
  counts.failed = failures.size();
  counts.incomplete = incomplete.size();
  messages end;
  if (opts.update && !opts.quiet && (counts.archives_current > 0 || counts.csv_current > 0)) {
    end.out(up_to_date_line(counts));
  }
  if (opts.quiet) {
    messages line;  // not quiet: the one line a quiet run writes to standard output
    line.out(summary_line(counts));
    line.emit();
  }
  if (!stopped_at.empty()) end.err(stopped_line(stopped_at, counts.converted));
  if (opts.keep_going && !failures.empty()) end.err(list_line("Failed", failures));
  if (!incomplete.empty()) end.err(list_line("Incomplete", incomplete));
  end.emit();
  return failures.empty() && incomplete.empty() ? cmdline::status_done : cmdline::status_failed;
}

}  // namespace

int run_pipeline(const options& opts, const station::settings& station, const std::string& in,
                 const std::string& work, const std::string& out) {
  driver d(opts, station, in, work, out);
  return d.go();
}

}  // namespace tarvex
