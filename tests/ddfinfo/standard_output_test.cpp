// ddfinfo and standard output: "-" sends a text export there, and a standard
// output that cannot take what is written (a full disk) is status 1 with a
// message, never a silent loss.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ddfinfo/ddfinfo_fixture.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace {

using fixture::U;
using support::ddfinfo;

// Two hours of one-second X, Y, Z, T with a gap: large enough that the
// exports pass through many buffers of standard output.
fixture::dataset hours() {
  fixture::dataset s;
  s.channels = {{"X", "nT", 3, 1, 0, {}},
                {"Y", "nT", 3, 1, 0, {}},
                {"Z", "nT", 3, 1, 0, {}},
                {"T", "", 3, 1, 0, {}}};
  for (int i = 0; i < 7200; ++i) {
    const bool gap = i >= 1000 && i < 1100;
    s.channels[0].values.push_back(gap ? U : fixture::field(i, 19000, 40));
    s.channels[1].values.push_back(gap ? U : fixture::field(i, -7700, 20));
    s.channels[2].values.push_back(gap ? U : fixture::field(i, 45900, -15));
    s.channels[3].values.push_back(21.5);
  }
  return s;
}

// Every text export to "-" is byte for byte the file it writes to a path.
TEST(DdfinfoStandardOutput, TextExportsGoThereWhole) {
  support::temp_dir t;
  fixture::write(t / "h", hours());
  const std::vector<std::string> options = {"--csv", "--iaga2002", "--svg"};
  for (const std::string& option : options) {
    SCOPED_TRACE(option);
    const std::vector<std::string> more = {"--iaga-code", "krv", t / "h"};
    std::vector<std::string> to_file = {option, t / "export"};
    to_file.insert(to_file.end(), more.begin(), more.end());
    std::vector<std::string> to_out = {option, "-"};
    to_out.insert(to_out.end(), more.begin(), more.end());
    const support::result file = ddfinfo(t, to_file);
    ASSERT_EQ(file.status, 0) << file.err;
    const support::result piped = ddfinfo(t, to_out);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out, support::read_file(t / "export"));
    EXPECT_FALSE(support::exists(t / "-"));
  }
}

// Standard output on /dev/full: every kind of output ddfinfo writes there
// fails with status 1 and the system's reason on standard error.
TEST(DdfinfoStandardOutput, FullDiskIsAnError) {
  support::temp_dir t;
  fixture::write(t / "h", hours());
  const std::string full = std::strerror(ENOSPC);
  const std::string h = t / "h";
  struct row {
    std::vector<std::string> args;
    std::string message;  // the whole of standard error
  };
  const row rows[] = {
      {{"--csv", "-", h}, "ddfinfo: cannot export " + h + " as CSV to standard output: " + full},
      {{"--iaga2002", "-", "--iaga-code", "krv", h},
       "ddfinfo: cannot export " + h + " as IAGA-2002 to standard output: " + full},
      {{"--svg", "-", h}, "ddfinfo: cannot export " + h + " as SVG to standard output: " + full},
      // The day table fails first; the export after it says so too.
      {{"--days", "--csv", "-", h},
       "ddfinfo: cannot export " + h + " as CSV to standard output: " + full},
      {{h}, "ddfinfo: cannot write to standard output: " + full},
      {{"--days", h}, "ddfinfo: cannot write to standard output: " + full},
      {{"--days", "--csv", t / "h.csv", h}, "ddfinfo: cannot write to standard output: " + full},
      {{"--help"}, "ddfinfo: cannot write to standard output: " + full},
      {{"--version"}, "ddfinfo: cannot write to standard output: " + full},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.args.front());
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" >/dev/full", DDFINFO_BIN};
    args.insert(args.end(), r.args.begin(), r.args.end());
    support::run_options o;
    o.capture_dir = t.path;
    const support::result got = support::run("/bin/sh", args, o);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, r.message + "\n");
  }
}

}  // namespace
