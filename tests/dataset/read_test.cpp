// Reading samples back: the inverse conversion, the stored stretch and the read failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <random>

#include "dataset/ddf.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

using namespace support;

namespace {

const double undefv = static_cast<double>(UNDEF::Undef);

// A read-only channel over an existing data file d/x.1.
struct reader {
  reader(const temp_dir& d, int code, int offset, int length)
      : c(d / "x", 1, code, offset, ddf_mode::read) {
    c.length = length;
  }
  std::vector<double> read(int count, int p) {
    std::vector<double> v(static_cast<std::size_t>(count), 0.0);
    status = c.read(count, v.data(), p);
    return v;
  }
  chan c;
  int status = ddf_status::ready;
};

// Stored bytes written by hand, read back as physical values.
TEST(ChannelRead, StoredBytesToValues) {
  struct row {
    const char* what;
    int code;
    double scale, sensitivity, base;
    std::string bytes;  // one stored sample
    double value;       // its physical value
  };
  const row rows[] = {
      {"u2 mid-scale is base", ddf_code::u2, 1, 1, 7, std::string("\xff\x7f", 2), 7},
      {"u2 zero", ddf_code::u2, 1, 1, 0, std::string("\x00\x00", 2), -32767},
      {"u2 largest", ddf_code::u2, 0.5, 2, 0, std::string("\xfe\xff", 2), 32767},
      {"u2 marker", ddf_code::u2, 1, 1, 0, std::string("\xff\xff", 2), undefv},
      {"u3 low byte first", ddf_code::u3, 2, 1, 1, std::string("\x56\x34\x12", 3),
       (0x123456 - 8388607.0) * 2 + 1},
      {"u3 marker", ddf_code::u3, 1, 1, 0, std::string("\xff\xff\xff", 3), undefv},
      {"u4 step 0.001", ddf_code::u4, 0.001, 1, 0, std::string("\x00\x00\x00\x80", 4),
       (2147483648.0 - 2147483647.0) * 0.001},
      {"u4 marker", ddf_code::u4, 1, 1, 0, std::string("\xff\xff\xff\xff", 4), undefv},
      {"f4 scale 2 base 1", ddf_code::f4, 2, 1, 1, std::string("\x00\x00\x00\x40", 4), 5},
      {"f4 marker", ddf_code::f4, 2, 1, 1, std::string("\x99\x76\x16\x7f", 4), undefv},
      {"f4 NaN", ddf_code::f4, 1, 1, 0, std::string("\x00\x00\xc0\x7f", 4), undefv},
      {"f4 1e38 scaled past tUndef", ddf_code::f4, 2, 1, 0, std::string("\x99\x76\x96\x7e", 4),
       undefv},
      {"f4 negative infinity stays", ddf_code::f4, 1, 1, 0, std::string("\x00\x00\x80\xff", 4),
       -std::numeric_limits<double>::infinity()},
      {"zero factor gives NaN", ddf_code::f4, 0, 1, 0, std::string("\x00\x00\x80\x7f", 4), undefv},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    temp_dir d;
    write_file(d / "x.1", r.bytes);
    reader in(d, r.code, 0, 1);
    in.c.scale = r.scale;
    in.c.sensitivity = r.sensitivity;
    in.c.base = r.base;
    EXPECT_EQ(in.read(1, 0)[0], r.value);
    EXPECT_EQ(in.status, ddf_status::ready);
  }
}

// What the writer stores reads back within half a step (integer codes) or
// as the single-precision quotient (f4); markers read back as markers.
TEST(ChannelRead, RoundTrip) {
  struct row {
    int code;
    double scale, sensitivity, base;
  };
  const row rows[] = {{ddf_code::u2, 0.1, 1, 20000},
                      {ddf_code::u3, 0.01, 0.5, -100},
                      {ddf_code::u4, 1e-5, 1, 0},
                      {ddf_code::f4, 1, 1, 0},
                      {ddf_code::f4, 0.5, 3, 45000}};
  std::mt19937_64 rng(7);
  for (const row& r : rows) {
    SCOPED_TRACE(chan::cod[r.code]);
    const double step = r.scale * r.sensitivity;
    const double span = r.code == ddf_code::f4 ? 1e6 : step * chan::rBase[r.code] * 0.999;
    std::uniform_real_distribution<double> any(r.base - span, r.base + span);
    std::vector<double> v(2000);
    for (double& x : v) x = any(rng);
    v[3] = undefv;
    v[1500] = std::nan("");
    temp_dir d;
    {
      chan w(d / "x", 1, r.code, 0, ddf_mode::create);
      w.scale = r.scale;
      w.sensitivity = r.sensitivity;
      w.base = r.base;
      ASSERT_EQ(w.write(static_cast<int>(v.size()), v.data()), ddf_status::ready);
    }
    reader in(d, r.code, 0, static_cast<int>(v.size()));
    in.c.scale = r.scale;
    in.c.sensitivity = r.sensitivity;
    in.c.base = r.base;
    const std::vector<double> got = in.read(static_cast<int>(v.size()), 0);
    ASSERT_EQ(in.status, ddf_status::ready);
    for (std::size_t i = 0; i < v.size(); ++i) {
      SCOPED_TRACE(i);
      if (i == 3 || i == 1500) {
        EXPECT_EQ(got[i], undefv);
      } else if (r.code == ddf_code::f4) {
        const float q = static_cast<float>((v[i] - r.base) / step);
        EXPECT_EQ(got[i], static_cast<double>(q) * step + r.base);
      } else {
        EXPECT_LE(std::fabs(got[i] - v[i]), step * 0.5000001);
      }
    }
  }
}

// Indices outside the stored stretch read as undefined, without touching the file.
TEST(ChannelRead, OutsideTheStoredStretch) {
  temp_dir d;
  write_file(d / "x.1", std::string("\x01\x80\x02\x80\x03\x80\x04\x80", 8));  // 4 samples
  reader in(d, ddf_code::u2, 10, 3);  // offset 10; the fourth sample is not part of the channel
  const std::vector<double> got = in.read(8, 7);
  const std::vector<double> want = {undefv, undefv, undefv, 2, 3, 4, undefv, undefv};
  EXPECT_EQ(got, want);
  EXPECT_EQ(in.status, ddf_status::ready);

  struct row {
    const char* what;
    int count, p;
  };
  const row rows[] = {{"before", 5, 0},
                      {"after", 5, 13},
                      {"near INT_MAX", 5, INT_MAX - 2},
                      {"from INT_MIN", 3, INT_MIN}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    reader out(d, ddf_code::u2, 10, 3);
    const std::vector<double> v = out.read(r.count, r.p);
    EXPECT_EQ(v, std::vector<double>(static_cast<std::size_t>(r.count), undefv));
    EXPECT_EQ(out.status, ddf_status::data_file_not_opened);  // the data file was not needed
  }
}

TEST(ChannelRead, Failures) {
  struct row {
    const char* what;
    int code;
    std::string bytes;  // the data file; "-" for none
    int length;         // the channel's length
    int status;         // read's result
    int defined;        // leading values read before the failure
  };
  const row rows[] = {
      {"missing data file", ddf_code::f4, "-", 2, ddf_status::data_file_open_failed, 0},
      {"txt cannot be read", ddf_code::txt, "abc", 2, ddf_status::code_unusable, 0},
      {"no code", ddf_code::none, "abc", 2, ddf_status::code_unusable, 0},
      {"shorter than its length", ddf_code::u2, std::string("\x00\x80\x00\x80\x00", 5), 4,
       ddf_status::data_file_short, 2},
      {"a data file that is a folder", ddf_code::f4, "/", 2, ddf_status::data_file_not_regular, 0},
      {"a data file that is a FIFO", ddf_code::f4, "|", 2, ddf_status::data_file_not_regular, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    temp_dir d;
    if (r.bytes == "/")
      mkdir((d / "x.1").c_str(), 0700);
    else if (r.bytes == "|")
      ASSERT_EQ(mkfifo((d / "x.1").c_str(), 0600), 0);
    else if (r.bytes != "-")
      write_file(d / "x.1", r.bytes);
    reader in(d, r.code, 0, r.length);
    alarm(10);  // a data file that blocks fails the test
    std::vector<double> v = in.read(r.length, 0);
    alarm(0);
    EXPECT_EQ(in.status, r.status);
    for (int i = 0; i < r.length; ++i) EXPECT_EQ(v[i] != undefv, i < r.defined) << i;
    // An error is final: nothing more is read.
    v = in.read(1, 0);
    EXPECT_EQ(v[0], undefv);
    EXPECT_EQ(in.status, r.status);
    EXPECT_EQ(exists(d / "x.1"), r.bytes != "-");
  }
}

// A channel in update mode reads its file without creating or emptying it,
// and reads and writes on one stream may alternate.
TEST(ChannelRead, ReadingChangesNoFile) {
  temp_dir d;
  chan missing(d / "x", 1, ddf_code::f4, 0, ddf_mode::update);
  missing.length = 2;
  double v[4];
  EXPECT_EQ(missing.read(2, v, 0), ddf_status::data_file_open_failed);
  EXPECT_FALSE(exists(d / "x.1"));

  const std::string bytes("\x00\x80\x01\x80\x02\x80", 6);
  write_file(d / "x.2", bytes);
  struct stat before;
  ASSERT_EQ(stat((d / "x.2").c_str(), &before), 0);
  {
    chan c(d / "x", 2, ddf_code::u2, 0, ddf_mode::read);
    c.length = 3;
    EXPECT_EQ(c.read(3, v, 0), ddf_status::ready);
    EXPECT_EQ(c.read(2, v, 1), ddf_status::ready);
    EXPECT_EQ(v[1], 3);
  }
  EXPECT_EQ(read_file(d / "x.2"), bytes);
  struct stat after;
  ASSERT_EQ(stat((d / "x.2").c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);

  {
    chan c(d / "x", 2, ddf_code::u2, 0, ddf_mode::update);
    c.length = 3;
    EXPECT_EQ(c.read(1, v, 2), ddf_status::ready);
    EXPECT_EQ(v[0], 3);
    const double w[] = {10, 11};
    EXPECT_EQ(c.write(2, w), ddf_status::ready);    // appends after the sample just read
    EXPECT_EQ(c.read(4, v, 1), ddf_status::ready);  // sees the samples still in the stream's buffer
    EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{2, 3, 10, 11}));
    EXPECT_EQ(c.rewrite(1, w, 0), ddf_status::ready);
  }
  EXPECT_EQ(read_file(d / "x.2"), std::string("\x09\x80\x01\x80\x02\x80\x09\x80\x0a\x80", 10));
}

// Reads that go on where the last one ended, writes, rewrites and reads
// elsewhere, mixed at random on one update stream, against a plain array of
// what the file holds. Spans pass the stream's buffer size now and then.
TEST(ChannelRead, ReadsAndWritesMixedAgreeWithAnArray) {
  std::mt19937 rng(11);
  temp_dir d;
  chan c(d / "x", 1, ddf_code::u2, 0, ddf_mode::create);
  std::vector<double> file;  // the values the data file holds
  const auto value = [&] { return static_cast<double>(static_cast<int>(rng() % 60000) - 30000); };
  const auto span = [&] { return 1 + static_cast<int>(rng() % (rng() % 8 == 0 ? 50000 : 700)); };
  int next_read = 0;  // where the last read ended
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    const unsigned what = rng() % 10;
    if (what < 2 || file.empty()) {  // append
      std::vector<double> v(static_cast<std::size_t>(span()));
      for (double& x : v) x = rng() % 20 == 0 ? undefv : value();
      ASSERT_EQ(c.write(static_cast<int>(v.size()), v.data()), ddf_status::ready);
      file.insert(file.end(), v.begin(), v.end());
    } else if (what < 4) {  // rewrite inside, or past the end leaving a gap
      const int p = static_cast<int>(rng() % (file.size() + 100));
      std::vector<double> v(static_cast<std::size_t>(span()));
      for (double& x : v) x = value();
      ASSERT_EQ(c.rewrite(static_cast<int>(v.size()), v.data(), p), ddf_status::ready);
      if (file.size() < p + v.size()) file.resize(p + v.size(), undefv);
      std::copy(v.begin(), v.end(), file.begin() + p);
    } else {  // read: mostly on from the last read, sometimes anywhere
      const int p = what < 8 ? next_read : static_cast<int>(rng() % file.size());
      const int n = span();
      std::vector<double> got(static_cast<std::size_t>(n));
      ASSERT_EQ(c.read(n, got.data(), p), ddf_status::ready);
      for (int i = 0; i < n; ++i) {
        const std::size_t at = static_cast<std::size_t>(p + i);
        ASSERT_EQ(got[static_cast<std::size_t>(i)], at < file.size() ? file[at] : undefv) << i;
      }
      next_read = std::min(p + n, static_cast<int>(file.size()) - 1);
    }
  }
  ASSERT_EQ(c.flush(), ddf_status::ready);
  const std::string bytes = read_file(d / "x.1");
  ASSERT_EQ(bytes.size(), 2 * file.size());
  for (std::size_t i = 0; i < file.size(); ++i) {
    const unsigned u = static_cast<unsigned char>(bytes[2 * i]) |
                       static_cast<unsigned>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
    ASSERT_EQ(u == 0xffff ? undefv : static_cast<double>(u) - 32767, file[i]) << i;
  }
}

}  // namespace
