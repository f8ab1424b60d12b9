// The channel store: value conversion, data file layout, append and positioned writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>

#include "dataset/ddf.h"
#include "tests/support/dataset.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

using namespace support;

namespace {

const double undefv = static_cast<double>(UNDEF::Undef);
const double inf = std::numeric_limits<double>::infinity();

// The data file of one channel after writing values with the given calibration.
std::string written(int code, double scale, double sensitivity, double base,
                    const std::vector<double>& values, int* status = nullptr) {
  temp_dir d;
  std::string bytes;
  {
    chan c(d / "x", 1, code, 0, ddf_mode::create);
    c.scale = scale;
    c.sensitivity = sensitivity;
    c.base = base;
    const int s = c.write(static_cast<int>(values.size()), values.data());
    if (status != nullptr) *status = s;
  }  // the destructor closes the data file
  return read_file(d / "x.1");
}

TEST(ChannelStore, F4Bytes) {
  struct row {
    double scale;        // chan.scale
    double sensitivity;  // chan.sensitivity
    double base;         // chan.base
    double value;        // written
    float stored;        // oracle: the float whose memory the file must hold
  };
  const float undef = UNDEF::Undef;
  const float finf = std::numeric_limits<float>::infinity();
  const row rows[] = {
      {2, 1, 1, 1.0, 0.0f},
      {2, 1, 1, undefv, undef},
      {2, 1, 1, 5.0, 2.0f},
      {1, 1, 0, -0.0, 0.0f},  // -0.0 - 0 + 0 is +0.0, as the formula gives
      {1, 1, 0, 0.1, 0.1f},
      {1, 1, 0, 1.0 + std::ldexp(1.0, -24), 1.0f},  // a tie rounds to even
      {2, 1, 1, 1.2e38, 6e37f},
      {1, 1, 0, static_cast<double>(UNDEF::maxValid), 1.0e38f},  // maxValid itself is stored
      {1, 1, 0, 1.0e38, undef},  // the double 1e38 lies above the float maxValid
      {1, 1, 0, 1.4e38, undef},  // valid, but above maxValid
      {1, 1, 0, 1.6e38, undef},  // not valid
      {1e-30, 1, 0, 1.6e38, undef},
      {1, 1, 0, std::nan(""), undef},
      {1, 1, 0, -inf, -finf},
      {1, 1, 0, -1e300, -finf},
      {0, 1, 0, 1.0, undef},   // quotient +inf
      {1, 0, 0, -1.0, -finf},  // quotient -inf is stored unchanged
      {0, 1, 0, 0.0, undef},   // quotient NaN
      {0.5, 4, 10, 12.0, 1.0f},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.value << " scale " << r.scale << " sens "
                                      << r.sensitivity << " base " << r.base);
    int status = -99;
    EXPECT_EQ(hex(written(ddf_code::f4, r.scale, r.sensitivity, r.base, {r.value}, &status)),
              hex(f4(r.stored)));
    EXPECT_EQ(status, ddf_status::ready);
  }
}

TEST(ChannelStore, IntegerBytes) {
  struct row {
    int code;           // u2, u3, u4
    double scale;       // chan.scale (sensitivity 1)
    double base;        // chan.base
    double value;       // written
    const char* bytes;  // the data file, by hand
  };
  const row rows[] = {
      {ddf_code::u2, 1, 0, 0.0, "ff 7f"},
      {ddf_code::u2, 1, 0, -0.5, "ff 7f"},
      {ddf_code::u2, 1, 0, 0.5, "00 80"},
      {ddf_code::u2, 1, 0, -32767.5, "00 00"},
      {ddf_code::u2, 1, 0, -32768.0, "ff ff"},  // below 0: the marker
      {ddf_code::u2, 1, 0, 32767.0, "fe ff"},
      {ddf_code::u2, 1, 0, 32767.5, "ff ff"},  // the marker's own value is not stored
      {ddf_code::u2, 1, 0, std::nan(""), "ff ff"},
      {ddf_code::u2, 1, 0, 1e30, "ff ff"},
      {ddf_code::u2, 1, 0, undefv, "ff ff"},
      {ddf_code::u2, 0, 0, 1.0, "ff ff"},  // scale 0
      {ddf_code::u2, 0.5, 100, 101.0, "01 80"},
      {ddf_code::u3, 1, 0, 1193046.0 - 8388607.0, "56 34 12"},  // stored 0x123456
      {ddf_code::u3, 1, 0, 0.0, "ff ff 7f"},
      {ddf_code::u3, 1, 0, 8388607.0, "fe ff ff"},
      {ddf_code::u3, 1, 0, 8388607.5, "ff ff ff"},
      {ddf_code::u3, 1, 0, -inf, "ff ff ff"},
      {ddf_code::u4, 1, 0, 0.0, "ff ff ff 7f"},
      {ddf_code::u4, 1, 0, 2147483647.0, "fe ff ff ff"},
      {ddf_code::u4, 1, 0, 2147483647.5, "ff ff ff ff"},
      {ddf_code::u4, 1, 0, -2147483647.5, "00 00 00 00"},
      {ddf_code::u4, 1, 0, -2147483648.0, "ff ff ff ff"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "code " << r.code << " value " << r.value << " scale "
                                      << r.scale << " base " << r.base);
    EXPECT_EQ(hex(written(r.code, r.scale, 1, r.base, {r.value})), r.bytes);
  }
}

TEST(ChannelStore, AppendWritesAfterTheStoredStretch) {
  temp_dir d;
  chan c(d / "x", 1, ddf_code::f4, 0, ddf_mode::create);
  c.scale = 2;
  c.base = 1;
  const double first[] = {1.0, undefv, 5.0};
  EXPECT_EQ(c.write(3, first), ddf_status::ready);
  EXPECT_EQ(c.length, 3);
  EXPECT_EQ(c.flush(), ddf_status::ready);
  EXPECT_EQ(hex(read_file(d / "x.1")), "00 00 00 00 99 76 16 7f 00 00 00 40");

  const double more[] = {3.0};
  EXPECT_EQ(c.write(1, more), ddf_status::ready);
  EXPECT_EQ(c.length, 4);
  EXPECT_EQ(c.Length(), 4);
  c.flush();
  EXPECT_EQ(hex(read_file(d / "x.1")), "00 00 00 00 99 76 16 7f 00 00 00 40 00 00 80 3f");
}

constexpr std::uint32_t M = 0xFFFF;        // the "u2" marker
constexpr std::uint32_t M32 = 0xFFFFFFFF;  // the "u4" marker

TEST(ChannelStore, Rewrite) {
  // "u2" with scale 1 and base 0 stores v + 32767; the expected samples are
  // those values, M for the marker.
  struct row {
    const char* what;
    int offset;                         // chan.offset
    std::vector<double> before;         // appended with write first (none: not opened)
    int p;                              // rewrite position
    std::vector<double> values;         // rewritten
    int status;                         // rewrite's result
    int length;                         // chan.length afterwards
    std::vector<std::uint32_t> stored;  // the data file
    bool file;                          // the data file exists
  };
  const row rows[] = {
      {"gap filled with markers",
       0,
       {1, 2},
       5,
       {5},
       ddf_status::ready,
       6,
       {32768, 32769, M, M, M, 32772},
       true},
      {"inside: in place", 0, {1, 2, 3}, 1, {9}, ddf_status::ready, 3, {32768, 32776, 32770}, true},
      {"runs past the end",
       0,
       {1, 2, 3},
       2,
       {7, 8, 9},
       ddf_status::ready,
       5,
       {32768, 32769, 32774, 32775, 32776},
       true},
      {"right after the end", 0, {1}, 1, {4}, ddf_status::ready, 2, {32768, 32771}, true},
      {"new channel, gap from offset", 3, {}, 5, {1}, ddf_status::ready, 3, {M, M, 32768}, true},
      {"values before offset dropped",
       10,
       {},
       8,
       {1, 2, 3},
       ddf_status::values_dropped,
       1,
       {32770},
       true},
      {"all before offset, never opened",
       10,
       {},
       2,
       {1, 2},
       ddf_status::data_file_not_opened,
       0,
       {},
       false},
      {"all before offset, opened",
       10,
       {1},
       2,
       {1, 2},
       ddf_status::values_dropped,
       1,
       {32768},
       true},
      {"count 0 opens nothing", 0, {}, 0, {}, ddf_status::data_file_not_opened, 0, {}, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    temp_dir d;
    {
      chan c(d / "x", 1, ddf_code::u2, r.offset, ddf_mode::create);
      if (!r.before.empty()) {
        ASSERT_EQ(c.write(static_cast<int>(r.before.size()), r.before.data()), ddf_status::ready);
      }
      EXPECT_EQ(c.rewrite(static_cast<int>(r.values.size()), r.values.data(), r.p), r.status);
      EXPECT_EQ(c.length, r.length);
    }
    EXPECT_EQ(exists(d / "x.1"), r.file);
    EXPECT_EQ(samples(read_file(d / "x.1"), 2), r.stored);
  }
}

// Writes are converted in blocks: long writes and long gaps must come out whole.
TEST(ChannelStore, LongWritesAndGaps) {
  struct row {
    int code;              // chan.code
    int width;             // bytes per sample
    std::uint32_t mid;     // rBase: the stored value of 0
    std::uint32_t marker;  // the undefined marker
  };
  const row rows[] = {{ddf_code::u2, 2, 32767, 0xFFFF},
                      {ddf_code::u3, 3, 8388607, 0xFFFFFF},
                      {ddf_code::u4, 4, 2147483647, M32},
                      {ddf_code::f4, 4, 0, 0x7f167699}};  // "f4": the bits of float(i)
  const int n = 1000;
  const int gap = 777;
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i;
  for (const row& r : rows) {
    SCOPED_TRACE(r.code);
    temp_dir d;
    {
      chan c(d / "x", 1, r.code, 0, ddf_mode::create);
      EXPECT_EQ(c.write(n, v.data()), ddf_status::ready);
      EXPECT_EQ(c.rewrite(n, v.data(), n + gap), ddf_status::ready);
      EXPECT_EQ(c.length, 2 * n + gap);
    }
    auto stored = [&r](int i) {
      if (r.code != ddf_code::f4) return r.mid + static_cast<std::uint32_t>(i);
      return samples(f4(static_cast<float>(i)), 4)[0];
    };
    std::vector<std::uint32_t> expected;
    for (int i = 0; i < n; ++i) expected.push_back(stored(i));
    expected.insert(expected.end(), gap, r.marker);
    for (int i = 0; i < n; ++i) expected.push_back(stored(i));
    EXPECT_EQ(samples(read_file(d / "x.1"), r.width), expected);
  }
}

TEST(ChannelStore, DropNoticeClearedByNextWrite) {
  temp_dir d;
  chan c(d / "x", 1, ddf_code::f4, 10, ddf_mode::create);
  const double v[] = {1, 2, 3};
  EXPECT_EQ(c.rewrite(3, v, 8), ddf_status::values_dropped);
  EXPECT_EQ(c.write(1, v), ddf_status::ready);
  EXPECT_EQ(c.length, 2);
}

TEST(ChannelStore, CountZeroOrLessChangesNothing) {
  temp_dir d;
  chan c(d / "x", 1, ddf_code::f4, 0, ddf_mode::create);
  const double v[] = {1};
  EXPECT_EQ(c.write(0, v), ddf_status::data_file_not_opened);
  EXPECT_EQ(c.write(-3, v), ddf_status::data_file_not_opened);
  EXPECT_EQ(c.rewrite(-1, v, 4), ddf_status::data_file_not_opened);
  EXPECT_EQ(c.length, 0);
  EXPECT_FALSE(exists(d / "x.1"));
}

// Rewrites in and out of order, with and without seeks, interleaved with appends
// and across a restart: every sample must land where its index says, however
// the channel skips repositioning the stream.
TEST(ChannelStore, WriteSequencesLandAtTheirIndices) {
  temp_dir d;
  chan c(d / "x", 1, ddf_code::u2, 0, ddf_mode::create);
  auto put = [&c](int p, double v) { return c.rewrite(1, &v, p); };
  const double four[] = {0, 0, 0, 0};
  EXPECT_EQ(c.write(4, four), ddf_status::ready);  // 32767 x 4
  EXPECT_EQ(put(2, 2), ddf_status::ready);
  EXPECT_EQ(put(3, 3), ddf_status::ready);  // where the stream stands
  EXPECT_EQ(put(4, 4), ddf_status::ready);  // appends
  EXPECT_EQ(put(0, 10), ddf_status::ready);
  EXPECT_EQ(put(1, 11), ddf_status::ready);
  EXPECT_EQ(put(7, 7), ddf_status::ready);  // markers at 5 and 6
  const double tail[] = {20, 21};
  EXPECT_EQ(c.write(2, tail), ddf_status::ready);  // after index 7
  EXPECT_EQ(put(5, 5), ddf_status::ready);
  c.flush();
  EXPECT_EQ(samples(read_file(d / "x.1"), 2),
            (std::vector<std::uint32_t>{32777, 32778, 32769, 32770, 32771, 32772, M, 32774, 32787,
                                        32788}));

  // errase empties the file; the stream's position is not trusted afterwards.
  EXPECT_EQ(c.errase(2), ddf_status::ready);
  EXPECT_EQ(put(3, 1), ddf_status::ready);
  EXPECT_EQ(put(4, 2), ddf_status::ready);
  EXPECT_EQ(put(2, 3), ddf_status::ready);
  c.flush();
  EXPECT_EQ(c.offset, 2);
  EXPECT_EQ(c.length, 3);
  EXPECT_EQ(samples(read_file(d / "x.1"), 2), (std::vector<std::uint32_t>{32770, 32768, 32769}));
}

// Byte positions are computed in 64 bits: a data file may exceed 2 GiB and no
// position wraps (index 600000000 of "f4" is byte 2400000000).
TEST(ChannelStore, PositionsBeyondTwoGiBDoNotWrap) {
  temp_dir d;
  const int index = 600000000;
  const double v[] = {2.5};
  {
    chan c(d / "x", 1, ddf_code::f4, 0, ddf_mode::create);
    c.length = index + 1;  // a stored stretch that reaches past 2 GiB; the file stays sparse
    ASSERT_EQ(c.rewrite(1, v, index), ddf_status::ready);
    EXPECT_EQ(c.flush(), ddf_status::ready);
    EXPECT_EQ(c.write(1, v), ddf_status::ready);  // appends at byte 2400000004
    EXPECT_EQ(c.flush(), ddf_status::ready);
  }
  struct stat st;
  ASSERT_EQ(stat((d / "x.1").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 2400000008LL);
  std::ifstream in(d / "x.1", std::ios::binary);
  in.seekg(2400000000LL);
  char got[8];
  in.read(got, 8);
  ASSERT_TRUE(in);
  EXPECT_EQ(hex(std::string(got, 8)), hex(f4(2.5f) + f4(2.5f)));
}

TEST(ChannelStore, OpenModes) {
  temp_dir d;
  // Update mode without a data file creates it, and the channel goes on in create mode.
  {
    chan c(d / "x", 1, ddf_code::u2, 0, ddf_mode::update);
    const double v[] = {1};
    EXPECT_EQ(c.write(1, v), ddf_status::ready);
    EXPECT_EQ(c.mode, ddf_mode::create);
  }
  EXPECT_EQ(hex(read_file(d / "x.1")), "00 80");

  // Update mode with a data file keeps its content and appends after length, not after its end.
  write_file(d / "x.2", std::string("\x01\x00\x02\x00\x03\x00", 6));
  {
    chan c(d / "x", 2, ddf_code::u2, 0, ddf_mode::update);
    c.length = 1;
    const double v[] = {0};
    EXPECT_EQ(c.write(1, v), ddf_status::ready);
    EXPECT_EQ(c.mode, ddf_mode::update);
    EXPECT_EQ(c.length, 2);
  }
  EXPECT_EQ(hex(read_file(d / "x.2")), "01 00 ff 7f 03 00");

  // Read mode: the file opens, but nothing can be written, and errase refuses.
  {
    chan c(d / "x", 2, ddf_code::u2, 0, ddf_mode::read);
    const double v[] = {0};
    EXPECT_EQ(c.write(1, v), ddf_status::data_write_failed);
    EXPECT_EQ(c.errase(0), ddf_status::errase_read_only);
  }
  EXPECT_EQ(hex(read_file(d / "x.2")), "01 00 ff 7f 03 00");

  // open() works from -8 only.
  chan c(d / "x", 3, ddf_code::f4, 0, ddf_mode::create);
  EXPECT_EQ(c.open(), ddf_status::ready);
  EXPECT_EQ(c.open(), ddf_status::open_refused);
}

TEST(ChannelStore, Failures) {
  struct row {
    const char* what;
    int code;     // chan.code
    bool folder;  // the data file's folder exists
    int status;   // write's result
    bool file;    // an (empty) data file exists afterwards
  };
  const row rows[] = {
      {"txt cannot be written", ddf_code::txt, true, ddf_status::code_unusable, true},
      {"no code", ddf_code::none, true, ddf_status::code_unusable, true},
      {"missing folder", ddf_code::f4, false, ddf_status::data_file_open_failed, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    temp_dir d;
    const std::string base = r.folder ? d / "x" : d / "none/x";
    chan c(base, 1, r.code, 0, ddf_mode::create);
    const double v[] = {1};
    EXPECT_EQ(c.write(1, v), r.status);
    EXPECT_EQ(c.rewrite(1, v, 0), r.status);  // an error is final
    EXPECT_EQ(c.length, 0);
    EXPECT_EQ(exists(base + ".1"), r.file);
    if (r.file) {
      EXPECT_EQ(read_file(base + ".1"), "");
    }
  }
}

TEST(ChannelStore, ErraseRestartsAFailedChannel) {
  temp_dir d;
  chan c(d / "x", 1, ddf_code::f4, 0, ddf_mode::create);
  const double v[] = {1};
  c.code = ddf_code::txt;
  EXPECT_EQ(c.write(1, v), ddf_status::code_unusable);
  c.code = ddf_code::f4;
  EXPECT_EQ(c.errase(0), ddf_status::ready);
  EXPECT_EQ(c.write(1, v), ddf_status::ready);
  c.flush();
  EXPECT_EQ(hex(read_file(d / "x.1")), hex(f4(1.0f)));
}

// The buffered samples of a data file that cannot take them: flush reports 14.
TEST(ChannelStore, FlushFailureIsStatus14) {
  temp_dir d;
  ASSERT_EQ(symlink("/dev/full", (d / "x.1").c_str()), 0);
  chan c(d / "x", 1, ddf_code::f4, 0, ddf_mode::create);
  const double v[] = {1, 2, 3};
  EXPECT_EQ(c.write(3, v), ddf_status::ready);  // still in the stream's buffer
  EXPECT_EQ(c.flush(), ddf_status::data_write_failed);
  EXPECT_EQ(c.write(3, v), ddf_status::data_write_failed);
}

TEST(ChannelStore, Constructors) {
  chan t("dir/a", 7, ddf_code::u3, 5, ddf_mode::create);
  EXPECT_EQ(t.path, "dir/a.7");
  EXPECT_EQ(t.status, ddf_status::data_file_not_opened);
  EXPECT_EQ(t.offset, 5);
  EXPECT_EQ(t.scale, 1.0);
  EXPECT_EQ(t.rotation, 0.0);
  t.length = 9;
  t.scale = 2;
  t.sensitivity = 3;
  t.base = 4;
  t.rotation = 5;
  t.delay = DT::time(6);
  t.Name("X").Unit("nT");
  t.comment = "c";

  struct row {
    int channel;  // argument of the copy constructor
    int number;   // the copy's number
    const char* path;
  };
  const row rows[] = {{-1, 7, "other/b.7"}, {3, 3, "other/b.3"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.channel);
    chan c("other/b", t, ddf_mode::update, r.channel);
    EXPECT_EQ(c.channel, r.number);
    EXPECT_EQ(c.path, r.path);
    EXPECT_EQ(c.mode, ddf_mode::update);
    EXPECT_EQ(c.status, ddf_status::data_file_not_opened);
    EXPECT_EQ(c.offset, 0);  // starts empty
    EXPECT_EQ(c.length, 0);
    EXPECT_EQ(c.code, ddf_code::u3);
    EXPECT_EQ(c.scale, 2.0);
    EXPECT_EQ(c.sensitivity, 3.0);
    EXPECT_EQ(c.base, 4.0);
    EXPECT_EQ(c.rotation, 5.0);
    EXPECT_EQ(static_cast<long long>(c.delay), 6);
    EXPECT_EQ(c.name, "X");
    EXPECT_EQ(c.unit, "nT");
    EXPECT_EQ(c.comment, "c");
  }
}

}  // namespace
