// The project's version and release date, given once to CMake, reach both
// programs' --version, tarvex's usage and both manual pages.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace {

TEST(Version, ProgramsAndManualPagesAgree) {
  const std::string version = TARVEX_PROJECT_VERSION;
  struct row {
    const char* program;
    const char* line;  // after the version
    const char* page;  // the built manual page
  };
  const row rows[] = {
      {TARVEX_BIN, " - QX-317 magnetometer archives to ddf datasets\n", TARVEX_MAN_PAGE},
      {DDFINFO_BIN, " - looks into ddf datasets and exports them\n", DDFINFO_MAN_PAGE},
  };
  support::run_dir t;
  support::run_options o;
  o.capture_dir = t.path;
  const std::string usage = support::run(TARVEX_BIN, {"--help"}, o).out;
  const std::string dated = "Last modification: ";
  const std::size_t at = usage.find(dated);
  ASSERT_NE(at, std::string::npos) << usage;
  const std::string date =
      usage.substr(at + dated.size(), usage.find('\n', at) - at - dated.size());
  for (const row& r : rows) {
    SCOPED_TRACE(r.program);
    const support::result got = support::run(r.program, {"--version"}, o);
    EXPECT_EQ(got.status, 0);
    const std::string name = std::string(r.program).substr(std::string(r.program).rfind('/') + 1);
    EXPECT_EQ(got.out, name + ", ver. " + version + r.line);
    const std::string page = support::read_file(r.page);
    const std::string title = page.substr(0, page.find('\n'));  // .TH NAME 1 DATE SOURCE MANUAL
    EXPECT_NE(title.find(" \"tarvex " + version + "\" "), std::string::npos) << title;
    EXPECT_NE(title.find(" \"" + date + "\" "), std::string::npos) << title;
  }
}

}  // namespace
