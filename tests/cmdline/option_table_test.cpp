// The grammar of an option table: both forms of a value, "--", a missing
// value, a value given to an option without one, unknown words; and the
// usage's option lines made from a table.
#include "cmdline/option_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdline/help.h"

namespace {

// A table with what the programs' tables have: short names, flags, value options.
constexpr cmdline::option table[] = {
    {0, "-q", "--quiet", nullptr, "q"},
    {1, "-j", "--jobs", "N", "j"},
    {2, nullptr, "--config", "FILE", "c"},
};

// A word in one short text: "--jobs(-j)=4" for an option with the argument
// as given and its value, "missing(-j)", "operand(x)", "unknown(-x)".
std::string text_of(const cmdline::word& w) {
  const std::string as_given = "(" + std::string(w.text) + ")";
  switch (w.kind) {
    case cmdline::word::option:
      return w.opt->long_name + as_given + (w.opt->takes_value() ? "=" + std::string(w.value) : "");
    case cmdline::word::operand:
      return "operand" + as_given;
    case cmdline::word::unknown:
      return "unknown" + as_given;
    case cmdline::word::missing_value:
      return std::string("missing ") + w.opt->long_name + as_given;
  }
  return "?";
}

TEST(ReadWords, Grammar) {
  struct row {
    std::vector<std::string> args;   // after the program name
    std::vector<std::string> words;  // as text_of writes them
  };
  const row rows[] = {
      {{}, {}},
      // A value as the next argument or after '=', whatever it looks like.
      {{"-j", "4"}, {"--jobs(-j)=4"}},
      {{"--jobs", "4"}, {"--jobs(--jobs)=4"}},
      {{"--jobs=4"}, {"--jobs(--jobs=4)=4"}},
      {{"--jobs="}, {"--jobs(--jobs=)="}},
      {{"--jobs", ""}, {"--jobs(--jobs)="}},
      {{"--config=a=b"}, {"--config(--config=a=b)=a=b"}},
      {{"--jobs", "--quiet"}, {"--jobs(--jobs)=--quiet"}},
      {{"--config", "--", "x"}, {"--config(--config)=--", "operand(x)"}},
      // Options and operands mixed, in their order.
      {{"a", "-q", "b", "--jobs", "2", "c", "--quiet"},
       {"operand(a)", "--quiet(-q)", "operand(b)", "--jobs(--jobs)=2", "operand(c)",
        "--quiet(--quiet)"}},
      // "--" ends the options; a second one is an operand.
      {{"-q", "--", "-q", "--jobs=4", "--", "-x"},
       {"--quiet(-q)", "operand(-q)", "operand(--jobs=4)", "operand(--)", "operand(-x)"}},
      // A value option last, without its value.
      {{"x", "--jobs"}, {"operand(x)", "missing --jobs(--jobs)"}},
      {{"-j"}, {"missing --jobs(-j)"}},
      {{"--config"}, {"missing --config(--config)"}},
      // Only a value option has an '=' form, and only under its long name.
      {{"--quiet=x"}, {"unknown(--quiet=x)"}},
      {{"--quiet="}, {"unknown(--quiet=)"}},
      {{"-q=x", "-j=4", "-j4"}, {"unknown(-q=x)", "unknown(-j=4)", "unknown(-j4)"}},
      // Only the exact words are options: no prefixes, no bundles.
      {{"-x", "--nope", "--job", "--jobsx", "--jobs2=1", "-qj", "--="},
       {"unknown(-x)", "unknown(--nope)", "unknown(--job)", "unknown(--jobsx)",
        "unknown(--jobs2=1)", "unknown(-qj)", "unknown(--=)"}},
      // "-" and the empty word are operands.
      {{"-", ""}, {"operand(-)", "operand()"}},
  };
  for (const row& r : rows) {
    std::string call;
    for (const std::string& a : r.args) call += "[" + a + "]";
    SCOPED_TRACE(call);
    std::vector<std::string> got;
    for (const cmdline::word& w : cmdline::read_words(table, r.args)) got.push_back(text_of(w));
    EXPECT_EQ(got, r.words);
  }
}

// The option lines, worked out by hand: the names in a column of 18 after two
// spaces, a value in its '=' form, the help after it; a name that leaves fewer than two
// spaces of the column is followed by two spaces; the other form of a value last,
// shown with the first listed option that takes one.
TEST(OptionLines, Layout) {
  constexpr cmdline::option with_short[] = {
      {0, "-q", "--quiet", nullptr, "be quiet"},
      {1, nullptr, "--config", "FILE", "read FILE\nand more\nand more"},
      {2, "-j", "--jobs", "N", "N at once"},
      {3, nullptr, "--range", "CHANNEL=MIN:MAX", "a long name"},
      {4, "-h", "--help", nullptr, nullptr},  // not listed
  };
  EXPECT_EQ(cmdline::option_lines(with_short),
            "  -q, --quiet       be quiet\n"
            "      --config=FILE  read FILE\n"
            "                    and more\n"
            "                    and more\n"
            "  -j, --jobs=N      N at once\n"
            "      --range=CHANNEL=MIN:MAX  a long name\n"
            "  A value may also follow as the next word: --config FILE.\n");
  // The short names' column goes when no listed row has one.
  constexpr cmdline::option long_only[] = {
      {0, "-h", "--help", nullptr, nullptr},
      {1, nullptr, "--days", nullptr, "one line"},
      {2, nullptr, "--seventeen-chars", nullptr, "17 wide"},
      {3, nullptr, "--eighteen-chars-x", nullptr, "18 wide"},
      {4, nullptr, "--iaga-code", "CODE", "two\nlines"},
  };
  EXPECT_EQ(cmdline::option_lines(long_only),
            "  --days            one line\n"
            "  --seventeen-chars  17 wide\n"
            "  --eighteen-chars-x  18 wide\n"
            "  --iaga-code=CODE  two\n"
            "                    lines\n"
            "  A value may also follow as the next word: --iaga-code CODE.\n");
  // A short name that takes a value is shown with its form; no value option, no note.
  constexpr cmdline::option short_value[] = {
      {0, "-j", "--jobs", "N", "N at once"},
  };
  EXPECT_EQ(cmdline::option_lines(short_value),
            "  -j, --jobs=N      N at once\n"
            "  A value may also follow as the next word: --jobs N, -j N.\n");
  constexpr cmdline::option flags_only[] = {
      {0, "-q", "--quiet", nullptr, "be quiet"},
      {1, nullptr, "--jobs", "N", nullptr},  // not listed: no note for it
  };
  EXPECT_EQ(cmdline::option_lines(flags_only), "  -q, --quiet       be quiet\n");
}

}  // namespace
