#include "ddfinfo/magnetogram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ddfinfo/magnetogram_axes.h"
#include "tests/ddfinfo/ddfinfo_fixture.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "text/number.h"

namespace {

namespace fs = std::filesystem;

class Magnetogram : public ::testing::Test {
 protected:
  support::temp_dir tmp{"magnetogram-test"};
  const fs::path dir = tmp.path;
  std::vector<ddfinfo::value_range> ranges;  // fixed scales

  // Writes the dataset as dir/name and returns its magnetogram; with
  // forget_start, of the dataset opened and then given an undefined start (a
  // header cannot hold one).
  std::string picture(const std::string& name, const fixture::dataset& s,
                      bool forget_start = false) {
    const std::string base = (dir / name).string();
    fixture::write(base, s);
    ddfinfo::series d = fixture::series_of(base);
    if (forget_start) d.start = DT::date();
    std::vector<ddfinfo::read_fault> faults;
    return fixture::capture(base + ".svg",
                            [&](std::FILE* out) { ddfinfo::write_svg(out, d, ranges, faults); });
  }
};

// How often a text occurs in another.
int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The panels of a picture, in order: the text from one panel's start to the next.
std::vector<std::string> panels(const std::string& svg) {
  const std::string mark = "<g class=\"panel\">";
  std::vector<std::string> out;
  for (std::size_t at = svg.find(mark); at != std::string::npos;) {
    const std::size_t next = svg.find(mark, at + 1);
    out.push_back(svg.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return out;
}

// The text of the panel's label element.
std::string label(const std::string& panel) {
  const std::string mark = "<text class=\"n\"";
  const std::size_t at = panel.find('>', panel.find(mark)) + 1;
  return panel.substr(at, panel.find("</text>", at) - at);
}

// The subpaths of the panel's trace: one per stretch drawn without a break.
int strokes(const std::string& panel) {
  const std::size_t at = panel.find("<path class=\"l\" d=\"");
  if (at == std::string::npos) return 0;
  const std::size_t end = panel.find('"', at + 19);
  return occurrences(panel.substr(at, end - at), "M");
}

std::vector<double> ramp(int n, double from, double step) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = from + i * step;
  return v;
}

std::vector<double> holes(std::vector<double> v, const std::vector<std::pair<int, int>>& gaps) {
  for (const auto& g : gaps)
    for (int i = g.first; i < g.first + g.second; ++i) v[static_cast<std::size_t>(i)] = fixture::U;
  return v;
}

// The small dataset of the golden picture: three hours at one minute, X with an
// outage of half an hour, Z with one undefined sample, T constant.
fixture::dataset small() {
  fixture::dataset s;
  s.start = "24.03.2023 09:00:00";
  s.sampling = 60000000;
  std::vector<double> x(180), z(180), t(180, 21.5);
  for (int i = 0; i < 180; ++i) {
    x[static_cast<std::size_t>(i)] = fixture::field(i * 60 + 32400, 20700, 40);
    z[static_cast<std::size_t>(i)] = fixture::field(i * 60 + 32400, 45300, -25);
  }
  s.channels = {{"X", "nT", 3, 1, 0, holes(x, {{70, 30}})},
                {"Z", "nT", 1, 0.01, 45000, holes(z, {{131, 1}})},
                {"T", "", 3, 1, 0, t}};
  return s;
}

// The golden picture was checked by eye, rendered in a browser: three panels
// labelled "X [nT]", "Z [nT]" and "T"; ticks every ten minutes from 09:00 to
// 12:00 with the date under the first; in X a pale band over 10:10 .. 10:40
// and the trace broken there; in Z a band one sample (6 px) wide at 11:11 and
// the trace broken there; T a flat line at 21.50 in a 21.48 .. 21.52 range.
TEST_F(Magnetogram, SmallDatasetMatchesTheGoldenPicture) {
  const std::string svg = picture("QX317_20230324_0900", small());
  const std::string golden = support::read_file(TARVEX_TEST_DIR "/golden/magnetogram_small.svg");
  if (svg == golden) return;
  // The new picture is kept for a look, in a folder of its own that outlives the test.
  const std::string kept = support::make_temp_dir("magnetogram-golden");
  ASSERT_FALSE(kept.empty());
  const std::string fresh = kept + "/magnetogram_small.svg";
  support::write_file(fresh, svg);
  ADD_FAILURE() << "differs from the golden file (or it is missing); the new picture is " << fresh;
}

TEST_F(Magnetogram, PanelsLabelsGapMarksAndBreaks) {
  fixture::dataset two;  // two gaps in X, none in Y
  two.channels = {{"X", "nT", 3, 1, 0, holes(ramp(300, 20000, 0.5), {{40, 10}, {200, 1}})},
                  {"Y", "nT", 3, 1, 0, ramp(300, -100, 0.25)}};
  fixture::dataset empty = two;  // a channel without any sample
  empty.channels[1].values.assign(300, fixture::U);
  fixture::dataset ends = two;  // gaps at the start and at the end break nothing
  ends.channels[0].values = holes(ramp(300, 1, 1), {{0, 5}, {290, 10}});
  ends.channels.pop_back();
  fixture::dataset names = two;  // XML specials and bytes outside ASCII
  names.site = "R&D <lab>";
  names.channels[0].name = "a<b&\"c'";
  names.channels[0].unit = "\xc2\xb5T";
  names.channels[1].unit = "";
  fixture::dataset nothing = two;  // length 0
  for (fixture::channel& c : nothing.channels) c.values.clear();

  struct row {
    const char* name;
    fixture::dataset set;
    std::vector<std::string> labels;  // panel labels, in order
    std::vector<int> marks;           // gap marks per panel
    std::vector<int> strokes;         // unbroken stretches of the trace per panel
    std::vector<const char*> texts;   // texts the picture holds
    bool forget_start;                // an undefined start: drawn against the sample index
  };
  const row rows[] = {
      {"two",
       two,
       {"X [nT]", "Y [nT]"},
       {2, 0},
       {3, 1},
       {"2 gaps, 11 of 300 samples missing"},
       false},
      {"empty", empty, {"X [nT]", "Y [nT]"}, {2, 1}, {3, 0}, {"no data"}, false},
      {"ends", ends, {"X [nT]"}, {2}, {1}, {"2 gaps, 15 of 300 samples missing"}, false},
      {"names",
       names,
       {"a&lt;b&amp;&quot;c&apos; [??T]", "Y"},
       {2, 0},
       {3, 1},
       {">R&amp;D &lt;lab&gt;<"},
       false},
      {"nothing", nothing, {}, {}, {}, {"no samples"}, false},
      {"no start",
       two,
       {"X [nT]", "Y [nT]"},
       {2, 0},
       {3, 1},
       {"start undefined", "sample index"},
       true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string svg = picture(r.name, r.set, r.forget_start);
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    ASSERT_GE(svg.size(), 7u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_EQ(occurrences(svg, "<svg"), 1);
    EXPECT_EQ(occurrences(svg, "</svg>"), 1);
    const std::vector<std::string> p = panels(svg);
    ASSERT_EQ(p.size(), r.labels.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(label(p[i]), r.labels[i]);
      EXPECT_EQ(occurrences(p[i], "<rect class=\"u"), r.marks[i]);
      EXPECT_EQ(strokes(p[i]), r.strokes[i]);
    }
    for (const char* t : r.texts) EXPECT_NE(svg.find(t), std::string::npos) << t;
  }
}

// A day of four channels at one second draws one envelope per pixel column,
// not one point per sample.
TEST_F(Magnetogram, DayStaysSmall) {
  fixture::dataset s;
  std::vector<double> x(86400), y(86400), z(86400), t(86400);
  for (int i = 0; i < 86400; ++i) {
    const auto k = static_cast<std::size_t>(i);
    x[k] = fixture::field(i, 20700, 40) + 0.3 * std::sin(i * 0.7);
    y[k] = fixture::field(i, 1500, -30) + 0.3 * std::cos(i * 1.3);
    z[k] = fixture::field(i, 45300, 20) + 0.2 * std::sin(i * 2.1);
    t[k] = 21 + 0.5 * std::sin(i / 9000.0);
  }
  x = holes(x, {{3600, 3600}, {50000, 1}});
  s.channels = {{"X", "nT", 3, 1, 0, x},
                {"Y", "nT", 3, 1, 0, y},
                {"Z", "nT", 3, 1, 0, z},
                {"T", "", 3, 1, 0, t}};
  const std::string svg = picture("QX317_20230324_0000", s);
  EXPECT_LT(svg.size(), 200000u);
  const std::vector<std::string> p = panels(svg);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(occurrences(p[0], "<rect class=\"u"), 2);
  EXPECT_EQ(strokes(p[0]), 2);  // the hour breaks the path; the lone second lies inside a column
  for (const char* hour : {">01:00<", ">12:00<", ">23:00<", ">2023-03-25<"})
    EXPECT_NE(svg.find(hour), std::string::npos) << hour;
}

// The y tick labels of a panel, top to bottom as written.
std::vector<std::string> y_labels(const std::string& panel) {
  std::vector<std::string> v;
  const std::string mark = "<text class=\"y\"";
  for (std::size_t at = panel.find(mark); at != std::string::npos; at = panel.find(mark, at + 1)) {
    const std::size_t from = panel.find('>', at) + 1;
    v.push_back(panel.substr(from, panel.find('<', from) - from));
  }
  return v;
}

// One bad sample does not flatten a day: the scale stays that of the good
// samples and the bad one is marked at the edge. --range fixes a scale.
TEST_F(Magnetogram, BadSampleAndFixedRange) {
  fixture::dataset s;
  std::vector<double> x(86400), y(86400);
  for (int i = 0; i < 86400; ++i) {
    x[static_cast<std::size_t>(i)] = fixture::field(i, 20000, 40);
    y[static_cast<std::size_t>(i)] = fixture::field(i, 1500, -30);
  }
  s.channels = {{"X", "nT", 3, 1, 0, x}, {"Y", "nT", 3, 1, 0, y}};
  const std::vector<std::string> clean = panels(picture("clean", s));
  s.channels[0].values[40000] = 1e30;
  s.channels[0].values[50000] = -5e4;
  const std::vector<std::string> bad = panels(picture("bad", s));
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_EQ(y_labels(bad[0]), y_labels(clean[0]));
  EXPECT_EQ(occurrences(bad[0], "<path class=\"o\""), 1);
  EXPECT_EQ(occurrences(bad[0], "M"), occurrences(clean[0], "M") + 2);  // two edge marks
  EXPECT_EQ(occurrences(bad[1], "<path class=\"o\""), 0);

  ranges = {{"Y", 1400, 1600}};
  const std::vector<std::string> fixed = panels(picture("fixed", s));
  EXPECT_EQ(y_labels(fixed[0]), y_labels(clean[0]));
  const std::vector<std::string> labels = y_labels(fixed[1]);
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front(), "1400");
  EXPECT_EQ(labels.back(), "1600");
}

// A series of several days: midnights get their dates, the axis is UT.
TEST_F(Magnetogram, DaysOfMinutes) {
  fixture::dataset s;
  s.start = "24.03.2023 00:00:00";
  s.sampling = 60000000;
  s.channels = {{"X", "nT", 3, 1, 0, ramp(3 * 1440, 20000, 0.01)}};
  const std::string svg = picture("days", s);
  for (const char* text : {">2023-03-24<", ">2023-03-25<", ">2023-03-26<", ">time (UT)<"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
}

// The y tick texts: as many decimals as the step has, or, for values of a
// billion and more and steps below a millionth, the significant digits that
// tell two ticks apart.
TEST(MagnetogramAxes, TickValueTexts) {
  struct Row {
    double v;
    double step;
    const char* text;
  };
  const Row rows[] = {
      {21.5, 0.01, "21.50"},
      {20700, 10, "20700"},
      {-0.3, 0.1, "-0.3"},
      {0, 0.5, "0.0"},
      {45678.125, 0.01, "45678.12"},  // an exact tie: to the even digit
      {0.000003, 0.000001, "0.000003"},
      {0.00000015, 0.00000001, "1.5e-07"},
      {0, 0.00000001, "0"},
      {2500000000, 500000000, "2.5e+09"},
      {1234567890123, 1, "1234567890123"},
      {1e300, 1e299, "1e+300"},
  };
  for (const Row& r : rows) {
    char out[text::number_size];
    ddfinfo::detail::tick_value(out, r.v, r.step);
    EXPECT_STREQ(out, r.text) << r.v << " by " << r.step;
  }
}

}  // namespace
