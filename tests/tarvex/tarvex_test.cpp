// Unit tests of the tool's functions: folder strings, listings, line reading,
// splitting, time stamps and value cleaning.
#include "tarvex/tarvex.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dataset/ddf.h"
#include "datetime/iso.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/utc.h"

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

using support::utc_count;  // the DT::date count of a UTC time, from timegm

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
  // What looks like an archive or a CSV file and is not taken: the ending in
  // any case after a dot, or in mixed case in a name long enough.
  std::vector<std::string> zip_passed, csv_passed;
  read_zip_dir(f.path, &zip_passed);
  read_csv_dir(f.path, &csv_passed);
  EXPECT_EQ(
      std::set<std::string>(zip_passed.begin(), zip_passed.end()),
      (std::set<std::string>{"QX317_2022012.zip", "QX317_20220126.zip", "QX317_20220126_D.Zip"}));
  EXPECT_EQ(
      std::set<std::string>(csv_passed.begin(), csv_passed.end()),
      (std::set<std::string>{"short.csv", "f.csv", "QX317_2022012.csv", "QX317_20220126_F.Csv"}));
}

// The one form of tarvex's own messages, with the parts that are empty left out.
TEST(Said, LeavesOutTheEmptyParts) {
  struct row {
    about a;
    const char* what;
    const char* why;
    const char* line;
  };
  const row rows[] = {
      {{"w/X.csv", "i/X.zip"},
       "cannot open it",
       "No such file or directory",
       "tarvex: w/X.csv (from i/X.zip): cannot open it: No such file or directory\n"},
      {{"w/X.csv", ""}, "no data line", "", "tarvex: w/X.csv: no data line\n"},
      {{"i/X.zip", ""}, "holds no member f.csv", "", "tarvex: i/X.zip: holds no member f.csv\n"},
      {{"", ""}, "unknown option --quite", "", "tarvex: unknown option --quite\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(said(r.a, r.what, r.why), r.line);
  }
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
    int e = -1;
    EXPECT_TRUE(read(f.path + "t.csv", lines, e));
    EXPECT_EQ(e, 0);
    EXPECT_EQ(lines, r.lines);
  }
  std::vector<std::string> lines;
  int e = 0;
  EXPECT_FALSE(read(f.path + "absent.csv", lines, e));
  EXPECT_EQ(e, ENOENT);
  EXPECT_FALSE(read(f.path, lines, e));  // a folder is no regular file
  EXPECT_EQ(e, line_reader::not_regular);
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
  ASSERT_TRUE(reader.open(f.path + "t.csv"));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    EXPECT_EQ(reader.error(), 0);
    EXPECT_EQ(lines, expected);
    ASSERT_TRUE(reader.rewind());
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
  const long long none = DT::undefined_date;
  struct row {
    std::string stamp;  // field 0 of a line
    long long count;    // DT::date count, from timegm; -1: no date
  };
  const row rows[] = {
      {"2022-01-26 13:45:07", utc_count(2022, 1, 26, 13, 45, 7)},
      {"2000-01-01 00:00:00", 63108720000000000LL},
      {"2022-01-26T13:45:07.250Z", utc_count(2022, 1, 26, 13, 45, 7)},  // no fraction, no zone
      {"2022-01-26 13:45:07+05:00", utc_count(2022, 1, 26, 13, 45, 7)},
      {"2022/01/26_13.45.07", utc_count(2022, 1, 26, 13, 45, 7)},  // separators not read
      {"2022-01-26 13:45:07\r", utc_count(2022, 1, 26, 13, 45, 7)},
      {"2001-02-31 00:00:00", utc_count(2001, 3, 3, 0, 0, 0)},  // counts on into March
      {"2000-02-29 23:59:59", utc_count(2000, 2, 29, 23, 59, 59)},
      {"0000-03-01 00:00:00", 0},                                 // the epoch
      {"0000-01-01 00:00:00", utc_count(0, 1, 1, 0, 0, 0)},       // before it: negative
      {"4083-03-24 02:07:59", utc_count(4083, 3, 24, 2, 7, 59)},  // the last point
      {"4083-03-24 02:08:00", none},
      {"9999-12-31 23:59:59", none},
      // The leniency of the date text: white space before the day and the
      // hour, after a short year, and a second of one digit that ends the text.
      {"2022-01- 6 13:45:07", utc_count(2022, 1, 6, 13, 45, 7)},
      {"2022-01-26\t\t3:45:07", utc_count(2022, 1, 26, 3, 45, 7)},
      {"22  -01-26 13:45:07", utc_count(22, 1, 26, 13, 45, 7)},
      {"2022-01-26 13:45:7", utc_count(2022, 1, 26, 13, 45, 7)},  // 18 characters
      {std::string("2022-01-26 13:45:7\0", 19), utc_count(2022, 1, 26, 13, 45, 7)},
      {"2022-01-26 13:45:", none},  // 17 characters
      {"2022-01-26", none},
      {"2022-01-26 13:45:7 ", none},
      {"2022-01-26 13:45: 7", none},
      {"2022-01-26 13: 5:07", none},
      {"2022- 1-26 13:45:07", none},
      {" 022-01-26 13:45:07", none},
      {"2 22-01-26 13:45:07", none},
      {"2022-01-6  13:45:07", none},
      {"2022-01-26 13:45:+7", none},
      {"2022-13-01 00:00:00", none},
      {"2022-00-01 00:00:00", none},
      {"2022-01-00 00:00:00", none},
      {"2022-01-32 00:00:00", none},
      {"2022-01-26 24:00:00", none},
      {"2022-01-26 23:60:00", none},
      {"2022-01-26 23:59:60", none},
      {"9999-99-99 99:99:99", none},
      {"2022-01-2x 00:00:00", none},
      {std::string("2022-01-26 13:4\0:00", 19), none},
      {"2022-01-26 13:4\xb5:00", none},
      {"time", none},
      {"Date Time", none},
      {"", none},
  };
  detail::stamp_reader shared;  // one reader for all rows, keeping their dates
  for (const row& r : rows) {
    SCOPED_TRACE(r.stamp);
    EXPECT_EQ(stamp_count(r.stamp), r.count);
    EXPECT_EQ(shared.count(r.stamp), r.count);
    detail::stamp_reader fresh;
    EXPECT_EQ(fresh.count(r.stamp), r.count);
  }
}

// On the stamps that are whole ISO 8601 seconds in UTC, the CSV reading and
// DT::read_iso agree; the ISO form of a stamp with a count is read by both.
TEST(StampCount, AgreesWithTheIsoReader) {
  std::mt19937_64 rng(31);
  const char separators[] = "T ";
  const char* const zones[] = {"", "Z", "+00:00", "-00:00"};
  for (int i = 0; i < 100000; ++i) {
    char text[40];
    const int year = static_cast<int>(rng() % 10000), month = static_cast<int>(rng() % 14);
    const int day = static_cast<int>(rng() % 33), hour = static_cast<int>(rng() % 25);
    const int minute = static_cast<int>(rng() % 61), second = static_cast<int>(rng() % 61);
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d%s", year, month, day,
                  separators[rng() % 2], hour, minute, second, zones[rng() % 4]);
    SCOPED_TRACE(text);
    const long long count = stamp_count(text);
    const DT::iso_reading iso = DT::read_iso(text);
    if (iso.status == DT::iso_status::ok) {
      ASSERT_EQ(iso.unit, DT::second);
      ASSERT_EQ(count, iso.at.count());
    } else if (count >= 0) {
      // The CSV reading counts a day past the month's end on into the next.
      ASSERT_EQ(iso.status, DT::iso_status::bad_field);
      ASSERT_GT(day, DT::lMonth(month, year));
    }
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
