// The command line: every option word, "--", folders that begin with '-',
// and the wrong calls that end with the usage.
#include "tarvex/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/version.h"
#include "tests/support/files.h"

namespace {

using tarvex::command_line;
using tarvex::parse_command_line;

TEST(ParseCommandLine, OptionTable) {
  struct row {
    std::vector<std::string> args;     // after the program name
    command_line::action_kind action;  // what the run is asked to do
    bool update, keep_going, quiet;    // the flags, for run
    unsigned jobs;                     // for run
    std::vector<std::string> folders;  // in, work, out, for run
    std::string config;                // the station file, for run
  };
  const std::vector<std::string> iwo = {"i", "w", "o"};
  const auto run = command_line::run;
  const auto bad = command_line::usage_error;
  // clang-format off
  const row rows[] = {
      {{"i", "w", "o"}, run, false, false, false, 1, iwo, ""},
      {{"-u", "i", "w", "o"}, run, true, false, false, 1, iwo, ""},
      {{"i", "--update", "w", "o"}, run, true, false, false, 1, iwo, ""},
      {{"-k", "--quiet", "i", "w", "o"}, run, false, true, true, 1, iwo, ""},
      {{"--keep-going", "-q", "i", "w", "o", "-u"}, run, true, true, true, 1, iwo, ""},
      {{"-j", "4", "i", "w", "o"}, run, false, false, false, 4, iwo, ""},
      {{"--jobs", "0", "i", "w", "o"}, run, false, false, false, 0, iwo, ""},
      {{"--jobs=3", "i", "w", "o"}, run, false, false, false, 3, iwo, ""},
      {{"i", "w", "o", "-j", "2"}, run, false, false, false, 2, iwo, ""},
      // Words that are no option are folders, dashes and all.
      {{"-in", "-work", "-out"}, run, false, false, false, 1, {"-in", "-work", "-out"}, ""},
      {{"-uk", "-jobs2", "-"}, run, false, false, false, 1, {"-uk", "-jobs2", "-"}, ""},
      // A short name has no '=' form: a folder too.
      {{"-q=x", "-j=2", "o"}, run, false, false, false, 1, {"-q=x", "-j=2", "o"}, ""},
      // A word that begins with "--" and is no option is a usage error, a
      // flag with an '=' included.
      {{"--jobs2", "i", "w", "o"}, bad, false, false, false, 1, {}, ""},
      {{"i", "w", "o", "--quiet=x"}, bad, false, false, false, 1, {}, ""},
      {{"i", "w", "o", "---"}, bad, false, false, false, 1, {}, ""},
      {{"--", "-u", "-j", "--help"}, run, false, false, false, 1, {"-u", "-j", "--help"}, ""},
      {{"-q", "--", "i", "w", "o"}, run, false, false, true, 1, iwo, ""},
      {{"-h"}, command_line::help, false, false, false, 1, {}, ""},
      {{"i", "--help", "-j"}, command_line::help, false, false, false, 1, {}, ""},
      {{"--version"}, command_line::version, false, false, false, 1, {}, ""},
      {{}, bad, false, false, false, 1, {}, ""},
      {{"i", "w"}, bad, false, false, false, 1, {}, ""},
      {{"i", "w", "o", "x"}, bad, false, false, false, 1, {}, ""},
      {{"-u", "i", "w"}, bad, false, false, false, 1, {}, ""},
      {{"i", "w", "o", "-j"}, bad, false, false, false, 1, {}, ""},
      {{"-j", "x", "i", "w", "o"}, bad, false, false, false, 1, {}, ""},
      {{"-j", "-1", "i", "w", "o"}, bad, false, false, false, 1, {}, ""},
      {{"-j", "2x", "i", "w", "o"}, bad, false, false, false, 1, {}, ""},
      {{"-j", "", "i", "w", "o"}, bad, false, false, false, 1, {}, ""},
      {{"--jobs=", "i", "w", "o"}, bad, false, false, false, 1, {}, ""},
      {{"-j", "99999999999", "i", "w", "o"}, bad, false, false, false, 1, {}, ""},
      {{"--", "i", "w"}, bad, false, false, false, 1, {}, ""},
      // The station file: the next word or the text after '=', whatever it looks like.
      {{"--config", "s.toml", "i", "w", "o"}, run, false, false, false, 1, iwo, "s.toml"},
      {{"i", "w", "--config=s.toml", "o"}, run, false, false, false, 1, iwo, "s.toml"},
      {{"--config", "-u", "i", "w", "o"}, run, false, false, false, 1, iwo, "-u"},
      {{"--config=a=b", "-k", "i", "w", "o"}, run, false, true, false, 1, iwo, "a=b"},
      {{"--config", "a", "--config", "b", "i", "w", "o"}, run, false, false, false, 1, iwo, "b"},
      {{"--", "--config", "w", "o"}, run, false, false, false, 1, {"--config", "w", "o"}, ""},
      {{"i", "w", "o", "--config"}, bad, false, false, false, 1, {}, ""},
      {{"--config=", "i", "w", "o"}, bad, false, false, false, 1, {}, ""},
      {{"--config", "", "i", "w", "o"}, bad, false, false, false, 1, {}, ""},
      {{"--configs", "i", "w", "o"}, bad, false, false, false, 1, {}, ""},
      // --check with a station file and no folders.
      {{"--config", "s.toml", "--check"}, command_line::check, false, false, false, 1,
       {"", "", ""}, "s.toml"},
      {{"--check", "--config=s.toml"}, command_line::check, false, false, false, 1,
       {"", "", ""}, "s.toml"},
      {{"--check"}, bad, false, false, false, 1, {}, ""},
      {{"--config", "s.toml", "--check", "i", "w", "o"}, bad, false, false, false, 1, {}, ""},
  };
  // clang-format on
  for (const row& r : rows) {
    std::string call;
    for (const std::string& a : r.args) call += "[" + a + "]";
    SCOPED_TRACE(call);
    const command_line c = parse_command_line(r.args);
    EXPECT_EQ(c.action, r.action);
    EXPECT_EQ(c.error.empty(), r.action != bad);
    if (r.action != run && r.action != command_line::check) continue;
    EXPECT_EQ(c.opts.update, r.update);
    EXPECT_EQ(c.opts.keep_going, r.keep_going);
    EXPECT_EQ(c.opts.quiet, r.quiet);
    EXPECT_EQ(c.opts.jobs, r.jobs);
    EXPECT_EQ((std::vector<std::string>{c.opts.in, c.opts.work, c.opts.out}), r.folders);
    EXPECT_EQ(c.opts.config, r.config);
  }
}

// A wrong value names the option as it was given, and the value.
TEST(ParseCommandLine, UsageErrorTexts) {
  struct row {
    std::vector<std::string> args;  // after the program name
    const char* error;
  };
  const row rows[] = {
      {{"-j", "x", "i", "w", "o"}, "-j needs a whole number of 0 or more, not 'x'"},
      {{"--jobs=-1", "i", "w", "o"}, "--jobs=-1 needs a whole number of 0 or more, not '-1'"},
      {{"--jobs", "", "i", "w", "o"}, "--jobs needs a whole number of 0 or more, not ''"},
      {{"i", "w", "o", "-j"}, "-j needs a whole number of 0 or more"},
      {{"--config=", "i", "w", "o"}, "--config= needs a file name, not ''"},
      {{"--max-csv-size", "1G", "i", "w", "o"},
       "--max-csv-size needs a whole number of bytes, not '1G'"},
      {{"--max-csv-size=-1", "i", "w", "o"},
       "--max-csv-size=-1 needs a whole number of bytes, not '-1'"},
      {{"--max-days", "4294967296", "i", "w", "o"},
       "--max-days needs a whole number of days, not '4294967296'"},
      {{"i", "w", "o", "--max-days"}, "--max-days needs a whole number of days"},
      {{"i", "w", "o", "--config"}, "--config needs a file name"},
      {{"-j", "x", "--help"}, "-j needs a whole number of 0 or more, not 'x'"},  // first wins
      {{"i", "w"}, "three folders expected, 2 given"},
      {{"--", "-u", "i", "w", "o"}, "three folders expected, 4 given"},
      // The unknown word as given, the first one; a value's '=' included.
      {{"--quite", "i", "w", "o"}, "unknown option --quite"},
      {{"i", "--update=yes", "w", "o", "--nope"}, "unknown option --update=yes"},
      {{"--check"}, "--check needs --config FILE"},
      {{"--config=s", "--check", "w"}, "--check takes no folders, 1 given"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.error);
    const command_line c = parse_command_line(r.args);
    EXPECT_EQ(c.action, command_line::usage_error);
    EXPECT_EQ(c.error, r.error);
  }
}

// The usage, byte for byte (the version aside).
TEST(ParseCommandLine, UsageText) {
  std::string want = support::read_file(TARVEX_TEST_DIR "/golden/usage.txt");
  const std::string placeholder = "VERSION";
  want.replace(want.find(placeholder), placeholder.size(), cmdline::version);
  EXPECT_EQ(tarvex::usage(), want);
}

// The usage names every option word.
TEST(ParseCommandLine, UsageNamesEveryOption) {
  const std::string text = tarvex::usage();
  for (const char* word : {"-u, --update", "-k, --keep-going", "-q, --quiet", "-j, --jobs=N",
                           "--max-csv-size=N", "--max-days=N", "--config=FILE", "--check",
                           "-h, --help", "--version", "INPUT WORK OUTPUT", "--jobs N, -j N"}) {
    SCOPED_TRACE(word);
    EXPECT_NE(text.find(word), std::string::npos);
  }
}

}  // namespace
