// Path helpers, undefined values and typed header fields.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "dataset/ddf.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

using namespace support;

namespace {

TEST(PathHelpers, FileAndDirectoryParts) {
  struct row {
    const char* path;  // input
    const char* file;  // strfile
    const char* dir;   // strpath
  };
  const row rows[] = {
      {"/data/mag/day1", "day1", "/data/mag/"},
      {"\\data\\mag\\day1", "day1", "\\data\\mag\\"},
      {"name", "name", ""},
      {"dir/", "", "dir/"},
      {"C:x", "x", "C:"},
      {"C:", "", "C:"},
      {"C:\\d\\x", "x", "C:\\d\\"},
      {"a\\b/c", "c", "a\\b/"},
      {"/", "", "/"},
      {"", "", ""},
      {"a:", "", "a:"},  // a second character ':' is always taken for a drive
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(common_errors::strfile(r.path), r.file);
    EXPECT_EQ(common_errors::strpath(r.path), r.dir);
  }
}

std::uint32_t bitsof(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

TEST(Undefined, ConstantsAndValidity) {
  EXPECT_EQ(bitsof(UNDEF::Undef), 0x7f167699u);
  EXPECT_EQ(bitsof(UNDEF::tUndef), 0x7ee1b1e6u);
  EXPECT_EQ(bitsof(UNDEF::maxValid), 0x7e967699u);
  EXPECT_EQ(static_cast<double>(UNDEF::undef()), 1.9999999360571385e+38);

  struct row {
    double value;  // input
    bool valid;    // isValid
  };
  const double inf = std::numeric_limits<double>::infinity();
  const row rows[] = {
      {1.4e38, true},
      {1.5e38, true},  // below the widened threshold 1.5000000027488779e+38
      {1.5000000027488779e+38, false},
      {1.6e38, false},
      {static_cast<double>(UNDEF::Undef), false},
      {std::nan(""), false},
      {-inf, true},
      {inf, false},
      {0.0, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(UNDEF::isValid(r.value), r.valid);
  }
}

// What set did: its result, the field's state, the stream and what is left of the input.
struct outcome {
  bool ok;
  int state;
  bool good;
  bool bad;
  std::string rest;
};

template <class T>
outcome readfield(T& var, const char* key, const std::string& input) {
  temp_dir d;
  write_file(d / "in", input);
  std::ifstream in(d / "in", std::ios::binary);
  val<T> field(var, key, val_state::unread);
  outcome o;
  o.ok = field.set(in, '}');
  o.state = field.state;
  o.good = in.good();
  o.bad = in.bad();
  in.clear();
  o.rest = drain(in);
  return o;
}

TEST(HeaderFields, IntegerValues) {
  struct row {
    const char* input;  // after the '{'
    bool ok;            // set's result
    int value;          // the bound variable afterwards
    bool good;          // stream still good
    const char* rest;   // input left
  };
  const row rows[] = {
      {" 100 }", true, 100, true, ""},  {"100}x", true, 100, true, "x"},
      {" -7 }", true, -7, true, ""},    {"\n12\r\n}", true, 12, true, ""},
      {"7 8}", false, 7, true, "}"},     // the 8 is consumed, the '}' is not
      {"100x}", false, 100, true, "}"},  // usable stream: the reader goes on at the '}'
      {"}", false, 0, false, "}"},      {"99999999999}", false, INT_MAX, false, "}"},
      {"5", false, 5, false, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    int v = -1;
    const outcome o = readfield(v, "n", r.input);
    EXPECT_EQ(o.ok, r.ok);
    EXPECT_EQ(o.state, r.ok ? val_state::read : val_state::failed);
    EXPECT_EQ(v, r.value);
    EXPECT_EQ(o.good, r.good);
    EXPECT_EQ(o.rest, r.rest);
  }
}

TEST(HeaderFields, RealValues) {
  struct row {
    const char* input;  // after the '{'
    bool ok;            // set's result
    double value;       // the bound variable (when ok)
    bool good;          // stream still good
  };
  const row rows[] = {
      {"1e-07}", true, 1e-07, true},    {" 50.19 }", true, 50.19, true}, {"1}", true, 1.0, true},
      {"-2.5e3}", true, -2500.0, true}, {"1.5x}", false, 1.5, true},     {"}", false, 0.0, false},
      {"inf}", false, 0.0, false},  // a value that is no finite number is not read back
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    double v = -1;
    const outcome o = readfield(v, "x", r.input);
    EXPECT_EQ(o.ok, r.ok);
    if (r.ok || r.good) {
      EXPECT_EQ(v, r.value);
    }
    EXPECT_EQ(o.good, r.good);
  }
}

TEST(HeaderFields, TextValues) {
  struct row {
    const char* key;    // "comment*" keeps every character
    std::string input;  // after the '{'
    bool ok;            // set's result
    const char* value;  // the bound variable afterwards
    const char* rest;   // input left
  };
  const row rows[] = {
      {"site", "  North   Station }", true, "North Station", ""},
      {"site", "a}}b}", true, "a}b", ""},
      {"site", "x}}}", true, "x}", ""},
      {"site", "}", true, "", ""},
      {"site", "   }", true, "", ""},
      {"site", "a\tb\n\nc}", true, "a b c", ""},
      {"site", "a\r\n b }rest", true, "a b", "rest"},
      {"site", "abc", false, "abc", ""},  // no closing '}'
      {"comment*", "}}}", true, "}", ""},
      {"comment*", " x }", true, " x ", ""},
      {"comment*", " two\n lines }", true, " two\n lines ", ""},
      {"comment*", "a\r\nb}", true, "a\r\nb", ""},
      {"comment*", "", false, "", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.key) + " " + r.input);
    std::string v = "old";
    const outcome o = readfield(v, r.key, r.input);
    EXPECT_EQ(o.ok, r.ok);
    EXPECT_EQ(o.state, r.ok ? val_state::read : val_state::failed);
    EXPECT_EQ(v, r.value);
    EXPECT_EQ(o.rest, r.rest);
  }
}

TEST(HeaderFields, DateValues) {
  struct row {
    const char* input;  // after the '{'
    bool ok;            // set's result
    long long count;    // microseconds of the date afterwards (when ok)
  };
  const row rows[] = {
      {"01.01.2000 00:00:00.000000}", true, 63108720000000000LL},
      {" 24.03.2023 13:05:07.123456 }", true, 63841698307123456LL},
      {"1 jan 2000 0:0:0}", true, 63108720000000000LL},
      {"}", false, 0},
      {"not a date}", false, 0},
      // At the end of the input the end marker joins the text, so no date is read.
      {"01.01.2000 00:00:00", false, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    DT::date d;
    const outcome o = readfield(d, "date", r.input);
    EXPECT_EQ(o.ok, r.ok);
    if (r.ok) {
      EXPECT_EQ(d.count(), r.count);
      EXPECT_TRUE(o.good);
    } else {
      EXPECT_TRUE(o.bad);  // a rejected text leaves the stream bad
      EXPECT_FALSE(d.good());
    }
  }
}

TEST(HeaderFields, SpanValues) {
  struct row {
    const char* input;  // after the '{'
    bool ok;            // set's result
    long long count;    // microseconds afterwards
  };
  const row rows[] = {
      {"1s}", true, 1000000},
      {" 1h .5s }", true, 3600500000LL},
      {"0s}", true, 0},
      {"1s\n}", false, 0},  // every character up to the '}' goes to the span's parser
      {"}", false, 0},
      {"5x}", false, 0},
      {"1s", false, 0},  // no '}' before the end of the input
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    DT::time t(7);
    const outcome o = readfield(t, "sampling", r.input);
    EXPECT_EQ(o.ok, r.ok);
    EXPECT_EQ(static_cast<long long>(t), r.count);
    EXPECT_EQ(o.bad, !r.ok);
  }
}

TEST(HeaderFields, GetFormatsLikeAStream) {
  struct row {
    double value;      // bound variable
    const char* text;  // get()
  };
  const row rows[] = {
      {1234567.0, "1.23457e+06"}, {1e-07, "1e-07"}, {50.19, "50.19"},   {1.0, "1"},   {0.5, "0.5"},
      {123456.0, "123456"},       {1e6, "1e+06"},   {0.0001, "0.0001"}, {-0.0, "-0"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    double v = r.value;
    val<double> field(v, "x", val_state::bound);
    EXPECT_EQ(field.get(), r.text);
    std::ostringstream oracle;  // the stream's default formatting
    oracle << r.value;
    EXPECT_EQ(field.get(), oracle.str());
  }

  int n = 100;
  std::string s = "a}b";
  DT::date d(63841698307123456LL);
  DT::time t(3600500000LL);
  val<int> fn(n, "n", val_state::read);
  val<std::string> fs(s, "s", val_state::read);
  val<DT::date> fd(d, "date", val_state::read);
  val<DT::time> ft(t, "delay", val_state::read);
  EXPECT_EQ(fn.get(), "100");
  EXPECT_EQ(fs.get(), "a}b");  // not escaped
  EXPECT_EQ(fd.get(), "24.03.2023 13:05:07.123456");
  EXPECT_EQ(ft.get(), "1h .5s");

  // A field that was never read gives an empty text, whatever its variable holds.
  val<int> unread(n, "n", val_state::unread);
  EXPECT_EQ(unread.get(), "");
  fn.state = val_state::failed;
  EXPECT_EQ(fn.get(), "");
}

TEST(HeaderFields, KeysAndVerbatim) {
  int n = 0;
  val<int> a(n, "comment*", val_state::unread);
  val<int> b(n, "comment", val_state::unread);
  val<int> c(n, "", val_state::unread);
  EXPECT_EQ(a.key(), "comment*");
  EXPECT_TRUE(a.isast());
  EXPECT_FALSE(b.isast());
  EXPECT_FALSE(c.isast());
}

TEST(HeaderFields, WrstrDoublesClosingBraces) {
  struct row {
    std::string text;     // written through wrstr
    std::string written;  // stream output
  };
  const row rows[] = {
      {"a}b}", "a}}b}}"}, {"", ""}, {"}}", "}}}}"}, {"{x\n}", "{x\n}}"}, {"plain", "plain"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    std::ostringstream out;
    out << wrstr(r.text);
    EXPECT_EQ(out.str(), r.written);

    // Read back after the '{', closed by '}', it gives the text again.
    std::string back;
    const outcome o = readfield(back, "comment*", out.str() + "}");
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(back, r.text);
  }
}

TEST(HeaderFields, DateAndSpanOutput) {
  std::ostringstream out;
  out << DT::date(63108720000000000LL) << '|' << DT::date() << '|' << DT::time(1000000) << '|'
      << DT::time(0);
  EXPECT_EQ(out.str(), "01.01.2000 00:00:00.000000||1s|0s");
}

}  // namespace
