// The number texts against the C library: printf's %g and %f for the
// significant and fixed forms and, with strtod and strtof, for the shortest
// round trip; hand-worked rows for what printf has no form of.
#include "text/number.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// Builds the string from `out` up to the end pointer that `text::shortest` returns, so no
// terminating NUL is needed and the uninitialised bytes after the end are never read.
std::string shortest(double v) {
  char out[text::number_size];
  return std::string(out, text::shortest(out, v));
}
// The float overload yields the float's own shortest digits. For 18234.56 as a float this is
// "18234.56", not the digits of the wider double value.
std::string shortest(float v) {
  char out[text::number_size];
  return std::string(out, text::shortest(out, v));
}
// Same end-pointer pattern as `shortest`; `digits` is a count of significant digits, as in
// printf's "%.*g".
std::string significant(double v, int digits) {
  char out[text::number_size];
  return std::string(out, text::significant(out, v, digits));
}
// printf's "%.*g" and "%.*f".
std::string printed_g(int digits, double v) {
  // 400 bytes hold any "%.*g" or "%.*f" text used here: a sign, the 309 integer digits of the
  // largest double, a point and at most 17 decimals.
  char out[400];
  std::snprintf(out, sizeof out, "%.*g", digits, v);
  return out;
}
std::string printed_f(int decimals, double v) {
  char out[400];
  std::snprintf(out, sizeof out, "%.*f", decimals, v);
  return out;
}

// Each type has its own reader, so a float text is parsed straight to float by `strtof` rather
// than read as a double first.
template <typename T>
T read_back(const std::string& s);
template <>
double read_back<double>(const std::string& s) {
  return std::strtod(s.c_str(), nullptr);
}
template <>
float read_back<float>(const std::string& s) {
  return std::strtof(s.c_str(), nullptr);
}

// Compares bytes rather than using ==, so 0 and -0 count as different and a NaN matches a NaN with
// the same pattern.
template <typename T>
bool same_bits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Random finite values of every magnitude: random bit patterns.
template <typename T, typename Bits>
T random_finite(std::mt19937_64& rng) {
  // Redraws until the pattern is finite, dropping the infinity and NaN patterns. The result is
  // uniform over bit patterns, so exponents (subnormals included) are spread evenly rather than
  // values.
  for (;;) {
    // For `std::uint32_t` the cast keeps the low 32 bits of the 64-bit draw.
    const Bits bits = static_cast<Bits>(rng());
    T v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) return v;
  }
}

// The shortest text as the C library finds it: the fewest significant
// digits that read back (strtod, strtof) in printf's "%.*e", and the fewest
// decimals that read back in printf's "%.*f"; the shorter text of the two,
// "%f" on a tie.
template <typename T>
std::string shortest_by_printf(T v) {
  std::string sci;
  // `d` is the number of decimals of "%e", so d = 0 gives one significant digit. The first `d`
  // whose text reads back is kept in `sci`, and that is the shortest. A float widened to double is
  // exact, so "%e" sees the float's value.
  for (int d = 0; d <= 17; ++d) {  // 17 digits read back as every double, 9 as every float
    char out[64];
    std::snprintf(out, sizeof out, "%.*e", d, static_cast<double>(v));
    sci = out;
    if (same_bits(read_back<T>(sci), v)) break;
  }
  // A fixed text of 1e24 and more has more characters than any "%e" text.
  if (std::fabs(static_cast<double>(v)) >= 1e24) return sci;
  // A fixed text with k decimals has at least k + 2 characters, so a larger k cannot be shorter
  // than `sci`.
  for (int k = 0; k + 2 <= static_cast<int>(sci.size()); ++k) {
    const std::string fix = printed_f(k, static_cast<double>(v));
    // Fixed texts grow with `k`, so the search stops once one is longer. An equal length is still
    // tried, which lets "%f" win a tie. For 0.001, "1e-03" and "0.001" both have five characters,
    // so "0.001" is returned. For 0.0001, no text with at most three decimals reads back, so
    // "1e-04" stays.
    if (fix.size() > sci.size()) break;
    if (same_bits(read_back<T>(fix), v)) return fix;
  }
  return sci;
}

template <typename T, typename Bits>
void check_shortest(std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  for (int i = 0; i < 20000; ++i) {
    const T v = random_finite<T, Bits>(rng);
    const std::string s = shortest(v);
    // The read-back check comes first, so a value that breaks the round trip is reported with its
    // text before the comparison with the printf search.
    ASSERT_TRUE(same_bits(read_back<T>(s), v)) << s;
    ASSERT_EQ(s, shortest_by_printf(v));
  }
}

TEST(Shortest, TheShortestTextThatReadsBack) {
  check_shortest<double, std::uint64_t>(1);
  check_shortest<float, std::uint32_t>(2);
  // Values of a magnetometer: a few digits, either notation.
  std::mt19937_64 rng(6);
  // Dividing by 100 gives two-decimal values from -100000.00 to 100000.00.
  std::uniform_int_distribution<long long> centi(-10000000, 10000000);
  for (int i = 0; i < 20000; ++i) {
    const double v = static_cast<double>(centi(rng)) / 100;
    ASSERT_EQ(shortest(v), shortest_by_printf(v));
    ASSERT_EQ(shortest(static_cast<float>(v)), shortest_by_printf(static_cast<float>(v)));
  }
}

TEST(Shortest, TheShorterNotationFixedOnATie) {
  struct Row {
    double v;
    bool single;  // written as a float
    const char* text;
  };
  const Row rows[] = {
      {0.1, false, "0.1"},
      {0.1, true, "0.1"},
      {100, false, "100"},
      {0.001, false, "0.001"},  // "1e-03" is as long
      {0.0001, false, "1e-04"},
      {1e22, false, "1e+22"},
      {123456789012.0, false, "123456789012"},
      {-0.0, false, "-0"},
      {18234.56, true, "18234.56"},  // a float: not the double's 18234.560546875
      {18234.56, false, "18234.56"},
      {3.4028234663852886e38, true, "3.4028235e+38"},
      {5e-324, false, "5e-324"},
      {std::numeric_limits<double>::infinity(), false, "inf"},
      {-std::numeric_limits<double>::infinity(), true, "-inf"},
      {std::nan(""), false, "nan"},
      {-std::nan(""), true, "-nan"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    // `single` selects the float overload; the double `r.v` is narrowed first.
    EXPECT_EQ(r.single ? shortest(static_cast<float>(r.v)) : shortest(r.v), r.text);
  }
}

TEST(Significant, AgreesWithPrintf) {
  std::mt19937_64 rng(3);
  std::uniform_int_distribution<int> digits(1, 17);
  std::uniform_real_distribution<double> moderate(-1e7, 1e7);
  // 999999.5 and 9.5 are exact binary ties when rounded to fewer digits. 0.0001 and 0.00001 sit on
  // either side of "%g"'s switch to the exponent form below an exponent of -4. 1234567.0 switches
  // form once `d` drops below 7.
  const double specials[] = {0.0,
                             -0.0,
                             1234567.0,
                             0.0001,
                             0.00001,
                             999999.5,
                             9.5,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::nan(""),
                             -std::nan("")};
  for (const double v : specials)
    for (int d = 1; d <= 17; ++d) ASSERT_EQ(significant(v, d), printed_g(d, v)) << v;
  for (int i = 0; i < 50000; ++i) {
    // Odd rounds use moderate values; even rounds use random bit patterns of any magnitude.
    const double v = i % 2 ? moderate(rng) : random_finite<double, std::uint64_t>(rng);
    const int d = digits(rng);
    ASSERT_EQ(significant(v, d), printed_g(d, v)) << v << " " << d;
  }
}

TEST(Fixed, AgreesWithPrintfAndRefusesWhatDoesNotFit) {
  std::mt19937_64 rng(4);
  std::uniform_int_distribution<int> decimals(0, 17);
  std::uniform_real_distribution<double> moderate(-1e6, 1e6);
  for (int i = 0; i < 50000; ++i) {
    const double v = i % 2 ? moderate(rng) : random_finite<double, std::uint64_t>(rng);
    const int d = decimals(rng);
    char out[400];
    // 400 bytes fit every "%.*f" text with at most 17 decimals, so a null end would mean the
    // function refused something that fits.
    const char* end = text::fixed(out, out + sizeof out, v, d);
    ASSERT_NE(end, nullptr) << v;
    // `out` is cast to `const char*` so both iterators of the string constructor have the same
    // type as `end`.
    ASSERT_EQ(std::string(static_cast<const char*>(out), end), printed_f(d, v)) << v;
  }

  // Exact ties go to the even digit; a decimal that is no tie in binary rounds
  // by its binary value. The room is the bytes given, no NUL needed.
  struct Row {
    double v;
    int decimals;
    // The room is the number of bytes `text::fixed` may write, from `out` to `out + room`. For
    // example, "999999.99" fills 9 bytes exactly, while "1000000.00" needs 10 and gives a null
    // end.
    int room;
    const char* text;  // nullptr: does not fit
  };
  const Row rows[] = {
      {0.125, 2, 10, "0.12"},
      {0.375, 2, 10, "0.38"},
      {-0.125, 2, 10, "-0.12"},
      {2.5, 0, 10, "2"},
      {3.5, 0, 10, "4"},
      {1.005, 2, 10, "1.00"},  // 1.00499999999999989...
      {45678.125, 2, 10, "45678.12"},
      {-0.001, 2, 10, "-0.00"},
      {999999.99, 2, 9, "999999.99"},
      {999999.995, 2, 9, "999999.99"},  // 999999.99499999999534...
      {999999.996, 2, 9, nullptr},      // "1000000.00"
      {-99999.99, 2, 9, "-99999.99"},
      {-100000.0, 2, 9, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.v);
    char out[400];
    const char* end = text::fixed(out, out + r.room, r.v, r.decimals);
    if (r.text == nullptr) {
      EXPECT_EQ(end, nullptr);
    } else {
      ASSERT_NE(end, nullptr);
      EXPECT_EQ(std::string(static_cast<const char*>(out), end), r.text);
    }
  }
}

TEST(ShortestDecimal, PlainWhileShortAndExact) {
  struct Row {
    double v;
    bool single;
    const char* text;
  };
  const Row rows[] = {
      {52.384, false, "52.384"},
      {102.0, false, "102"},
      {0.0001, false, "0.0001"},  // shortest() gives "1e-04"
      {0.000001, false, "0.000001"},
      {0.00000099, false, "9.9e-07"},
      {1e-7, false, "1e-07"},
      {-0.0, false, "0"},
      {-0.0, true, "0"},
      {1e15, false, "1000000000000000"},
      {9007199254740991.0, false, "9007199254740991"},
      {1e39, false, "1e+39"},
      {50.19, true, "50.19"},
      {16777215.0, true, "16777215"},
      {1e15, true, "1e+15"},  // a float of 999999986991104
      {3e38, true, "3e+38"},
      {std::numeric_limits<double>::infinity(), false, "inf"},
      {-std::numeric_limits<double>::infinity(), true, "-inf"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(
        r.single ? text::shortest_decimal(static_cast<float>(r.v)) : text::shortest_decimal(r.v),
        r.text);
  }

  std::mt19937_64 rng(5);
  for (int i = 0; i < 100000; ++i) {
    const double v = random_finite<double, std::uint64_t>(rng);
    const std::string s = text::shortest_decimal(v);
    // Adding 0.0 turns -0.0 into +0.0, since `shortest_decimal` writes "0" for negative zero.
    // Every other value must read back bit for bit.
    ASSERT_TRUE(same_bits(std::strtod(s.c_str(), nullptr), v + 0.0)) << s;
    // Values are compared rather than texts, because `shortest` may pick the exponent form where
    // `shortest_decimal` writes plain digits.
    ASSERT_EQ(std::strtod(s.c_str(), nullptr), std::strtod(shortest(v).c_str(), nullptr)) << s;
    const double m = std::fabs(v);
    // From 1e-6 up to, but not including, 2^53 the text must be plain digits without an exponent.
    if (m >= 1e-6 && m < 9007199254740992.0) {
      ASSERT_EQ(s.find('e'), std::string::npos) << s;
    }
  }
}

TEST(Scaled, CountsOfDecimalUnits) {
  struct Row {
    long long count;
    int decimals;
    const char* text;     // scaled
    const char* trimmed;  // scaled_trimmed
  };
  const Row rows[] = {
      {0, 0, "0", "0"},
      {0, 2, "0.00", "0"},
      {1234, 2, "12.34", "12.34"},
      {5, 2, "0.05", "0.05"},
      {10000, 2, "100.00", "100"},
      {-5, 1, "-0.5", "-0.5"},
      {-120, 1, "-12.0", "-12"},
      {60000000, 6, "60.000000", "60"},
      {1500000, 6, "1.500000", "1.5"},
      {1, 6, "0.000001", "0.000001"},
      {1000010, 6, "1.000010", "1.00001"},
      {LLONG_MAX, 6, "9223372036854.775807", "9223372036854.775807"},
      {LLONG_MIN, 6, "-9223372036854.775808", "-9223372036854.775808"},
      {LLONG_MIN, 18, "-9.223372036854775808", "-9.223372036854775808"},
      {LLONG_MIN, 0, "-9223372036854775808", "-9223372036854775808"},
      {5, 18, "0.000000000000000005", "0.000000000000000005"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    // `scaled` writes `count` as units of 10^-decimals, and `scaled_trimmed` also drops trailing
    // fraction zeros and a bare point. For example, 1500000 with 6 decimals gives "1.500000" and
    // "1.5". The `LLONG_MIN` rows need the magnitude without negating the count.
    char out[text::number_size];
    EXPECT_EQ(std::string(out, text::scaled(out, r.count, r.decimals)), r.text);
    EXPECT_EQ(std::string(out, text::scaled_trimmed(out, r.count, r.decimals)), r.trimmed);
  }
}

}  // namespace
