// The status codes in words: ddf_status_text and chan_status_text.
#include <gtest/gtest.h>

#include <string>

#include "dataset/ddf.h"

namespace {

// Each listed status must map to exactly this sentence from ddf_status_text. The table pairs the
// number with the expected text.
TEST(StatusText, Dataset) {
  const struct {
    int status;
    const char* text;
  } rows[] = {
      {0, "ready"},
      {1, "no dataset open"},
      {3, "the header file cannot be opened for reading"},
      {4, "the header file is too short to be a ddf header"},
      {5, "the header is of the compressed kind, which cannot be read"},
      {6, "the header file is not a ddf header (unknown type identification)"},
      {18, "the header is damaged: it does not end at its closing line \"[]\""},
      {19, "the header's \"file\" entry does not match the header file's name"},
      {20, "the header's sampling interval is zero"},
  };
  // Streaming the status number labels a failed expectation, so the report shows which code
  // produced the wrong text.
  for (const auto& r : rows) EXPECT_STREQ(ddf_status_text(r.status), r.text) << r.status;
  // Negative numbers, gaps between the known codes and a large value all fall back to the generic
  // text. Here -8 counts as unknown, although the channel table below gives it a meaning.
  for (int s : {-24, -23, -8, 2, 7, 9, 14, 15, 16, 17, 21, 99})
    EXPECT_STREQ(ddf_status_text(s), "unknown dataset status") << s;
}

// Channel statuses have their own table, separate from the dataset texts.
TEST(StatusText, Channel) {
  const struct {
    int status;
    const char* text;
  } rows[] = {
      {-8, "data file not opened"},
      {0, "ready"},
      {9, "the data file cannot be opened"},
      {11, "the sample code cannot be read"},
      {26, "the data file is shorter than the header says"},
      {27, "the data file cannot be read"},
  };
  for (const auto& r : rows) EXPECT_STREQ(chan_status_text(r.status), r.text) << r.status;
  // 1 has a dataset text but is unknown as a channel status, so the two functions do not share one
  // set of codes.
  for (int s : {-13, 1, 10, 14, 15, 21, 22, 25, 99})
    EXPECT_STREQ(chan_status_text(s), "unknown channel status") << s;
}

}  // namespace
