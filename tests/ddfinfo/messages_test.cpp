// ddfinfo's messages: the system's reason behind an unreadable dataset, the
// IAGA code written when none was given, and the statuses of --range faults.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ddfinfo/ddfinfo_fixture.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace {

using support::ddfinfo;

// Three seconds of X and Y.
fixture::dataset small() {
  fixture::dataset s;
  s.channels = {{"X", "nT", 3, 1, 0, {1, 2, 3}}, {"Y", "nT", 3, 1, 0, {4, 5, 6}}};
  return s;
}

// A dataset that cannot be opened is named with what failed and, where a
// system call failed, the system's own words for it (the C library's text of
// the error number), never a status number of the dataset library.
TEST(DdfinfoMessages, UnreadableDatasetGivesTheSystemsReason) {
  support::temp_dir t;
  fixture::write(t / "locked", small());
  ASSERT_EQ(chmod((t / "locked.ddf").c_str(), 0), 0);
  ASSERT_EQ(mkdir((t / "folder.ddf").c_str(), 0755), 0);
  struct row {
    const char* name;
    bool as_nobody;  // run as user nobody, whom mode 0 keeps out (root reads anything)
    std::string message;
  };
  const row rows[] = {
      {"missing", false,
       "the header file cannot be opened for reading: " + std::string(std::strerror(ENOENT))},
      {"locked", true,
       "the header file cannot be opened for reading: " + std::string(std::strerror(EACCES))},
      // No system call failed: the words of what was wrong alone.
      {"folder", false, "the header is not a regular file"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.as_nobody && geteuid() != 0) continue;  // only root can take another user's id
    support::run_options o;
    o.capture_dir = t.path;
    o.run_as = r.as_nobody ? 65534 : 0;
    if (r.as_nobody) {
      ASSERT_EQ(chmod(t.path.c_str(), 0755), 0);
    }
    const support::result got = support::run(DDFINFO_BIN, {"--csv", "-", t / r.name}, o);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, "ddfinfo: " + (t / r.name) + ": " + r.message + "\n");
    EXPECT_EQ(got.out, "");
  }
}

// An export that writes the IAGA code says so when it wrote "XXX" because
// neither --iaga-code nor a station file gave a code; the status stays.
TEST(DdfinfoMessages, DefaultIagaCodeIsTold) {
  support::temp_dir t;
  fixture::write(t / "a", small());
  support::write_file(t / "coded.toml", "[station]\niaga_code = \"krv\"\n");
  support::write_file(t / "uncoded.toml", "[station]\nname = \"Korvel\"\n");
  const std::string note =
      "ddfinfo: no IAGA code given (--iaga-code or a station file): \"XXX\" written\n";
  const std::string sec = t / "a.sec";
  struct row {
    const char* what;
    std::vector<std::string> args;  // before the dataset
    int status;
    const char* code;  // in the IAGA-2002 file; nullptr: none written
    bool told;
  };
  const row rows[] = {
      {"no code", {"--iaga2002", sec}, 0, "XXX", true},
      {"to standard output", {"--iaga2002", "-"}, 0, "XXX", true},
      {"a station file without one", {"--config", t / "uncoded.toml", "--iaga2002", sec}, 0, "XXX",
       true},
      {"--iaga-code", {"--iaga-code", "krv", "--iaga2002", sec}, 0, "KRV", false},
      {"XXX on purpose", {"--iaga-code", "xxx", "--iaga2002", sec}, 0, "XXX", false},
      {"the station file's", {"--config", t / "coded.toml", "--iaga2002", sec}, 0, "KRV", false},
      {"no export with a code", {"--csv", t / "a.csv"}, 0, nullptr, false},
      {"nothing written", {"--iaga2002", t / "none/a.sec"}, 1, nullptr, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::remove(sec.c_str());
    std::vector<std::string> args = r.args;
    args.push_back(t / "a");
    const support::result got = ddfinfo(t, args);
    EXPECT_EQ(got.status, r.status) << got.err;
    EXPECT_EQ(got.err.find(note) != std::string::npos, r.told) << got.err;
    if (r.told) {
      EXPECT_EQ(got.err, note);  // the one line, nothing else
    }
    if (r.code != nullptr) {
      // The header record of the code, as IAGA-2002 lays it out.
      const std::string record = " IAGA Code              " + std::string(r.code) + " ";
      const bool piped = args[1] == "-";
      EXPECT_NE((piped ? got.out : support::read_file(sec)).find(record), std::string::npos);
    }
  }
}

// Each --range fault has one status, whatever else the command asks for: a
// value not CHANNEL=MIN:MAX with MIN below MAX and --range without --svg are
// usage errors (2); a channel the series lacks is found only in the data (1).
// Nothing is written in either case.
TEST(DdfinfoMessages, RangeFaultStatuses) {
  support::temp_dir t;
  fixture::write(t / "a", small());
  const std::string svg = t / "a.svg";
  struct row {
    std::vector<std::string> args;  // before the dataset
    int status;
    std::string message;  // the first line of standard error
  };
  const row rows[] = {
      {{"--svg", svg, "--range", "X=5:1"}, 2,
       "ddfinfo: --range needs CHANNEL=MIN:MAX with MIN below MAX, not X=5:1"},
      {{"--svg", svg, "--range", "X=1:1"}, 2,
       "ddfinfo: --range needs CHANNEL=MIN:MAX with MIN below MAX, not X=1:1"},
      {{"--svg", svg, "--range", "=1:2"}, 2,
       "ddfinfo: --range needs CHANNEL=MIN:MAX with MIN below MAX, not =1:2"},
      {{"--svg", svg, "--range", "X=1:inf"}, 2,
       "ddfinfo: --range needs CHANNEL=MIN:MAX with MIN below MAX, not X=1:inf"},
      {{"--range", "X=1:2"}, 2, "ddfinfo: --range needs --svg"},
      {{"--csv", svg, "--range", "X=1:2"}, 2, "ddfinfo: --range needs --svg"},
      {{"--range", "Q=1:2"}, 2, "ddfinfo: --range needs --svg"},
      {{"--svg", svg, "--range", "Q=1:2"}, 1, "ddfinfo: --range: no channel is named Q"},
      {{"--days", "--svg", svg, "--range", "X=1:2", "--range", "Q=1:2"}, 1,
       "ddfinfo: --range: no channel is named Q"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.message);
    std::vector<std::string> args = r.args;
    args.push_back(t / "a");
    const support::result got = ddfinfo(t, args);
    EXPECT_EQ(got.status, r.status);
    EXPECT_EQ(got.err.substr(0, got.err.find('\n')), r.message);
    EXPECT_EQ(got.out, "");
    EXPECT_FALSE(support::exists(svg));
  }
  // Given twice, the later scale is drawn.
  const support::result got =
      ddfinfo(t, {"--svg", svg, "--range", "X=-1000:1000", "--range", "X=-7:7", t / "a"});
  EXPECT_EQ(got.status, 0) << got.err;
  const std::string drawn = support::read_file(svg);
  const std::string again =
      (ddfinfo(t, {"--svg", svg, "--range", "X=-7:7", t / "a"}), support::read_file(svg));
  EXPECT_EQ(drawn, again);
}

}  // namespace
