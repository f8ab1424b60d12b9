// Writing a long ImagCDF file keeps memory flat: the peak resident size of a
// process that writes 3 million records (5 variables, 120 MB) is that of one
// that writes 100 thousand, where any buffer that grew with the record count
// would add at least 8 bytes per record and variable (23 MB more).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cdf/imagcdf.h"
#include "tests/cdf/helpers.h"
#include "tests/support/temp_dir.h"

namespace {

// Peak resident size in KiB of a child that writes an ImagCDF file of
// `records` one-second records to path, its values streamed a block at a time;
// -1 when the child failed.
long peak_kib_writing(const std::string& path, long long records) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    cdf::imagcdf h;
    h.iaga_code = "KRV";
    h.temperatures = {"vector sensor"};
    h.publication_date = DT::date(std::string("01.02.2023 00:00:00"));
    h.observatory_name = "Observatory";
    h.institution = "Institute";
    h.first = DT::date(std::string("01.01.2023 00:00:00"));
    h.sampling = 1000000;
    h.records = records;
    const int fd = cdf_helpers::open_new(path);
    cdf::imagcdf_writer w;
    cdf::status s = w.open(fd, h);
    std::vector<double> block(4096);
    for (long long i = 0; s == cdf::status::ok && i < records; i += 4096) {
      const std::size_t n = static_cast<std::size_t>(std::min<long long>(4096, records - i));
      for (std::size_t j = 0; j < n; ++j) block[j] = static_cast<double>(i + j) * 0.001;
      for (std::size_t k = 0; k < 4 && s == cdf::status::ok; ++k) s = w.append(k, block.data(), n);
    }
    if (s == cdf::status::ok) s = w.finish();
    _exit(s == cdf::status::ok && close(fd) == 0 ? 0 : 1);
  }
  int st = 0;
  rusage use{};
  if (wait4(pid, &st, 0, &use) != pid || !WIFEXITED(st) || WEXITSTATUS(st) != 0) return -1;
  return use.ru_maxrss;
}

TEST(ImagcdfMemory, PeakStaysFlatFrom100kTo3MRecords) {
  const support::temp_dir dir;
  const long small = peak_kib_writing(dir / "small.cdf", 100000);
  const long large = peak_kib_writing(dir / "large.cdf", 3000000);
  ASSERT_GT(small, 0);
  ASSERT_GT(large, 0);
  // Five variables of 8-byte values; the same internal records.
  EXPECT_EQ(cdf_helpers::file_size(dir / "large.cdf"),
            cdf_helpers::file_size(dir / "small.cdf") + (3000000 - 100000) * 5 * 8);
  EXPECT_LT(large - small, 2048) << "peak " << small << " KiB for 100k records, " << large
                                 << " KiB for 3M";
}

}  // namespace
