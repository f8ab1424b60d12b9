// Helpers of the CDF tests: new files and writers that refuse.
#ifndef TARVEX_TESTS_CDF_HELPERS_H
#define TARVEX_TESTS_CDF_HELPERS_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "cdf/status.h"

namespace cdf_helpers {

// A new, empty file open for reading and writing; -1 on failure.
inline int open_new(const std::string& path) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
}

// The length of a file; -1 when it is not there.
inline long long file_size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Opens a writer (cdf::writer or cdf::imagcdf_writer) on a new file at path
// with a faulty description, which it must refuse with `expected`, and every
// call after it with the same status; nothing goes into the file.
template <typename Writer, typename Description>
void expect_refused(const std::string& path, const Description& d, cdf::status expected) {
  const int fd = open_new(path);
  ASSERT_GE(fd, 0);
  Writer w;
  EXPECT_EQ(w.open(fd, d), expected);
  const double x = 1;
  EXPECT_EQ(w.append(0, &x, 1), expected);
  EXPECT_EQ(w.finish(), expected);
  EXPECT_EQ(w.state(), expected);
  EXPECT_EQ(w.error(), 0);
  close(fd);
  EXPECT_EQ(file_size(path), 0);
}

}  // namespace cdf_helpers

#endif  // TARVEX_TESTS_CDF_HELPERS_H
