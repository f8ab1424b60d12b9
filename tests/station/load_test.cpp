// Station files: the defaults, the settings that sound files give, and the
// message of every kind of fault.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "station/station.h"
#include "tests/station/station_file.h"

namespace {

using station::settings;
using station_test::load_text;

// The values compiled into the converter, as it writes them into every
// dataset header.
TEST(Defaults, AreTheCompiledValues) {
  // A default-constructed settings object holds the compiled values that the rest of the file
  // compares against with settings().
  const settings s;
  const station::dataset_texts compiled = {"Korvel Observatory",
                                           "52.384",
                                           "21.116",
                                           "",
                                           "QX-317",
                                           {{"X", "nT"}, {"Y", "nT"}, {"Z", "nT"}, {"T", ""}}};
  const DT::date y2000(63108720000000000LL);
  // Shows that dataset_header, given untouched settings, writes exactly the compiled texts: site,
  // latitude, longitude, an empty fourth text, the comment, and the four channel names with their
  // units, where T has no unit.
  EXPECT_EQ(station::dataset_header(s, y2000, y2000 + 86399000000LL), compiled);
  EXPECT_EQ(s.comment, "QX-317");
  // Without a station file there is no IAGA code and no calibration period, so the checks below
  // never see a value that a file left behind.
  EXPECT_EQ(s.iaga_code, "");
  EXPECT_TRUE(s.calibration.empty());
}

// A file holding nothing but a comment still counts as sound, and every value keeps its default,
// including the empty unit of channel T.
TEST(Load, EmptyFileKeepsEveryDefault) {
  settings s;
  std::string error;
  // The ASSERT stops the test before any check runs on a failed load, and the streamed error shows
  // the loader's message.
  ASSERT_TRUE(load_text("# nothing but a comment\n", s, error)) << error;
  EXPECT_EQ(s.site, settings().site);
  EXPECT_EQ(s.latitude, settings().latitude);
  EXPECT_EQ(s.height, "");
  EXPECT_EQ(s.channels[3].unit, "");
  EXPECT_TRUE(s.calibration.empty());
}

// One key per row; every other value keeps its default.
TEST(Load, SoundFilesGiveTheirSettings) {
  // A pointer to a member lets one loop check whichever string field a row sets, instead of
  // needing one test per key.
  struct Row {
    const char* file;              // the station file
    std::string settings::*field;  // the value it sets
    const char* expected;          // that value afterwards
  };
  // The expected texts give the number format that is kept: trailing zeros dropped (52.3840
  // becomes 52.384, 90.0 becomes 90), -0.0 becomes 0, small values in exponent form only when
  // fixed-point would be long (0.0001 but 1e-07), and 1e1 becomes 10. TOML's three table forms
  // (section, inline and dotted) all reach the same field.
  const Row rows[] = {
      {"[station]\nname = \"Second Station\"", &settings::site, "Second Station"},
      {"[station]\nname = \"Królewiec\"", &settings::site, "Królewiec"},
      {"[station]\niaga_code = \"KRV\"", &settings::iaga_code, "KRV"},
      {"[station]\niaga_code = \"kRv\"", &settings::iaga_code, "KRV"},  // kept in capitals
      {"[station]\nlatitude = 52.384", &settings::latitude, "52.384"},
      {"[station]\nlatitude = 52.3840", &settings::latitude, "52.384"},
      {"[station]\nlatitude = 52", &settings::latitude, "52"},
      {"[station]\nlatitude = 90.0", &settings::latitude, "90"},
      {"[station]\nlatitude = -90", &settings::latitude, "-90"},
      {"[station]\nlatitude = -0.0", &settings::latitude, "0"},
      {"[station]\nlatitude = 0.0001", &settings::latitude, "0.0001"},  // not 1e-04
      {"[station]\nlatitude = 1e1", &settings::latitude, "10"},
      {"[station]\nlatitude = 1e-7", &settings::latitude, "1e-07"},  // fixed-point would be long
      {"[station]\nlongitude = 21.116", &settings::longitude, "21.116"},
      {"[station]\nlongitude = 360", &settings::longitude, "360"},
      {"[station]\nlongitude = -180.0", &settings::longitude, "-180"},
      {"[station]\nelevation = 102.5", &settings::height, "102.5"},
      {"[station]\nelevation = 102", &settings::height, "102"},
      {"[station]\nelevation = -3.25", &settings::height, "-3.25"},
      // From 2^53 on, fixed-point would show every binary digit.
      {"[station]\nelevation = 1e39", &settings::height, "1e+39"},
      {"[station]\ncomment = \"QX-317 no. 2\"", &settings::comment, "QX-317 no. 2"},
      {"[station]\ncomment = \"\"", &settings::comment, ""},
      // The comment is kept verbatim by a dataset header, blanks included.
      {"[station]\ncomment = \" two  blanks \"", &settings::comment, " two  blanks "},
      {"station = { name = \"Inline\" }", &settings::site, "Inline"},
      {"station.name = \"Dotted\"", &settings::site, "Dotted"},
      {"[station]\ninstitution = \"Korvel Geophysical Institute\"", &settings::institution,
       "Korvel Geophysical Institute"},
      {"[channels.T]\nlocation = \"electronics box\"", &settings::temperature_location,
       "electronics box"},
  };
  // Each row loads into its own fresh settings, so no row can see what an earlier row set.
  for (const Row& r : rows) {
    // On failure, gtest prints the row's file text, which names the row that broke.
    SCOPED_TRACE(r.file);
    settings s;
    std::string error;
    ASSERT_TRUE(load_text(r.file, s, error)) << error;
    EXPECT_EQ(s.*r.field, r.expected);
    // The copy has the row's own field put back to its default, so every check below sees only
    // side effects on other fields. Example: for the "Second Station" row, rest.site is reset, so
    // its check passes only if nothing else moved.
    settings rest = s;
    rest.*r.field = settings().*r.field;
    EXPECT_EQ(rest.site, settings().site);
    EXPECT_EQ(rest.latitude, settings().latitude);
    EXPECT_EQ(rest.comment, settings().comment);
    EXPECT_EQ(rest.institution, "");  // the station's name stands in
    // The default location of the temperature channel, which only [channels.T] location may
    // change.
    EXPECT_EQ(rest.temperature_location, "vector sensor");
  }
}

// Three ways of reaching a channel are mixed here: [channels.T], [channels.X] and an inline table
// under [channels]. Each sets only the keys it gives.
TEST(Load, ChannelTablesSetNamesAndUnits) {
  settings s;
  std::string error;
  ASSERT_TRUE(
      load_text("[channels.T]\nunit = \"degC\"\n"
                "[channels.X]\nname = \"H\"\n"
                "[channels]\nY = { name = \"E\", unit = \"pT\" }\n",
                s, error))
      << error;
  // Index 0 to 3 are X, Y, Z and T, in the order of the compiled channel list. X gets a new name
  // but keeps its default unit nT.
  EXPECT_EQ(s.channels[0].name, "H");
  EXPECT_EQ(s.channels[0].unit, "nT");
  EXPECT_EQ(s.channels[1].name, "E");
  EXPECT_EQ(s.channels[1].unit, "pT");
  // Z is named by no table, so both its name and its unit stay as compiled.
  EXPECT_EQ(s.channels[2].name, "Z");
  EXPECT_EQ(s.channels[2].unit, "nT");
  EXPECT_EQ(s.channels[3].name, "T");
  EXPECT_EQ(s.channels[3].unit, "degC");
}

// The moments of the three forms of `from`, against the date library's reading
// of the same moment, and the factors against the compiled floats.
TEST(Load, CalibrationPeriodsInEveryForm) {
  // Four periods cover a date alone, a local date-time, a date-time with an offset, and a fraction
  // finer than the date library keeps.
  settings s;
  std::string error;
  ASSERT_TRUE(
      load_text("[[calibration]]\nfrom = 2020-03-01\nX = 50\nY = 51\nZ = 56\n"
                "[[calibration]]\nfrom = 2021-01-01T06:30:00\nX = 50.19\nY = 51.36\n"
                "Z = 56.53\n"
                "[[calibration]]\nfrom = 2022-01-01T02:00:00+02:00\nX = 1\nY = 1\nZ = 1\n"
                "[[calibration]]\nfrom = 2022-01-01T00:00:00.1234565-01:30\n"
                "X = 50.123456789\nY = 1\nZ = 1\n",
                s, error))
      << error;
  // The count is checked with ASSERT, so the loop below never indexes past the periods read.
  ASSERT_EQ(s.calibration.size(), 4u);
  struct Row {
    const char* utc;  // the moment in the date library's text form
    float x;          // factor of X
  };
  // Worked moments: 02:00:00+02:00 less the offset gives 00:00:00 UTC, and 00:00:00.1234565-01:30
  // plus 01:30 gives 01:30:00.1234565, rounded to six digits as .123457. The factor 50.123456789
  // is kept as the nearest float, 50.123455f.
  const Row rows[] = {
      {"01.03.2020 00:00:00", 50.0f},
      {"01.01.2021 06:30:00", 50.19f},             // a local date-time is taken as UTC
      {"01.01.2022 00:00:00", 1.0f},               // the offset is taken off
      {"01.01.2022 01:30:00.123457", 50.123455f},  // the fraction rounded half up
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].utc);
    // Both sides are compared as raw counts, with the expected moment parsed from the library's
    // "dd.mm.yyyy hh:mm:ss" text form.
    EXPECT_EQ(s.calibration[i].from.count(), DT::date(std::string(rows[i].utc)).count());
    // The same float, bit for bit, as the constant in the source.
    EXPECT_EQ(std::memcmp(&s.calibration[i].factor[0], &rows[i].x, sizeof(float)), 0);
  }
  // The second period's Y and Z, read from the decimal text 51.36 and 56.53, must equal
  // station::compiled_factor bit for bit, not just within a tolerance.
  EXPECT_EQ(std::memcmp(&s.calibration[1].factor[1], &station::compiled_factor[1], sizeof(float)),
            0);
  EXPECT_EQ(std::memcmp(&s.calibration[1].factor[2], &station::compiled_factor[2], sizeof(float)),
            0);
}

// The moments of the three forms of `at` against the date library's reading
// of the same moment, the offsets as given, and the calibration beside them.
TEST(Load, BaselinePointsInEveryForm) {
  settings s;
  std::string error;
  // A [[calibration]] between baseline points must not split the baseline array. The third point
  // gives `at` after its offsets, so key order inside a table does not matter. The last moment is
  // 00:00:00.0000015-00:30, which becomes 00:30:00.0000015 and rounds to .000002.
  ASSERT_TRUE(
      load_text("[[baseline]]\nat = 2023-03-01\nX = 21.5\nY = -3\nZ = 0\n"
                "[[calibration]]\nfrom = 2023-01-01\nX = 50\nY = 51\nZ = 56\n"
                "[[baseline]]\nat = 2023-03-01T10:30:00\nX = -0.125\nY = 1e3\nZ = 7.0\n"
                "[[baseline]]\nZ = 5\nY = 4\nX = 3\nat = 2023-03-02T12:30:00+02:00\n"
                "[[baseline]]\nat = 2023-03-03T00:00:00.0000015-00:30\n"
                "X = 21.123456789\nY = 0\nZ = -1e-9\n",
                s, error))
      << error;
  // One calibration period and all four baseline points are read, whatever order the arrays are
  // mixed in.
  ASSERT_EQ(s.calibration.size(), 1u);
  ASSERT_EQ(s.baselines.size(), 4u);
  struct Row {
    const char* utc;  // the moment in the date library's text form
    double x, y, z;   // the offsets
  };
  const Row rows[] = {
      {"01.03.2023 00:00:00", 21.5, -3, 0},                    // a date alone is 00:00 UTC
      {"01.03.2023 10:30:00", -0.125, 1000, 7},                // a local date-time is UTC
      {"02.03.2023 10:30:00", 3, 4, 5},                        // the offset is taken off
      {"03.03.2023 00:30:00.000002", 21.123456789, 0, -1e-9},  // the fraction rounded half up
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].utc);
    // Here the date objects are compared directly, not their counts as with the periods.
    EXPECT_EQ(s.baselines[i].at, DT::date(std::string(rows[i].utc)));
    // Offsets are doubles compared exactly, so 21.123456789 and -1e-9 keep double precision.
    // Factors, by contrast, are rounded to float.
    EXPECT_EQ(s.baselines[i].offset[0], rows[i].x);
    EXPECT_EQ(s.baselines[i].offset[1], rows[i].y);
    EXPECT_EQ(s.baselines[i].offset[2], rows[i].z);
  }
  // The points of a file replace those held before.
  ASSERT_TRUE(load_text("[[baseline]]\nat = 2024-01-01\nX = 1\nY = 2\nZ = 3\n", s, error)) << error;
  // A second load over the same settings leaves one point, not five, so the baseline points are
  // replaced rather than added to.
  ASSERT_EQ(s.baselines.size(), 1u);
  EXPECT_EQ(s.baselines[0].offset[2], 3);
}

TEST(Load, ExampleFileGivesTheDocumentedSettings) {
  settings s;
  std::string error;
  // station::load is called on the real example file, not through load_text, so any error message
  // carries the example's own path.
  ASSERT_TRUE(station::load(TARVEX_TEST_DIR "/../../examples/station.toml", s, error)) << error;
  EXPECT_EQ(s.site, "Korvel Observatory");
  EXPECT_EQ(s.iaga_code, "KRV");
  EXPECT_EQ(s.latitude, "52.384");
  EXPECT_EQ(s.longitude, "21.116");
  EXPECT_EQ(s.height, "102.5");
  EXPECT_EQ(s.comment, "QX-317");
  EXPECT_EQ(s.channels[3].unit, "degC");
  ASSERT_EQ(s.calibration.size(), 1u);
  // utc_text writes a moment as an ISO date-time ending in Z. A date alone in the file therefore
  // reads back as midnight UTC.
  EXPECT_EQ(station::utc_text(s.calibration[0].from), "2022-01-01T00:00:00Z");
  // Every calibrated channel of the example's period equals the compiled factor, so the example
  // and the compiled defaults agree.
  for (int k = 0; k < station::calibrated_count; ++k)
    EXPECT_EQ(s.calibration[0].factor[k], station::compiled_factor[k]);
}

// Each file holds one fault, and the whole message must match. The column points at the key for
// unknown keys and at the value for type, range and text faults. Example: in "latitude =
// \"52.384\"" the eleven characters "latitude = " come first, so the value sits at column 12. In
// "[channels.W]" the W follows ten characters, at column 11.
TEST(Load, FaultsNameFileLineColumnAndWhatIsWrong) {
  struct Row {
    const char* file;   // the station file
    const char* error;  // the whole message, after "station.toml:"
  };
  // Some rows are worth noting. -0.0 as a factor is reported as 0. 1e-46 passes as a double but
  // rounds to float zero. A missing key is reported at the [[calibration]] or [[baseline]] header,
  // at column 1. In the last-but-one ordering row, the point with inf is left out of the order
  // check, so the third point is compared with the first.
  const Row rows[] = {
      // Unknown keys and tables, at the key.
      {"latitude = 52.0", "1:1: unknown key \"latitude\""},
      {"[station]\nlatitdue = 52.0", "2:1: unknown key \"latitdue\" in [station]"},
      {"[channels.W]\nunit = \"nT\"",
       "1:11: unknown key \"W\" in [channels] (the channels are X, Y, Z and T)"},
      {"[channels.T]\nunits = \"degC\"", "2:1: unknown key \"units\" in [channels.T]"},
      // Only T has a location.
      {"[channels.X]\nlocation = \"hut\"", "2:1: unknown key \"location\" in [channels.X]"},
      {"[station]\ninstitution = 5", "2:15: station.institution must be a text, not an integer"},
      {"[station]\ninstitution = \"\"", "2:15: station.institution must not be empty"},
      {"[channels.T]\nlocation = \"\"", "2:12: channels.T.location must not be empty"},
      {"[channels.T]\nlocation = \"box\\n\"",
       "2:12: channels.T.location must not hold a control character (such as a line break or a "
       "tab)"},
      {"[[calibration]]\nfrom = 2022-01-01\nX = 1\nY = 1\nZ = 1\nT = 1",
       "6:1: unknown key \"T\" in [[calibration]]"},
      // Types, at the value.
      {"[station]\nlatitude = \"52.384\"", "2:12: station.latitude must be a number, not a text"},
      {"[station]\nname = 5", "2:8: station.name must be a text, not an integer"},
      {"[station]\nelevation = true", "2:13: station.elevation must be a number, not a boolean"},
      {"station = 5", "1:11: station must be a table, not an integer"},
      {"[channels]\nT = \"degC\"", "2:5: channels.T must be a table, not a text"},
      {"calibration = { from = 2022-01-01 }",
       "1:15: calibration must be an array of tables ([[calibration]]), not a table"},
      {"calibration = [ 5 ]", "1:17: calibration must be a table, not an integer"},
      {"[[calibration]]\nfrom = \"2022-01-01\"\nX = 1\nY = 1\nZ = 1",
       "2:8: calibration.from must be a date or a date-time, not a text"},
      {"[[calibration]]\nfrom = 07:00:00\nX = 1\nY = 1\nZ = 1",
       "2:8: calibration.from must be a date or a date-time, not a time"},
      {"[[calibration]]\nfrom = 2022-01-01\nX = \"50\"\nY = 1\nZ = 1",
       "3:5: calibration.X must be a number, not a text"},
      // Ranges.
      {"[station]\nlatitude = 90.5",
       "2:12: station.latitude must lie within -90..90 degrees, not 90.5"},
      {"[station]\nlatitude = -91",
       "2:12: station.latitude must lie within -90..90 degrees, not -91"},
      {"[station]\nlatitude = nan",
       "2:12: station.latitude must lie within -90..90 degrees, not nan"},
      {"[station]\nlongitude = 360.001",
       "2:13: station.longitude must lie within -180..360 degrees, not 360.001"},
      {"[station]\nlongitude = -180.5",
       "2:13: station.longitude must lie within -180..360 degrees, not -180.5"},
      {"[station]\nelevation = inf", "2:13: station.elevation must be a finite number, not inf"},
      // The IAGA code.
      {"[station]\niaga_code = \"KR\"",
       "2:13: station.iaga_code must be three letters, not \"KR\""},
      {"[station]\niaga_code = \"KRVX\"",
       "2:13: station.iaga_code must be three letters, not \"KRVX\""},
      {"[station]\niaga_code = \"K1V\"",
       "2:13: station.iaga_code must be three letters, not \"K1V\""},
      {"[station]\niaga_code = \"\"", "2:13: station.iaga_code must be three letters, not \"\""},
      // Texts a dataset header would not keep as they are.
      {"[station]\nname = \"Korvel\\tObservatory\"",
       "2:8: station.name must not hold a control character (such as a line break or a tab)"},
      {"[station]\ncomment = \"QX-317\\n\"",
       "2:11: station.comment must not hold a control character (such as a line break or a tab)"},
      {"[station]\nname = \" Korvel\"",
       "2:8: station.name must not begin or end with a blank or hold two blanks in a row (a "
       "dataset header does not keep them)"},
      {"[channels.X]\nunit = \"n  T\"",
       "2:8: channels.X.unit must not begin or end with a blank or hold two blanks in a row (a "
       "dataset header does not keep them)"},
      // Factors.
      {"[[calibration]]\nfrom = 2022-01-01\nX = 0\nY = 1\nZ = 1",
       "3:5: calibration.X must be above zero and finite in single precision, not 0"},
      {"[[calibration]]\nfrom = 2022-01-01\nX = 1\nY = -51.36\nZ = 1",
       "4:5: calibration.Y must be above zero and finite in single precision, not -51.36"},
      {"[[calibration]]\nfrom = 2022-01-01\nX = 1\nY = 1\nZ = -0.0",
       "5:5: calibration.Z must be above zero and finite in single precision, not 0"},
      {"[[calibration]]\nfrom = 2022-01-01\nX = inf\nY = 1\nZ = 1",
       "3:5: calibration.X must be above zero and finite in single precision, not inf"},
      {"[[calibration]]\nfrom = 2022-01-01\nX = nan\nY = 1\nZ = 1",
       "3:5: calibration.X must be above zero and finite in single precision, not nan"},
      {"[[calibration]]\nfrom = 2022-01-01\nX = 1e39\nY = 1\nZ = 1",  // beyond the float range
       "3:5: calibration.X must be above zero and finite in single precision, not 1e+39"},
      {"[[calibration]]\nfrom = 2022-01-01\nX = 1e-46\nY = 1\nZ = 1",  // rounds to zero
       "3:5: calibration.X must be above zero and finite in single precision, not 1e-46"},
      // Periods.
      {"[[calibration]]\nX = 1\nY = 1\nZ = 1", "1:1: calibration period lacks the key \"from\""},
      {"[[calibration]]\nfrom = 2022-01-01\nX = 1\nZ = 1",
       "1:1: calibration period lacks the key \"Y\""},
      {"[[calibration]]\nfrom = 2022-01-01\nX = 1\nY = 1\nZ = 1\n"
       "[[calibration]]\nfrom = 2021-06-01T12:00:00Z\nX = 1\nY = 1\nZ = 1",
       "7:8: calibration period from 2021-06-01T12:00:00Z starts before the one above it (from "
       "2022-01-01T00:00:00Z); periods go in time order"},
      // The same moment in two forms.
      {"[[calibration]]\nfrom = 2022-01-01\nX = 1\nY = 1\nZ = 1\n"
       "[[calibration]]\nfrom = 2022-01-01T02:00:00+02:00\nX = 2\nY = 2\nZ = 2",
       "7:8: calibration period from 2022-01-01T00:00:00Z starts at the same moment as the one "
       "above it"},
      {"[[calibration]]\nfrom = 0000-02-29\nX = 1\nY = 1\nZ = 1",
       "2:8: calibration.from must lie within 0000-03-01T00:00:00Z..4083-03-24T02:07:59.999999Z"},
      {"[[calibration]]\nfrom = 9999-12-31\nX = 1\nY = 1\nZ = 1",
       "2:8: calibration.from must lie within 0000-03-01T00:00:00Z..4083-03-24T02:07:59.999999Z"},
      // Baseline points: the same checks, at the same places, as the periods.
      {"[[baseline]]\nat = 2023-03-01\nX = 1\nY = 1\nZ = 1\nF = 1",
       "6:1: unknown key \"F\" in [[baseline]]"},
      {"baseline = { at = 2023-03-01 }",
       "1:12: baseline must be an array of tables ([[baseline]]), not a table"},
      {"baseline = [ 5 ]", "1:14: baseline must be a table, not an integer"},
      {"[[baseline]]\nat = \"2023-03-01\"\nX = 1\nY = 1\nZ = 1",
       "2:6: baseline.at must be a date or a date-time, not a text"},
      {"[[baseline]]\nat = 10:30:00\nX = 1\nY = 1\nZ = 1",
       "2:6: baseline.at must be a date or a date-time, not a time"},
      {"[[baseline]]\nat = 2023-03-01\nX = \"21.5\"\nY = 1\nZ = 1",
       "3:5: baseline.X must be a number, not a text"},
      {"[[baseline]]\nat = 2023-03-01\nX = inf\nY = 1\nZ = 1",
       "3:5: baseline.X must be a finite number, not inf"},
      {"[[baseline]]\nat = 2023-03-01\nX = 1\nY = nan\nZ = 1",
       "4:5: baseline.Y must be a finite number, not nan"},
      {"[[baseline]]\nat = 2023-03-01\nX = 1\nY = 1\nZ = -inf",
       "5:5: baseline.Z must be a finite number, not -inf"},
      {"[[baseline]]\nX = 1\nY = 1\nZ = 1", "1:1: baseline point lacks the key \"at\""},
      {"[[baseline]]\nat = 2023-03-01\nX = 1\nY = 1", "1:1: baseline point lacks the key \"Z\""},
      {"[[baseline]]\nat = 2023-03-01\nX = 1\nY = 1\nZ = 1\n"
       "[[baseline]]\nat = 2023-02-01T12:00:00Z\nX = 1\nY = 1\nZ = 1",
       "7:6: baseline point at 2023-02-01T12:00:00Z is before the one above it (at "
       "2023-03-01T00:00:00Z); points go in time order"},
      // The same moment in two forms.
      {"[[baseline]]\nat = 2023-03-01\nX = 1\nY = 1\nZ = 1\n"
       "[[baseline]]\nat = 2023-03-01T01:00:00+01:00\nX = 2\nY = 2\nZ = 2",
       "7:6: baseline point at 2023-03-01T00:00:00Z is at the same moment as the one above it"},
      // Against the last sound point: the faulty one between is passed over.
      {"[[baseline]]\nat = 2023-03-02\nX = 1\nY = 1\nZ = 1\n"
       "[[baseline]]\nat = 2023-03-03\nX = inf\nY = 1\nZ = 1\n"
       "[[baseline]]\nat = 2023-03-01\nX = 1\nY = 1\nZ = 1",
       "8:5: baseline.X must be a finite number, not inf\n"
       "station.toml:12:6: baseline point at 2023-03-01T00:00:00Z is before the one above it "
       "(at 2023-03-02T00:00:00Z); points go in time order"},
      {"[[baseline]]\nat = 9999-12-31\nX = 1\nY = 1\nZ = 1",
       "2:6: baseline.at must lie within 0000-03-01T00:00:00Z..4083-03-24T02:07:59.999999Z"},
  };
  // Every row starts from fresh settings, so a fault in one row cannot depend on an earlier row.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    settings s;
    std::string error;
    EXPECT_FALSE(load_text(r.file, s, error));
    // Only the first message gets the file-name prefix here. Rows with several messages, which are
    // joined by line breaks, write the later "station.toml:" prefixes themselves.
    EXPECT_EQ(error, station_test::file_name + ":" + r.error);
  }
}

// Every fault is told, in the order of the file (the tables are walked in key
// order), and nothing of a faulty file is taken over, not even its sound keys.
TEST(Load, EveryFaultInFileOrderAndNothingTaken) {
  // A value set before loading shows whether a failed load leaves the settings untouched.
  settings s;
  s.site = "Before";
  std::string error;
  EXPECT_FALSE(
      load_text("[station]\n"
                "name = \"After\"\n"
                "longitude = 400\n"
                "latitude = 100\n"
                "[[calibration]]\n"
                "from = 2022-01-01\n"
                "Y = 0\n",
                s, error));
  EXPECT_EQ(error,
            "station.toml:3:13: station.longitude must lie within -180..360 degrees, not 400\n"
            "station.toml:4:12: station.latitude must lie within -90..90 degrees, not 100\n"
            "station.toml:5:1: calibration period lacks the key \"X\"\n"
            "station.toml:5:1: calibration period lacks the key \"Z\"\n"
            "station.toml:7:5: calibration.Y must be above zero and finite in single precision, "
            "not 0");
  // name = "After" was itself sound, yet "Before" stays. The longitude stays at its default, and
  // no period is added, because a faulty file is taken over not even in part.
  EXPECT_EQ(s.site, "Before");
  EXPECT_EQ(s.longitude, "21.116");
  EXPECT_TRUE(s.calibration.empty());
}

// For text that is not valid TOML, only the position is the loader's. The rest of the message
// comes from the TOML parser, so only the prefix is compared.
TEST(Load, MalformedFileGivesTheParsersPosition) {
  struct Row {
    const char* file;    // not TOML
    const char* prefix;  // the start of the message; the rest is the parser's description
  };
  // The faults are an empty value (reported at the column where the value should start), a key
  // given twice (reported on the second line holding it) and a month of 13 (reported on the line
  // holding the date).
  const Row rows[] = {
      {"[station]\nlatitude = \n", "station.toml:2:12: "},
      {"[station]\nname = \"a\"\nname = \"b\"\n", "station.toml:3:"},  // a key given twice
      {"[[calibration]]\nfrom = 2022-13-01\n", "station.toml:2:"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    settings s;
    std::string error;
    EXPECT_FALSE(load_text(r.file, s, error));
    // rfind with a start position of 0 can only match at the very beginning, so this is a
    // starts-with test.
    EXPECT_EQ(error.rfind(r.prefix, 0), 0u) << error;
    // Something must follow the position, namely the parser's description.
    EXPECT_GT(error.size(), std::strlen(r.prefix));
    // A parse fault gives a single message, unlike the list of faults collected from a file that
    // parses.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one message";
  }
}

// station::load is called directly with real paths, so the messages hold the full path and the
// system's text for errno.
TEST(Load, UnreadableFileSaysWhy) {
  const support::temp_dir dir("station-test");
  settings s;
  std::string error;
  // Nothing is ever written under this name, so reading it fails with ENOENT.
  const std::string missing = dir / "missing.toml";
  EXPECT_FALSE(station::load(missing, s, error));
  EXPECT_EQ(error, missing + ": cannot be read: " + std::strerror(ENOENT));
  // The folder itself exists but is not a file, so the expected message carries EISDIR's text.
  EXPECT_FALSE(station::load(dir.path, s, error));  // a folder
  EXPECT_EQ(error, dir.path + ": cannot be read: " + std::strerror(EISDIR));
}

}  // namespace

// A file above the size bound is refused before it is parsed; up to the bound,
// the deepest nesting and the longest dotted key that fit are parsed (as a
// fault or as a file) without running off the stack.
TEST(Load, SizeBoundsTheFileAndItsNesting) {
  // Every size in this test is derived from the bound, so the rows follow station::max_file_bytes
  // if it changes.
  const std::size_t limit = station::max_file_bytes;
  // Padding with a comment: "#" then spaces, then a line break.
  auto padded = [](std::string text, std::size_t size) {
    // The result is exactly size bytes: the text, then '#', then spaces, then '\n'. Example: the
    // 21-byte station text padded to the limit gets limit - 23 spaces. size must be at least the
    // text length plus 2.
    text += '#';
    text += std::string(size - text.size() - 1, ' ');
    return text + '\n';
  };
  auto repeat = [](const std::string& part, std::size_t times) {
    std::string s;
    for (std::size_t i = 0; i < times; ++i) s += part;
    return s;
  };
  // Lines line(0), line(1), ... as many as the bound holds.
  auto lines_up_to = [](std::size_t size, const auto& line) {
    std::string s;
    // Lines are added while the total stays within size. The string returned is at most size
    // bytes, and the next line would not have fitted.
    for (std::size_t i = 0;; ++i) {
      const std::string next = line(i);
      if (s.size() + next.size() > size) return s;
      s += next;
    }
  };
  // The message expected when a file is refused before parsing, with the bound written as a
  // number.
  const std::string too_large = "station.toml: is larger than " + std::to_string(limit) +
                                " bytes, the most a station file may be";
  // sound is the result load_text must return. An empty error means that only the "station.toml:"
  // prefix is checked.
  struct Row {
    const char* what;
    std::string file;
    bool sound;
    std::string error;  // the whole message, or "" for a parser's message
  };
  // Part counts, traced: max_key_parts - 1 "a." parts plus "b" make exactly max_key_parts parts,
  // which is accepted as the unknown key "a". One more "a." makes a key one part too long, and the
  // fault is placed at column 2 * max_key_parts, the dot that would start the extra part. With the
  // table's leading '[' that column moves one right. The 150,000-part key is larger than the
  // bound, so it is refused before parsing. The row of nested arrays is 2 + (limit - 3) + 1 =
  // limit bytes.
  const Row rows[] = {
      {"at the bound", padded("[station]\nname = \"a\"\n", limit), true, ""},
      {"one byte over", padded("[station]\nname = \"a\"\n", limit + 1), false, too_large},
      {"a dotted key of 150,000 parts", repeat("a.", 150000) + "b = 1\n", false, too_large},
      {"a dotted key at the part bound", repeat("a.", station::max_key_parts - 1) + "b=1\n", false,
       "station.toml:1:1: unknown key \"a\""},
      {"a dotted key over the part bound", repeat("a.", station::max_key_parts) + "b=1\n", false,
       "station.toml:1:" + std::to_string(2 * station::max_key_parts) +
           ": a dotted key has more than " + std::to_string(station::max_key_parts) + " parts"},
      {"a table name over the part bound", "[" + repeat("a.", limit / 2 - 2) + "b]\n", false,
       "station.toml:1:" + std::to_string(2 * station::max_key_parts + 1) +
           ": a dotted key has more than " + std::to_string(station::max_key_parts) + " parts"},
      {"dots in strings and comments are no key parts",
       "[station]\nname = \"" + repeat("a.", 40) + "\" # " + repeat("b.", 40) +
           "\ncomment = \"\"\"\n" + repeat("c.", 40) + "\"\"\"\n",
       true, ""},
      {"arrays nested up to the bound", "a=" + repeat("[", limit - 3) + "\n", false, ""},
      // Keys at the part bound and lines as long as the file may be: each key
      // of 16 parts, nested as deep as inline tables go.
      {"16-part keys on every line up to the bound",
       lines_up_to(limit,
                   [&](std::size_t i) {
                     // The counter in the first part gives each line a key path of its own. The
                     // parts add up to max_key_parts: k<i>, max_key_parts - 2 times "a", and b.
                     return "k" + std::to_string(i) + "." +
                            repeat("a.", station::max_key_parts - 2) + "b=1\n";
                   }),
       false, ""},
      {"16-part table names on every line up to the bound",
       lines_up_to(limit,
                   [&](std::size_t i) {
                     // The same count of parts as above, written as table names in brackets rather
                     // than as keys.
                     return "[t" + std::to_string(i) + "." +
                            repeat("a.", station::max_key_parts - 2) + "b]\n";
                   }),
       false, ""},
      {"a 16-part key of long parts, one line up to the bound",
       repeat(std::string(limit / station::max_key_parts - 8, 'p') + ".",
              station::max_key_parts - 1) +
           "q=1\n",
       false, ""},
      {"inline tables nested, each key of 16 parts",
       "a=" +
           repeat("{" + repeat("b.", station::max_key_parts - 1) + "c=",
                  (limit - 3) / (2 * station::max_key_parts + 2)) +
           "\n",
       false, ""},
      {"inline tables nested up to the bound", "a=" + repeat("{b=", limit / 3 - 1) + "\n", false,
       ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Rows expected to be refused for their size may exceed the bound; the condition is then true
    // by construction. Every other row must fit within it, so what it tests is parsing rather than
    // the size check.
    ASSERT_LE(r.file.size(), r.error == too_large ? r.file.size() : limit);
    settings s;
    std::string error;
    // Deep nesting must end in a return value, a fault or a sound file, rather than ending the
    // process.
    EXPECT_EQ(load_text(r.file, s, error), r.sound) << error;
    // An exact message is compared only where the row gives one. Otherwise the parser's wording is
    // left open.
    if (!r.error.empty()) {
      EXPECT_EQ(error, r.error);
    }
    if (!r.sound) {
      // Every failure, whether from the size check, the part bound or the parser, must start with
      // the file name.
      EXPECT_EQ(error.rfind("station.toml:", 0), 0u) << error;
    }
  }
}
