// ddfinfo's command line: every value option in both forms, and the usage.
#include "ddfinfo/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

// Everything read_options gives, as one text: the error, then each field.
std::string text_of(const std::vector<std::string>& args) {
  ddfinfo::options o;
  std::string t = "error=" + ddfinfo::read_options(args, o);
  t += " gaps=" + std::to_string(o.maxgaps) + " csv=" + o.csv + " iaga2002=" + o.iaga2002 +
       " svg=" + o.svg + " ddf=" + o.ddf + " code=" + o.iaga_code +
       (o.iaga_code_given ? "(given)" : "") + " config=" + o.config + " from=" + o.from.getstr(6) +
       " until=" + o.until.getstr(6) + (o.minute ? " minute" : "") + (o.days ? " days" : "") +
       (o.help ? " help" : "") + (o.version ? " version" : "");
  for (const ddfinfo::value_range& r : o.ranges)
    t += " range=" + r.channel + ":" + std::to_string(r.min) + ":" + std::to_string(r.max);
  for (const std::string& d : o.datasets) t += " dataset=" + d;
  return t;
}

// "--opt=VALUE" reads as "--opt VALUE" does, good values and bad ones alike;
// a few rows say outright what they give.
TEST(ReadOptions, EqualsForm) {
  struct row {
    std::vector<std::string> joined;    // with "--opt=VALUE"
    std::vector<std::string> separate;  // the same with "--opt VALUE"
    const char* shows;                  // a part of text_of; "" for none
  };
  const row rows[] = {
      {{"--gaps=3", "a"}, {"--gaps", "3", "a"}, "gaps=3 "},
      {{"--gaps=0", "a"}, {"--gaps", "0", "a"}, "gaps=0 "},
      {{"--gaps=-1", "a"}, {"--gaps", "-1", "a"}, "error=--gaps needs a whole number"},
      {{"--csv=x.csv", "--iaga2002=x.sec", "--svg=x.svg", "--ddf=x", "a"},
       {"--csv", "x.csv", "--iaga2002", "x.sec", "--svg", "x.svg", "--ddf", "x", "a"},
       "csv=x.csv iaga2002=x.sec svg=x.svg ddf=x "},
      {{"--config=s.toml", "a"}, {"--config", "s.toml", "a"}, "config=s.toml "},
      {{"--iaga-code=abc", "a"}, {"--iaga-code", "abc", "a"}, "code=ABC(given)"},
      {{"--iaga-code=Q1", "a"}, {"--iaga-code", "Q1", "a"}, "error=--iaga-code needs three"},
      {{"--from=2023-03-24 10:00", "--to=2023-03-24", "a"},
       {"--from", "2023-03-24 10:00", "--to", "2023-03-24", "a"},
       "from=24.03.2023 10:00:00.000000 until=25.03.2023 00:00:00.000000"},
      {{"--to=2023-02-29", "a"}, {"--to", "2023-02-29", "a"}, "error=--to needs a time"},
      // The value holds an '=' of its own.
      {{"--range=X=-5:5", "--range=Y=1:2", "a"},
       {"--range", "X=-5:5", "--range", "Y=1:2", "a"},
       "range=X:-5.000000:5.000000 range=Y:1.000000:2.000000"},
      {{"--csv=", "a"}, {"--csv", "", "a"}, "error=empty value after --csv "},
      {{"--csv=--help", "a"}, {"--csv", "--help", "a"}, "csv=--help "},
      // "--" ends the options: after it, an '=' form is a dataset.
      {{"--", "--gaps=3"},
       {"--", "--gaps=3"},
       "gaps=10 csv= iaga2002= svg= ddf= code=XXX config= from= until= dataset=--gaps=3"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.joined.front());
    const std::string got = text_of(r.joined);
    EXPECT_EQ(got, text_of(r.separate));
    EXPECT_NE(got.find(r.shows), std::string::npos) << got;
  }
}

// Every ISO 8601 form of the time reader, read into the point and the span its
// last field names; the points come from the dataset text form "DD.MM.YYYY
// hh:mm:ss", a reader of its own.
TEST(ReadTime, IsoForms) {
  const long long second = 1000000;  // microseconds
  struct row {
    const char* text;
    const char* at;  // UTC, as DD.MM.YYYY hh:mm:ss[.ffffff]
    long long unit;  // microseconds
  };
  const row rows[] = {
      {"2023-03-24", "24.03.2023 00:00:00", 86400 * second},
      {"2023-03-24 10:00", "24.03.2023 10:00:00", 60 * second},
      {"2023-03-24T10:00", "24.03.2023 10:00:00", 60 * second},
      {"2023-03-24 10:00:05", "24.03.2023 10:00:05", second},
      {"2023-03-24T00:00:00Z", "24.03.2023 00:00:00", second},
      {"2023-03-24T02:00:00+02:00", "24.03.2023 00:00:00", second},
      {"2023-03-24T00:00:00+01:00", "23.03.2023 23:00:00", second},  // the day before in UTC
      {"2023-03-24T00:30-01:30", "24.03.2023 02:00:00", 60 * second},
      {"2023-03-24T10:00:00.5", "24.03.2023 10:00:00.5", second / 10},
      {"2023-03-24 10:00:00.250Z", "24.03.2023 10:00:00.25", second / 1000},
      {"2023-03-24T10:00:00.1234567", "24.03.2023 10:00:00.123457", 1},  // rounded half up
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    DT::date at;
    long long unit = 0;
    ASSERT_TRUE(ddfinfo::read_time(r.text, at, unit));
    EXPECT_EQ(at.count(), DT::date(std::string(r.at)).count());
    EXPECT_EQ(unit, r.unit);
  }
}

// A time copied from a message ("2023-03-24T00:00:00Z") names the window that
// the older forms name.
TEST(ReadOptions, IsoWindowAsTheOlderForms) {
  EXPECT_EQ(text_of({"--from", "2023-03-24T01:00:00Z", "--to", "2023-03-24T04:59:59+02:00", "a"}),
            text_of({"--from", "2023-03-24 01:00", "--to", "2023-03-24 02:59:59", "a"}));
}

// The usage, byte for byte: a golden file checked by eye.
TEST(ReadOptions, UsageText) {
  EXPECT_EQ(ddfinfo::usage(), support::read_file(TARVEX_TEST_DIR "/golden/usage.txt"));
}

}  // namespace
