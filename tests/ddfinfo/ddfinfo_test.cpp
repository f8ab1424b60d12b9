// ddfinfo: the summary and its gap list, the CSV export and the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "ddfinfo/csv.h"
#include "ddfinfo/summary.h"
#include "tests/ddfinfo/ddfinfo_fixture.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace {

using fixture::U;
using support::ddfinfo;

const std::string golden = TARVEX_TEST_DIR "/golden";

// The summary of a series listing at most `gaps` gaps, written through a file
// in t's folder.
std::string summary_text(const support::temp_dir& t, const ddfinfo::series& d, int gaps) {
  std::vector<ddfinfo::read_fault> faults;
  return fixture::capture(t.path + "/summary.txt", [&](std::FILE* out) {
    ddfinfo::write_summary(out, d, ddfinfo::summarize(d, faults), faults, gaps);
  });
}

// A tarvex-like dataset with gaps at the start, in the middle and at the end,
// a channel without samples and an integer channel with a scale and a base.
fixture::dataset gappy() {
  fixture::dataset s;
  s.start = "26.01.2022 23:59:55";
  s.channels = {
      {"X", "nT", 3, 1, 0, {U, U, 20001.5, 20002.25, U, 20003, 20004.125, 20005, U, 20007}},
      {"Y", "nT", 3, 1, 0, {-101.5, -102, -103.75, -104, -105, -106, -107, -108, -109, -110}},
      {"Z", "nT", 3, 1, 0, {}},
      {"T", "", 0, 0.01, 20, {21.5, 21.51, 21.52, U, U, U, 21.5, 21.49, 21.48, 21.47}},
  };
  return s;
}

// The gaps, defined count and range of a channel by a plain walk over its values.
struct expected {
  std::vector<std::pair<int, int>> gaps;  // first index, count
  long long defined = 0;
  double min = 0, max = 0;
};
expected walk(const std::vector<double>& v) {
  expected e;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == U) {
      if (i == 0 || v[i - 1] != U) e.gaps.push_back({static_cast<int>(i), 0});
      ++e.gaps.back().second;
    } else {
      e.min = e.defined == 0 ? v[i] : std::min(e.min, v[i]);
      e.max = e.defined == 0 ? v[i] : std::max(e.max, v[i]);
      ++e.defined;
    }
  }
  return e;
}

TEST(Ddfinfo, SummaryAndCsvOfADatasetWithGaps) {
  support::run_dir t;
  const std::string base = t.out() + "QX317_20220126_2359";
  fixture::write(base, gappy());
  const ddfinfo::series d = fixture::series_of(base);
  const std::string summary = summary_text(t, d, 10);
  std::string want = support::read_file(golden + "/summary_gappy.txt");
  // The golden file names the dataset "OUT/..."; the test's folder varies.
  want.replace(want.find("OUT/"), 4, t.out());
  EXPECT_EQ(summary, want);

  std::vector<ddfinfo::read_fault> faults;
  const std::string csv = fixture::capture(
      t.path + "/x.csv", [&](std::FILE* out) { ddfinfo::write_csv(out, d, faults); });
  EXPECT_EQ(csv, support::read_file(golden + "/gappy.csv"));
}

// Gaps across chunk boundaries, in a channel longer than a chunk, against a plain walk.
TEST(Ddfinfo, SummarizeAgreesWithAPlainWalk) {
  std::mt19937 rng(3);
  fixture::dataset s;
  const int n = 200000;
  for (int k = 0; k < 3; ++k) {
    std::vector<double> v(n);
    bool gap = false;
    for (int i = 0; i < n; ++i) {
      if (rng() % (gap ? 50 : 2000) == 0) gap = !gap;  // runs of about 50 undefined samples
      v[static_cast<std::size_t>(i)] = gap ? U : fixture::field(i, 20000 * k, 30);
    }
    s.channels.push_back({std::string(1, static_cast<char>('A' + k)), "nT", 3, 1, 0, v});
  }
  support::run_dir t;
  fixture::write(t.out() + "long", s);
  // Runs that end exactly at a chunk's end and start exactly at the next one:
  // the first chunk's length, as the reader makes it, says where that is.
  const ddfinfo::series probe = fixture::series_of(t.out() + "long");
  ddfinfo::series_reader reader(probe);
  ASSERT_TRUE(reader.next());
  const int end = reader.count();
  ASSERT_LT(end + 4, n);
  for (int i = end - 6; i < end; ++i) s.channels[0].values[static_cast<std::size_t>(i)] = U;
  for (int i = end; i < end + 4; ++i) s.channels[1].values[static_cast<std::size_t>(i)] = U;
  s.channels[2].values.back() = U;
  fixture::write(t.out() + "long", s);
  std::vector<ddfinfo::read_fault> faults;
  const std::vector<ddfinfo::channel_summary> got =
      ddfinfo::summarize(fixture::series_of(t.out() + "long"), faults);
  ASSERT_EQ(got.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // The oracle sees the values as stored: single precision.
    std::vector<double> stored = s.channels[k].values;
    for (double& x : stored)
      if (x != U) x = static_cast<float>(x);
    const expected e = walk(stored);
    EXPECT_EQ(got[k].defined, e.defined);
    EXPECT_EQ(got[k].min, e.min);
    EXPECT_EQ(got[k].max, e.max);
    ASSERT_EQ(got[k].gaps.size(), e.gaps.size());
    for (std::size_t g = 0; g < e.gaps.size(); ++g) {
      EXPECT_EQ(got[k].gaps[g].first, e.gaps[g].first);
      EXPECT_EQ(got[k].gaps[g].count, e.gaps[g].second);
    }
  }
}

// With many gaps only the longest are listed, the longest first; channels
// with the same gaps share one list.
TEST(Ddfinfo, LongestGapsFirst) {
  fixture::dataset s;
  const std::vector<double> x = {1, U, 1, U, U, U, 1, U, U, 1, U, U, U, 1, U, 1};
  s.channels = {{"X", "nT", 3, 1, 0, x}, {"Y", "", 0, 1, 0, {1, U, 1}}, {"Z", "nT", 3, 1, 0, x}};
  support::run_dir t;
  fixture::write(t.out() + "g", s);
  const ddfinfo::series d = fixture::series_of(t.out() + "g");
  const std::string two = summary_text(t, d, 2);
  const std::string all = summary_text(t, d, 0);
  const auto tail = [](const std::string& text) { return text.substr(text.find("\ngaps in")); };
  EXPECT_EQ(tail(two),
            "\ngaps in X [nT], Z [nT]: 5 gaps, 10 samples (10s) in all; the longest:\n"
            "  2023-03-24 00:00:03 - 2023-03-24 00:00:05           3 samples  3s\n"
            "  2023-03-24 00:00:10 - 2023-03-24 00:00:12           3 samples  3s\n"
            "  ... and 3 more\n"
            "\n"
            "gaps in Y: 2 gaps, 14 samples (14s) in all\n"
            "  2023-03-24 00:00:01 - 2023-03-24 00:00:01           1 sample   1s\n"
            "  2023-03-24 00:00:03 - 2023-03-24 00:00:15          13 samples  13s\n");
  EXPECT_EQ(tail(all).substr(0, tail(all).find("\n\ngaps in Y")),
            "\ngaps in X [nT], Z [nT]: 5 gaps, 10 samples (10s) in all\n"
            "  2023-03-24 00:00:01 - 2023-03-24 00:00:01           1 sample   1s\n"
            "  2023-03-24 00:00:03 - 2023-03-24 00:00:05           3 samples  3s\n"
            "  2023-03-24 00:00:07 - 2023-03-24 00:00:08           2 samples  2s\n"
            "  2023-03-24 00:00:10 - 2023-03-24 00:00:12           3 samples  3s\n"
            "  2023-03-24 00:00:14 - 2023-03-24 00:00:14           1 sample   1s");
}

// The share of defined samples is cut, never rounded up to a full 100 or down to 0.
TEST(Ddfinfo, PercentIsCut) {
  struct row {
    int length;   // samples
    int defined;  // of them defined, from the start
    const char* percent;
  };
  const row rows[] = {{20001, 20000, "99.99"},
                      {20001, 1, "<0.01"},
                      {3, 1, "33.33"},
                      {3, 3, "100.00"},
                      {3, 0, "0.00"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.percent);
    fixture::dataset s;
    std::vector<double> v(static_cast<std::size_t>(r.length), U);
    for (int i = 0; i < r.defined; ++i) v[static_cast<std::size_t>(i)] = 1;
    s.channels = {{"X", "nT", 3, 1, 0, v}};
    support::run_dir t;
    fixture::write(t.out() + "p", s);
    const ddfinfo::series d = fixture::series_of(t.out() + "p");
    const std::string text = summary_text(t, d, 10);
    const std::string cell = std::to_string(r.defined) + "/" + std::to_string(r.length) + "  ";
    const std::size_t at = text.find(cell);
    ASSERT_NE(at, std::string::npos) << text;
    std::size_t from = at + cell.size();
    while (text[from] == ' ') ++from;
    EXPECT_EQ(text.substr(from, std::strlen(r.percent)), r.percent) << text;
  }
}

TEST(DdfinfoProgram, UsageErrors) {
  support::run_dir t;
  fixture::write(t.out() + "a", gappy());
  const std::string a = t.out() + "a";
  struct row {
    std::vector<std::string> args;
    const char* message;  // the start of standard error
  };
  const row rows[] = {
      {{}, "ddfinfo: no dataset given\nusage: ddfinfo"},
      {{"--nope", a}, "ddfinfo: unknown option --nope\n"},
      {{"-x", a}, "ddfinfo: unknown option -x\n"},
      {{"--gaps", "-1", a}, "ddfinfo: --gaps needs a whole number from 0 on, not -1\n"},
      {{"--gaps", "2x", a}, "ddfinfo: --gaps needs a whole number from 0 on, not 2x\n"},
      {{a, "--csv"}, "ddfinfo: missing value after --csv\n"},
      {{"--svg", "", a}, "ddfinfo: empty value after --svg\n"},
      // The '=' forms: only an option that takes a value has one.
      {{"--gaps=2x", a}, "ddfinfo: --gaps needs a whole number from 0 on, not 2x\n"},
      {{"--svg=", a}, "ddfinfo: empty value after --svg\n"},
      {{"--minute=1", a}, "ddfinfo: unknown option --minute=1\n"},
      {{"--help=x", a}, "ddfinfo: unknown option --help=x\n"},
      {{"--iaga2002", t.path + "/x.csv", "--iaga-code", "Q1", a},
       "ddfinfo: --iaga-code needs three letters, not Q1\n"},
      {{"--iaga-code", "K\xC3\xB6", a},
       "ddfinfo: --iaga-code needs three letters, not K\xC3\xB6\n"},
      {{"--from", "2023-3-24", a},
       "ddfinfo: --from needs a time YYYY-MM-DD[Thh:mm[:ss[.f]]][Z|+hh:mm] (ISO 8601), not "
       "2023-3-24\n"},
      {{"--to", "2023-02-29", a}, "ddfinfo: --to needs a time"},  // not a leap year
      {{"--from", "2023-03-24 24:00", a}, "ddfinfo: --from needs a time"},
      {{"--from", "2023-03-24t00:00", a}, "ddfinfo: --from needs a time"},
      {{"--from", "2023-03-24T00:00z", a}, "ddfinfo: --from needs a time"},
      {{"--to", "2023-03-24 10:00:00+1:00", a}, "ddfinfo: --to needs a time"},
      {{"--to", "2023-03-24 10:00:00+24:00", a}, "ddfinfo: --to needs a time"},
      {{"--to", "2023-03-24 10:00:00.", a}, "ddfinfo: --to needs a time"},
      {{"--to", "2023-03-24Z", a}, "ddfinfo: --to needs a time"},
      {{"--from", "4083-03-24 02:08", a}, "ddfinfo: --from needs a time"},  // past the last point
      {{"--to", "2023-03-24 10:00:60", a}, "ddfinfo: --to needs a time"},
      {{"--from", "2023-03-24 10:01", "--to", "2023-03-24 10:00", a},
       "ddfinfo: --to is before --from\n"},
      {{"--range", "X=5:1", a},
       "ddfinfo: --range needs CHANNEL=MIN:MAX with MIN below MAX, not X=5:1\n"},
      {{"--range", "X5:1", a}, "ddfinfo: --range needs CHANNEL=MIN:MAX"},
      {{"--range", "X=-5:nan", a}, "ddfinfo: --range needs CHANNEL=MIN:MAX"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.message);
    const support::result got = ddfinfo(t, r.args);
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err.rfind(r.message, 0), 0u) << got.err;
  }
  EXPECT_FALSE(support::exists(t.path + "/x.csv"));
}

// Unreadable datasets are named with the reason; the others are still shown.
TEST(DdfinfoProgram, UnreadableDatasets) {
  support::run_dir t;
  fixture::write(t.out() + "good", gappy());
  fixture::write(t.out() + "nodata", gappy());
  std::remove((t.out() + "nodata.2").c_str());
  support::write_file(t.out() + "cut.ddf", "#ddfTXT0\n[info]\n version{100}\n");
  support::write_file(t.out() + "other.ddf", "#!/bin/sh\necho\n");
  const support::result r = ddfinfo(t, {t.out() + "missing", t.out() + "good.ddf", t.out() + "cut",
                                        t.out() + "other", t.out() + "nodata"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "ddfinfo: " + t.out() +
          "missing: the header file cannot be opened for reading: " + std::strerror(ENOENT) +
          "\n"
          "ddfinfo: " +
          t.out() +
          "cut: the header is damaged: it does not end at its closing line \"[]\"\n"
          "ddfinfo: " +
          t.out() + "other: the header file is not a ddf header (unknown type identification)\n");
  EXPECT_EQ(r.out.find("dataset    " + t.out() + "good.ddf\n"), 0u) << r.out;
  EXPECT_NE(r.out.find("\ndataset    " + t.out() + "nodata.ddf\n"), std::string::npos);
  EXPECT_NE(
      r.out.find("\nchannel 2 (Y): the data file cannot be opened: " + t.out() + "nodata.2\n"),
      std::string::npos)
      << r.out;
}

TEST(DdfinfoProgram, Exports) {
  support::run_dir t;
  const std::string a = t.out() + "a";
  fixture::write(a, gappy());
  const std::string data = support::read_file(a + ".1");
  const std::string b = t.out() + "b";
  fixture::dataset two_seconds = gappy();
  two_seconds.sampling = 2000000;
  fixture::write(b, two_seconds);

  // A good export: the summary on standard output, the file complete.
  support::result r = ddfinfo(t, {"--csv", t.path + "/a.csv", a});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(support::read_file(t.path + "/a.csv"), support::read_file(golden + "/gappy.csv"));

  struct row {
    const char* what;
    std::vector<std::string> args;
    const char* message;  // standard error
  };
  support::write_file(t.path + "/old.sec", "kept\n");
  const row rows[] = {
      {"missing folder",
       {"--csv", t.path + "/none/a.csv", a},
       "cannot export A as CSV to DIR/none/a.csv: No such file or directory\n"},
      {"a data file of the dataset",
       {"--svg", a + ".1", a},
       "cannot export A as SVG to A.1: it is a file of a source dataset\n"},
      {"the header of the dataset",
       {"--csv", a + ".ddf", a},
       "cannot export A as CSV to A.ddf: it is a file of a source dataset\n"},
      {"refused, an older file stays",
       {"--iaga2002", t.path + "/old.sec", "--minute", b},
       "--minute: one-minute values are filtered from one-second samples, and the sampling is "
       "2s\n"},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.what);
    r = ddfinfo(t, w.args);
    EXPECT_EQ(r.status, 1);
    std::string want = "ddfinfo: " + std::string(w.message);
    for (std::size_t at; (at = want.find("DIR")) != std::string::npos;) want.replace(at, 3, t.path);
    for (std::size_t at; (at = want.find(" A")) != std::string::npos;) want.replace(at + 1, 1, a);
    EXPECT_EQ(r.err, want);
    EXPECT_EQ(r.out, "");  // an export run shows no summary
  }
  EXPECT_EQ(support::read_file(a + ".1"), data);
  EXPECT_EQ(support::read_file(t.path + "/old.sec"), "kept\n");
  // No temporary file is left behind.
  EXPECT_EQ(support::names(t.path),
            (std::vector<std::string>{"a.csv", "in", "old.sec", "out", "stage", "work"}));
}

}  // namespace

namespace {

// A station file gives the default IAGA code; --iaga-code, before or after it,
// still wins; a file with a fault stops the run before anything is written.
TEST(DdfinfoProgram, StationFileGivesTheIagaCode) {
  support::run_dir t;
  fixture::write(t.out() + "a", gappy());
  const std::string a = t.out() + "a";
  const std::string good = t.path + "/station.toml";
  const std::string bad = t.path + "/bad.toml";
  support::write_file(good, "[station]\niaga_code = \"krv\"\n");
  support::write_file(bad, "[station]\nname = \"Korvel\"\nlatitdue = 52.384\n");
  const std::string sec = t.path + "/a.sec";
  struct row {
    std::vector<std::string> args;
    const char* code;  // the IAGA Code record's value
  };
  const row rows[] = {
      {{"--iaga2002", sec, a}, "XXX"},
      {{"--config", good, "--iaga2002", sec, a}, "KRV"},
      {{"--config", good, "--iaga-code", "abc", "--iaga2002", sec, a}, "ABC"},
      {{"--iaga-code", "abc", "--config", good, "--iaga2002", sec, a}, "ABC"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.code);
    const support::result got = ddfinfo(t, r.args);
    ASSERT_EQ(got.status, 0) << got.err;
    const std::string file = support::read_file(sec);
    const std::string record = std::string(" IAGA Code              ") + r.code;
    EXPECT_NE(file.find(record), std::string::npos) << file.substr(0, 300);
  }
  std::remove(sec.c_str());
  const support::result got = ddfinfo(t, {"--config", bad, "--iaga2002", sec, a});
  EXPECT_EQ(got.status, 2);
  EXPECT_EQ(got.err, bad + ":3:1: unknown key \"latitdue\" in [station]\n");
  EXPECT_FALSE(support::exists(sec));
}

}  // namespace
