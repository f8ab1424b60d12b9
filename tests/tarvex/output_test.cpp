// tarvex's two output streams, unzip's relayed output among them: in one file
// they keep the order of events, with --jobs as without; a standard output
// that cannot be written changes nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dataset.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace {

using support::result;
using support::run_dir;

const std::string examples = TARVEX_TEST_DIR "/../../examples/";
const std::vector<std::string> good = {"QX317_20220126_complete.zip", "QX317_20220127_gaps.zip",
                                       "QX317_20220128_cleaning.zip"};
const std::string broken = "QX317_20220129_broken.zip";

// A run's folders: the example archives and a broken one in in/.
struct examples_dir : run_dir {
  examples_dir() {
    for (const std::string& a : good) std::filesystem::copy_file(examples + a, in() + a);
    support::write_file(in() + broken, "not a zip archive");
  }
  std::vector<std::string> args(std::vector<std::string> options) const {
    options.insert(options.end(), {in(), work(), out()});
    return options;
  }
};

// The text with the test's folder as "T" and the random part of private
// folder names as "XXXXXX", so that two runs compare.
std::string fixed(std::string text, const run_dir& t) {
  for (std::size_t at; (at = text.find(t.path)) != std::string::npos;)
    text.replace(at, t.path.size(), "T");
  const std::string private_folder = "/.tarvex-";
  for (std::size_t at = 0; (at = text.find(private_folder, at)) != std::string::npos;) {
    at += private_folder.size();
    text.replace(at, 6, "XXXXXX");
  }
  return text;
}

// Whether all is made of the lines of out and of err, each in its order.
bool interleaves(const std::string& all, const std::string& out, const std::string& err) {
  std::size_t a = 0, o = 0, e = 0;
  while (a < all.size()) {
    const std::size_t end = all.find('\n', a) + 1;
    if (end == 0) return false;
    const std::string line = all.substr(a, end - a);
    if (out.compare(o, line.size(), line) == 0) {
      o += line.size();
    } else if (err.compare(e, line.size(), line) == 0) {
      e += line.size();
    } else {
      return false;
    }
    a = end;
  }
  return o == out.size() && e == err.size();
}

TEST(TarvexOutput, BothStreamsInOneFileKeepTheOrderOfEvents) {
  examples_dir apart;
  const result sep = support::tarvex(apart, apart.args({"-k"}));
  ASSERT_EQ(sep.status, 1);
  const std::string out = fixed(sep.out, apart), err = fixed(sep.err, apart);
  // The broken archive's standard error, up to tarvex's own line on it.
  const std::string complaint = err.substr(0, err.find('\n', err.find("unzip error: ")) + 1);
  ASSERT_NE(complaint.find("unzip error: unzip T/in/" + broken), std::string::npos) << err;
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    examples_dir t;
    support::run_options o;
    o.merged = true;
    const result r = support::tarvex(t, t.args({"-k", "--jobs", jobs}), o);
    EXPECT_EQ(r.status, 1);
    const std::string all = fixed(r.out, t);
    EXPECT_TRUE(interleaves(all, out, err)) << all;
    // unzip's line on standard output comes before its complaint, right before.
    EXPECT_NE(all.find("Archive:  T/in/" + broken + "\n" + complaint), std::string::npos) << all;
  }
}

TEST(TarvexOutput, AFullStandardOutputChangesNothingElse) {
  examples_dir apart;
  const result sep = support::tarvex(apart, apart.args({"-k"}));
  examples_dir t;
  support::run_options o;
  o.capture_dir = t.path;
  std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" >/dev/full", TARVEX_BIN};
  for (const std::string& a : t.args({"-k"})) args.push_back(a);
  const result r = support::run("sh", args, o);
  EXPECT_EQ(r.status, sep.status);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(fixed(r.err, t), fixed(sep.err, apart));
  for (const std::string& a : good) {
    const std::string base = a.substr(0, a.size() - 4);
    EXPECT_EQ(support::dataset_files(t.out(), base), support::dataset_files(apart.out(), base))
        << base;
  }
}

}  // namespace
