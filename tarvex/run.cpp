/*
 * Takes the program from its arguments to an exit status. It parses the command line, answers
 * help, version and usage errors at once, and loads the station file when --config names one. With
 * --check it reports the loaded settings; otherwise it makes each folder end in '/', checks them,
 * locks WORK and then OUTPUT, and hands over to run_pipeline while locks is still in scope.
 */
#include "tarvex/run.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "cmdline/status.h"
#include "tarvex/check.h"
#include "tarvex/folders.h"
#include "tarvex/messages.h"
#include "tarvex/pipeline.h"
#include "tarvex/workspace.h"

namespace tarvex {
namespace {

// Checks a folder argument and reports what is wrong with it.
bool usable(const char* role, const std::string& folder, bool writable) {
  int e = 0;
  if (check_folder(folder, writable, e)) return true;
  messages m;
  m.tell({folder, ""}, std::string("cannot use it as the ") + role, reason(e));
  m.emit();
  return false;
}

}  // namespace

int run(const options& opts, const station::settings& station) {
  const std::string in = slash(opts.in);
  const std::string work = slash(opts.work);
  const std::string out = slash(opts.out);
  // The || chain stops at the first unusable folder, so only that folder is reported; INPUT needs
  // only to be readable.
  if (!usable("input folder", in, false) || !usable("working folder", work, true) ||
      !usable("output folder", out, true)) {
    return cmdline::status_failed;
  }
  folder_locks locks;
  for (const auto& [role, folder] : {std::pair{"working folder", &work}, {"output folder", &out}}) {
    int e = 0;
    if (locks.lock(*folder, e)) continue;
    messages m;
    // EWOULDBLOCK means the lock is held elsewhere, so the message names the busy folder without
    // an errno reason.
    if (e == EWOULDBLOCK) {
      m.tell({*folder, ""}, std::string(role) + " in use by another run");
    } else {
      m.tell({*folder, ""}, std::string("cannot lock the ") + role, reason(e));
    }
    m.emit();
    return cmdline::status_failed;
  }
  return run_pipeline(opts, station, in, work, out);
}

int run(int argc, char** argv) {
  // argv[0], the program name, is skipped.
  const command_line c = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  messages m;
  switch (c.action) {
    case command_line::help:
      m.out(usage());
      m.emit();
      return cmdline::status_done;
    case command_line::version:
      m.out(version_line());
      m.emit();
      return cmdline::status_done;
    case command_line::usage_error:
      m.err(usage(), said({}, c.error));
      m.emit();
      return cmdline::status_usage;
    case command_line::check:
    case command_line::run:
      break;
  }
  // The station file is checked whole before any folder is looked at.
  station::settings station;
  if (!c.opts.config.empty()) {
    std::string faults;
    if (!station::load(c.opts.config, station, faults)) {
      m.err(faults, '\n');  // a line per fault, each naming the file, line and column
      m.emit();
      // A faulty station file ends with the same status as a wrong command line.
      return cmdline::status_usage;
    }
  }
  if (c.action == command_line::check) {
    m.out(said({c.opts.config, ""}, "sound", station_summary(station)));
    m.emit();
    return cmdline::status_done;
  }
  return run(c.opts, station);
}

}  // namespace tarvex
