// The shared helpers of the datetime folder: the "C" locale character classes
// of ascii.h, checked against <cctype> for every byte, and the saturating
// arithmetic of saturate.h.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <clocale>

#include "datetime/ascii.h"
#include "datetime/saturate.h"

namespace {

// The std::is* functions read the current locale, so it is set to "C" first; each byte is passed
// to them as an int from 0 to 255, while the ascii functions get the same byte as a char, which is
// negative from 0x80 up where char is signed.
TEST(Ascii, AgreesWithTheCLocaleForEveryByte) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool ascii7 = b < 0x80;  // bytes from 0x80 up are in no class
    EXPECT_EQ(ascii::is_digit(c), ascii7 && std::isdigit(b) != 0) << b;
    EXPECT_EQ(ascii::is_alpha(c), ascii7 && std::isalpha(b) != 0) << b;
    EXPECT_EQ(ascii::is_alnum(c), ascii7 && std::isalnum(b) != 0) << b;
    EXPECT_EQ(ascii::is_space(c), ascii7 && std::isspace(b) != 0) << b;
    EXPECT_EQ(ascii::is_upper(c), ascii7 && std::isupper(b) != 0) << b;
    EXPECT_EQ(ascii::is_lower(c), ascii7 && std::islower(b) != 0) << b;
    // A byte from 0x80 up must come back unchanged from both case mappings.
    EXPECT_EQ(ascii::to_lower(c), ascii7 ? static_cast<char>(std::tolower(b)) : c) << b;
    EXPECT_EQ(ascii::to_upper(c), ascii7 ? static_cast<char>(std::toupper(b)) : c) << b;
  }
}

// The static_asserts make the build itself fail if these functions can no longer run at compile
// time.
TEST(Ascii, IsUsableInConstantExpressions) {
  static_assert(ascii::is_space('\v') && !ascii::is_space('\0'), "");
  static_assert(ascii::to_upper('q') == 'Q' && ascii::to_lower('Q') == 'q', "");
}

TEST(Saturate, ExactInsideTheRange) {
  EXPECT_EQ(DT::sat_add(2, 3), 5);
  EXPECT_EQ(DT::sat_add(LLONG_MAX, -1), LLONG_MAX - 1);
  // LLONG_MIN + LLONG_MAX is -1, in range, so no clamping happens even though both arguments sit
  // at the limits.
  EXPECT_EQ(DT::sat_add(LLONG_MIN, LLONG_MAX), -1);
  EXPECT_EQ(DT::sat_sub(LLONG_MIN + 1, 1), LLONG_MIN);
  EXPECT_EQ(DT::sat_sub(-1, LLONG_MAX), LLONG_MIN);
  EXPECT_EQ(DT::sat_mul(-3, 7), -21);
  EXPECT_EQ(DT::sat_mul(LLONG_MIN, 1), LLONG_MIN);
  EXPECT_EQ(DT::sat_mul(LLONG_MAX, -1), -LLONG_MAX);
  EXPECT_EQ(DT::sat_mul(0, LLONG_MIN), 0);
}

// Each clamp goes to the limit nearer the exact result: LLONG_MIN * -1 would be LLONG_MAX + 1, so
// it gives LLONG_MAX, and -4000000000 * 4000000000 is -1.6e19, below LLONG_MIN (about -9.22e18),
// so it gives LLONG_MIN.
TEST(Saturate, HeldAtTheLimitOnTheSideOfTheExactResult) {
  EXPECT_EQ(DT::sat_add(LLONG_MAX, 1), LLONG_MAX);
  EXPECT_EQ(DT::sat_add(LLONG_MAX, LLONG_MAX), LLONG_MAX);
  EXPECT_EQ(DT::sat_add(LLONG_MIN, -1), LLONG_MIN);
  EXPECT_EQ(DT::sat_add(LLONG_MIN, LLONG_MIN), LLONG_MIN);
  EXPECT_EQ(DT::sat_sub(LLONG_MAX, -1), LLONG_MAX);
  EXPECT_EQ(DT::sat_sub(0, LLONG_MIN), LLONG_MAX);
  EXPECT_EQ(DT::sat_sub(LLONG_MIN, 1), LLONG_MIN);
  EXPECT_EQ(DT::sat_sub(-2, LLONG_MAX), LLONG_MIN);
  EXPECT_EQ(DT::sat_mul(LLONG_MAX, 2), LLONG_MAX);
  EXPECT_EQ(DT::sat_mul(LLONG_MIN, -1), LLONG_MAX);
  EXPECT_EQ(DT::sat_mul(-1, LLONG_MIN), LLONG_MAX);
  EXPECT_EQ(DT::sat_mul(LLONG_MIN, 2), LLONG_MIN);
  EXPECT_EQ(DT::sat_mul(-4000000000LL, 4000000000LL), LLONG_MIN);
  EXPECT_EQ(DT::sat_mul(4000000000LL, -4000000000LL), LLONG_MIN);
  EXPECT_EQ(DT::sat_mul(-4000000000LL, -4000000000LL), LLONG_MAX);
}

}  // namespace
