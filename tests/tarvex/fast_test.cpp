// Unit tests of the fast paths of the CSV intake: each must agree with the
// slower reading it stands in for, on every input it takes, bit for bit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tarvex/tarvex.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace tarvex;
using namespace tarvex::detail;

// What the time stamp gives by the long way: DT::date of its date text.
long long reference_count(const std::string& stamp) {
  return DT::date(to_dt_ddf(stamp)).count();
}

// The double that the C library's strtod reads from the cleaned text of a
// field (nothing cleaned leaves a letter strtod would take for inf, nan or hex).
double reference_value(const std::string& field) {
  const std::string text = clean(field);
  return std::strtod(text.c_str(), nullptr);
}

std::uint64_t bits(double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// A CSV file in a fresh folder, removed with it.
struct csv_file {
  support::temp_dir folder{"tarvex-fast"};
  std::string path = folder / "t.csv";
  explicit csv_file(const std::string& bytes) { support::write_file(path, bytes); }
};

// The sample table the slow way: the line list, spliter, stamp_count and
// str2double of every cleaned value field.
std::vector<sample> reference_table(const std::string& path) {
  std::vector<std::string> lines;
  int e = 0;
  read(path, lines, e);
  std::vector<sample> table;
  for (const std::string& line : lines) {
    std::string_view field[6];
    if (spliter(line, field, 6) < 6) continue;
    sample s;
    s.t = stamp_count(field[0]);
    for (int k = 0; k < ls; ++k) s.v[k] = str2double(clean(field[2 + k]));
    table.push_back(s);
  }
  return table;
}

// read_table of the bytes agrees with reference_table, bit for bit.
void expect_same_table(const std::string& bytes) {
  const csv_file f(bytes);
  ASSERT_FALSE(f.folder.path.empty());
  std::vector<sample> table;
  messages msgs;
  ASSERT_TRUE(read_table(f.path, table, msgs));
  EXPECT_TRUE(msgs.empty());
  const std::vector<sample> want = reference_table(f.path);
  ASSERT_EQ(table.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].t, want[i].t);
    for (int k = 0; k < ls; ++k) EXPECT_EQ(bits(table[i].v[k]), bits(want[i].v[k])) << k;
  }
}

// The reader's kept date against the stamp read afresh and against DT::date
// of the date text.
TEST(PlainStamp, GivesTheCountOfTheDateText) {
  const std::string rows[] = {
      "2022-01-26 13:45:07",
      "2022-01-26T13:45:07.250Z",  // nothing after the seconds is read
      "2022-01-26 13:45:07\r",
      "2022/01/26_13.45.07",  // separators are not read
      "2000-02-29 23:59:59",
      "2001-02-31 00:00:00",  // counts on into March
      "0000-03-01 00:00:00",  // the epoch: count 0
      "0000-02-29 23:59:59",  // before the epoch: a negative count, no failure
      "0000-01-01 00:00:00",
      "4083-03-23 23:59:59",  // the last day every second of which has a count
      "4083-03-24 00:00:00",  // the last day: kept by no reader
      "4083-03-24 02:07:59",  // the last point
      "4083-03-24 02:08:00",  // one past it: no date
      "9999-12-31 23:59:59",
      "2022-00-26 13:45:07",  // each field one past its range
      "2022-13-26 13:45:07",
      "2022-01-00 13:45:07",
      "2022-01-32 13:45:07",
      "2022-01-31 24:00:00",
      "2022-01-31 23:60:00",
      "2022-01-31 23:59:60",
      "2022-01-31 00:00:00",
      "2022-01-31 00:00:00",  // the same again
      "2022-01-31 0 :00:00",  // the kept date, a clock that is no date
      "2022-01-31  0:00:00",  // the kept date, a clock with white space
      "2022-01-31 00:00:0",   // the kept date, 18 characters
      "2022-01-26 13:45:7",   // 18 characters
      "2022-01-26 13:45:0x",
      " 022-01-26 13:45:07",
      "2022-01-26 13:45:+7",
      "2022-1-26 13:45:07",
      "2 2 -01-26 13:45:07",
      "2   -01-26 13:45:07",
      "2022-01-\v6 13:45:07",
      std::string("2022-01-26 13:4\0:00", 19),
      std::string("2022-01-26 13:45:0\0", 19),
      std::string("2022-01-26 13:45:0\0", 19),
      "2022-01-26 13:45:",
      "",
  };
  stamp_reader shared;  // has read the rows before, so keeps another date
  for (const std::string& stamp : rows) {
    SCOPED_TRACE(stamp);
    stamp_reader fresh;
    const long long want = reference_count(stamp);
    EXPECT_EQ(stamp_count(stamp), want);
    EXPECT_EQ(fresh.count(stamp), want);
    EXPECT_EQ(shared.count(stamp), want);
  }
}

// Random digits in every position, often out of range, random separators and
// the white space and NUL that the date text passes over or ends at; one
// reader for all, with runs of stamps of one date, so that it reads stamps of
// the date it keeps and of others.
TEST(PlainStamp, RandomStampsAgreeWithTheDateText) {
  std::mt19937_64 rng(20220126);
  const char others[] = "- :T/x.\t\0";
  stamp_reader reader;
  std::string stamp = "2022-01-26 00:00:00";
  int defined = 0;
  for (int i = 0; i < 200000; ++i) {
    // Positions 0..9, the date, are drawn anew one time in eight.
    const std::size_t from = rng() % 8 == 0 ? 0 : 10;
    stamp.resize(17 + rng() % 5, ' ');
    for (std::size_t k = from; k < stamp.size(); ++k) {
      stamp[k] = rng() % 16 == 0 ? others[rng() % (sizeof others - 1)]
                                 : static_cast<char>('0' + rng() % 10);
    }
    // Mostly near the real ranges, so that valid dates come up often; the
    // last day that has a count and the day after it among them.
    if (rng() % 2) {
      const bool edge = rng() % 64 == 0;
      const int fields[6][3] = {
          {0, 4, edge ? 4083 : 1 + static_cast<int>(rng() % 9999)},
          {5, 2, edge ? 3 : static_cast<int>(rng() % 14)},
          {8, 2, edge ? 23 + static_cast<int>(rng() % 3) : static_cast<int>(rng() % 33)},
          {11, 2, static_cast<int>(rng() % 25)},
          {14, 2, static_cast<int>(rng() % 61)},
          {17, 2, static_cast<int>(rng() % 61)}};
      for (const auto& f : fields) {
        if (static_cast<std::size_t>(f[0]) < from) continue;
        int v = f[2];
        for (int k = f[1] - 1; k >= 0; --k, v /= 10) {
          const std::size_t at = static_cast<std::size_t>(f[0] + k);
          if (at < stamp.size()) stamp[at] = static_cast<char>('0' + v % 10);
        }
      }
    }
    SCOPED_TRACE(stamp);
    const long long want = reference_count(stamp);
    ASSERT_EQ(reader.count(stamp), want);
    ASSERT_EQ(stamp_count(stamp), want);
    if (want >= 0) ++defined;
  }
  EXPECT_GT(defined, 10000);  // the stamps with a date were many
}

TEST(PlainValue, GivesTheBitsOfStrtodOnTheCleanedText) {
  struct row {
    std::string field;  // value field of a line
    bool plain;         // the fast path takes it
  };
  const row rows[] = {
      {"380.885", true},
      {"-150.220", true},
      {"0", true},
      {"-0", true},  // negative zero
      {"-0.000", true},
      {"5.", true},
      {".5", true},
      {"-.5", true},
      {"007.50", true},
      {" 12.5 ", true},
      {"\t-3.25\r", true},
      {"0.1", true},
      {"9007199254740992", true},  // 2^53
      {"9007199254740.992", true},
      {"0.000000000000000001", true},    // 19 digits, 18 decimals
      {"1234567890123.456", true},       // 16 digits below 2^53
      {"0.9999999999999999999", false},  // 20 digits
      {"9007199254740993", false},       // just above 2^53
      {"1234567890123456789", false},    // 19 digits above 2^53
      {"0.12345678901234567890123", false},
      {"1e5", false},
      {"1.5E-3", false},
      {"12.5.7", false},
      {"+5", false},
      {"--1", false},
      {"1 2", false},
      {"12.5nT", false},
      {"-", false},
      {".", false},
      {"-.", false},
      {"", false},
      {"  ", false},
      {"NaN", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.field);
    double value = 12345;
    ASSERT_EQ(plain_value(r.field, value), r.plain);
    if (r.plain) {
      EXPECT_EQ(bits(value), bits(reference_value(r.field)));
    } else {
      EXPECT_EQ(value, 12345);
    }
    EXPECT_EQ(bits(field_value(r.field)), bits(str2double(clean(r.field))));
  }
}

// Random decimal texts of up to 22 digits, around the limits of the fast path
// (19 digits, 2^53, 19 decimals), with signs, leading zeros and blanks.
TEST(PlainValue, RandomNumbersAgreeWithStrtod) {
  std::mt19937_64 rng(5319);
  const std::uint64_t two53 = std::uint64_t{1} << 53;
  int taken = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string digits;
    switch (rng() % 3) {
      case 0: {  // any digits
        const std::size_t n = 1 + rng() % 22;
        for (std::size_t k = 0; k < n; ++k) digits += static_cast<char>('0' + rng() % 10);
        break;
      }
      case 1:  // a mantissa near 2^53
        digits = std::to_string(two53 - 3 + rng() % 7);
        break;
      default:  // up to 15 digits: always within 2^53
        digits = std::to_string(rng() % 1000000000000000ULL);
        break;
    }
    if (rng() % 4 == 0) digits.insert(0, rng() % 4, '0');
    std::string field = rng() % 2 ? "-" : "";
    const std::size_t point = rng() % (digits.size() + 2);  // past the end: no point
    field += point <= digits.size() ? digits.substr(0, point) + "." + digits.substr(point) : digits;
    if (rng() % 8 == 0) field = " " + field + "\r";
    SCOPED_TRACE(field);
    double value = 0;
    const bool plain = plain_value(field, value);
    const std::size_t count = digits.size();
    const bool fits = count <= 19 && std::stoull(digits) <= two53;
    ASSERT_EQ(plain, fits);
    if (plain) {
      ++taken;
      ASSERT_EQ(bits(value), bits(reference_value(field)));
    }
    ASSERT_EQ(bits(field_value(field)), bits(str2double(clean(field))));
  }
  EXPECT_GT(taken, 100000);
}

// Lines of every kind: the one-pass reading of read_table splits and reads
// them as spliter and the cleaning do.
TEST(ReadTable, ReadsLinesAsSpliterAndTheCleaningDo) {
  const char* const lines[] = {
      "2022-01-26 13:45:07,00,380.885,-150.220,813.362,20.230",
      "2022-01-26 13:45:08,00,380.885,-150.220,813.362,20.230\r",
      "2022-01-26 13:45:09,00, 12.5 nT ,1.5e3,-,.",
      "2022-01-26 13:45:10,00,12,5,1,2",     // a comma ends a plain number
      "2022-01-26 13:45:11,00,1,2,3,4,5,6",  // fields after the sixth
      "2022-01-26 13:45:12,00,1,2,3,",       // an empty sixth field
      "2022-01-26 13:45:13,00,1,2,3",        // five fields: no data line
      "2022-01-26 13:45:14,00,1,2,3 4,5",
      "2022-01-26 13:45:15,00,,,,",
      "2022-01-26 13:45:16,00,1 ,\t2\t, 3,4 \r",
      "2022-01-26 13:45:17,00,12.5.7,+5,--1,1e",
      "2022-01-26 13:45:18,00,0.0000000000000000000001,9007199254740993,-0,1x",
      "2022,01-26 13:45:19,00,1,2,3,4",  // a comma in the stamp
      "2022-01-26 13:45:2,00,1,2,3,4",   // a short stamp
      "2022-01-32 13:45:21,00,1,2,3,4",
      ",,,,,",
      "",
  };
  std::string bytes;
  for (const char* line : lines) bytes += std::string(line) + "\n";
  bytes += std::string("2022-01-26 13:45:22,0\0,1\0,2,3,4");  // NUL bytes
  expect_same_table(bytes);
}

// Random lines of the characters that matter to splitting, cleaning and
// reading, and real lines with a few characters changed.
TEST(ReadTable, RandomLinesAgreeWithTheSlowReading) {
  std::mt19937_64 rng(4711);
  const char alphabet[] = "0123456789012345678901234567890123456789,,,,,,..--+eE nT\t\r:x";
  const std::string real = "2022-01-26 13:45:07,00,380.885,-150.220,813.362,20.230";
  std::string bytes;
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    if (rng() % 2) {
      line = real;
      for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
        line[rng() % line.size()] = alphabet[rng() % (sizeof alphabet - 1)];
      }
    } else {
      line = real.substr(0, 20);
      for (std::size_t n = rng() % 60; n > 0; --n) line += alphabet[rng() % (sizeof alphabet - 1)];
    }
    bytes += line + "\n";
  }
  expect_same_table(bytes);
}

}  // namespace
