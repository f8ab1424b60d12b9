// Unit tests of the tool's functions: folder strings, listings, line reading,
// splitting, time stamps and value cleaning.
#include "tarvex/tarvex.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dataset/ddf.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace tarvex;
using namespace tarvex::detail;

// A fresh folder, removed with its content.
struct folder {
  support::temp_dir dir{"tarvex-unit"};
  const std::string path = dir.path + "/";
  void file(const std::string& name, const std::string& bytes) const {
    support::write_file(path + name, bytes);
  }
};

// Seconds from 1 March of year 0 to 1 January 1970, 00:00:00, worked out by
// hand: 2000-01-01 is 63108720000 s (the date library's own figure, checked
// once) and 1970-01-01 lies 946684800 s before it.
constexpr long long epoch_1970 = 63108720000LL - 946684800LL;

// The DT::date count of a UTC date and time, from the C library's timegm.
long long count_of(int y, int m, int d, int hh, int mm, int ss) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = hh;
  t.tm_min = mm;
  t.tm_sec = ss;
  return (static_cast<long long>(timegm(&t)) + epoch_1970) * 1000000LL;
}

const double undef = static_cast<double>(2.0e38f);

TEST(Slash, AppendsOneSlashUnlessTheLastCharacterIsOne) {
  struct row {
    const char* text;      // argument
    const char* expected;  // folder string
  };
  const row rows[] = {
      {"", "/"},       {"/", "/"},        {"in", "in/"},     {"in/", "in/"}, {"in//", "in//"},
      {"in ", "in /"}, {"in\n", "in\n/"}, {"/a/b", "/a/b/"}, {"-x", "-x/"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(slash(r.text), r.expected);
  }
}

TEST(Listing, TakesLongEnoughNamesWithExactEndings) {
  folder f;
  ASSERT_FALSE(f.path.empty());
  const char* const entries[] = {
      "QX317_2022012.zip",
      "QX317_20220126.zip",
      "QX317_202201261.zip",
      "QX317_20220126_B.ZIP",
      "QX317_20220126_Czip",
      "QX317_20220126_D.Zip",
      "short.csv",
      "f.csv",
      "QX317_2022012.csv",
      "QX317_20220126.csv",
      "QX317_20220126_E.CSV",
      "QX317_20220126_F.Csv",
  };
  for (const char* e : entries) f.file(e, "");
  std::filesystem::create_directory(f.path + "a_folder_named_1.zip");  // kind is not looked at
  const auto zips = read_zip_dir(f.path);
  const auto csvs = read_csv_dir(f.path);
  EXPECT_EQ(std::set<std::string>(zips.begin(), zips.end()),
            (std::set<std::string>{"QX317_202201261.zip", "QX317_20220126_B.ZIP",
                                   "QX317_20220126_Czip", "a_folder_named_1.zip"}));
  EXPECT_EQ(std::set<std::string>(csvs.begin(), csvs.end()),
            (std::set<std::string>{"QX317_20220126.csv", "QX317_20220126_E.CSV"}));
  EXPECT_TRUE(read_zip_dir(f.path + "absent/").empty());
  EXPECT_TRUE(read_csv_dir(f.path + "absent/").empty());
}

TEST(Read, CutsTheTextAtEveryLineEnd) {
  struct row {
    std::string bytes;               // file content
    std::vector<std::string> lines;  // line list
  };
  const row rows[] = {
      {"", {""}},
      {"\n", {"", ""}},
      {"a,b\nc", {"a,b", "c"}},
      {"a\nb\n", {"a", "b", ""}},
      {"a\r\nb\r\n", {"a\r", "b\r", ""}},
      {std::string("x\0y\n", 4), {std::string("x\0y", 3), ""}},
  };
  folder f;
  for (const row& r : rows) {
    SCOPED_TRACE(r.bytes);
    f.file("t.csv", r.bytes);
    std::vector<std::string> lines;
    EXPECT_EQ(read(f.path + "t.csv", lines), 0);
    EXPECT_EQ(lines, r.lines);
  }
  std::vector<std::string> lines;
  EXPECT_EQ(read(f.path + "absent.csv", lines), 1);
  EXPECT_EQ(read(f.path, lines), 2);  // a folder opens, but reading it fails
}

// Lines longer than the block, and lines across block ends, come out whole.
TEST(Read, LinesAcrossAndLongerThanTheBlock) {
  folder f;
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; i < 50; ++i) {
    expected.push_back(
        std::string(static_cast<std::size_t>(i * 7 % 40), static_cast<char>('a' + i % 26)));
    bytes += expected.back() + "\n";
  }
  expected.push_back("");
  f.file("t.csv", bytes);
  line_reader reader(16);
  ASSERT_EQ(reader.open(f.path + "t.csv"), 0);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    EXPECT_EQ(reader.error(), 0);
    EXPECT_EQ(lines, expected);
    ASSERT_EQ(reader.rewind(), 0);
  }
}

TEST(Spliter, CutsAtEveryCommaWithoutQuotingOrTrimming) {
  struct row {
    const char* line;                 // input line
    std::vector<std::string> fields;  // field list
  };
  const row rows[] = {
      {"", {""}},
      {",", {"", ""}},
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {"a,,b,", {"a", "", "b", ""}},
      {" a , b ", {" a ", " b "}},
      {"\"a,b\"", {"\"a", "b\""}},
      {"t,s,1,2,3,4,5\r", {"t", "s", "1", "2", "3", "4", "5\r"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(spliter(r.line), r.fields);
    std::string_view first[3];
    ASSERT_EQ(spliter(r.line, first, 3), r.fields.size());
    for (std::size_t i = 0; i < 3 && i < r.fields.size(); ++i) EXPECT_EQ(first[i], r.fields[i]);
  }
}

TEST(ToDtDdf, TakesTheFixedPositionsThatExist) {
  struct row {
    std::string stamp;  // field 0 of a line
    const char* text;   // date text
  };
  const row rows[] = {
      {"2022-01-26 13:45:07", "26.01.2022 13:45:07.000"},
      {"2022-01-26T13:45:07.250Z", "26.01.2022 13:45:07.000"},
      {"2022-01-26 13:45:07\r", "26.01.2022 13:45:07.000"},
      {"abcd/ef/gh_ij%kl#mn", "gh.ef.abcd ij:kl:mn.000"},
      {"2022-01-26 13:45:0", "26.01.2022 13:45:0.000"},  // 18 characters
      {"2022-01-26 13:45:", "26.01.2022 13:45:.000"},    // 17
      {"2022-01-2", "2.01.2022 ::.000"},
      {"2022", "..2022 ::.000"},
      {"", ".. ::.000"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.stamp);
    EXPECT_EQ(to_dt_ddf(r.stamp), r.text);
    char out[time_text_max + 1];
    const std::size_t n = to_dt_ddf(r.stamp, out);
    EXPECT_EQ(std::string(out, n), r.text);
    EXPECT_EQ(out[n], '\0');
  }
}

TEST(StampCount, ReadsTheDateTextAsDtDateDoes) {
  struct row {
    std::string stamp;  // field 0 of a line
    long long count;    // DT::date count; -1: no date
  };
  const row rows[] = {
      {"2022-01-26 13:45:07", count_of(2022, 1, 26, 13, 45, 7)},
      {"2000-01-01 00:00:00", 63108720000000000LL},
      {"2001-02-31 00:00:00", count_of(2001, 3, 3, 0, 0, 0)},  // counts on into March
      {"2022-01-26 13:45:7", count_of(2022, 1, 26, 13, 45, 7)},
      {"2022-13-01 00:00:00", -1},
      {"2022-01-2x 00:00:00", -1},
      {"time", -1},
      {"", -1},
      {std::string("2022-01-26 13:4\0:00", 19), -1},
  };
  std::string scratch;
  for (const row& r : rows) {
    SCOPED_TRACE(r.stamp);
    const long long count = stamp_count(r.stamp, scratch);
    if (r.count < 0) {
      EXPECT_LT(count, 0);
    } else {
      EXPECT_EQ(count, r.count);
    }
    // The same as DT::date of the text.
    EXPECT_EQ(count, static_cast<long long>(DT::date(to_dt_ddf(r.stamp)) - DT::date(0LL)));
  }
}

TEST(ValueCleaning, KeepsNumbersAndTheirExponents) {
  struct row {
    std::string field;    // value field of a line
    const char* cleaned;  // text after cleaning
    double value;         // field_value; undef: no number
  };
  const row rows[] = {
      {"12.5", "12.5", 12.5},
      {" 12.5 nT", "12.5", 12.5},
      {"\t-3.25nT \r", "-3.25", -3.25},
      {"1.5e3", "1.5e3", 1500},
      {"2.5E-2", "2.5E-2", 0.025},
      {"5.e+3", "5.e+3", 5000},
      {"1.5e3nT", "1.5e3", 1500},
      {"1.5 e3", "1.53", 1.53},  // the blank parts the e from the number
      {".e3", ".3", 0.3},
      {"1e", "1", 1},
      {"1e+", "1+", 1},
      {"e5", "5", 5},
      {"12a3", "123", 123},
      {"12.5.7", "12.5.7", 12.5},
      {"+5", "+5", 5},
      {"-0.5", "-0.5", -0.5},
      {"1e-999", "1e-999", 0},  // underflow is a tiny number
      {"NaN", "", undef},
      {"", "", undef},
      {"  ", "", undef},
      {"-", "-", undef},
      {".", ".", undef},
      {"+", "+", undef},
      {"+-5", "+-5", undef},
      {"1e999", "1e999", undef},  // overflow is no usable number
      {"-1e999", "-1e999", undef},
      {"[nT]", "[]", undef},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.field);
    EXPECT_EQ(clean(r.field), r.cleaned);
    EXPECT_EQ(str2double(r.cleaned), r.value);
    EXPECT_EQ(field_value(r.field), r.value);
  }
}

// A field longer than the stack buffer is cleaned and read all the same.
TEST(ValueCleaning, LongFieldIsReadWhole) {
  const std::string field = " " + std::string(300, '0') + "12.5 nT";
  EXPECT_EQ(field_value(field), 12.5);
}

}  // namespace
