// The status codes in words (see the status table of ddf.h).
#include "dataset/ddf.h"

const char* ddf_status_text(int status) {
  switch (status) {
    case 0:
      return "ready";
    case 1:
      return "no dataset open";
    case 3:
      return "the header file cannot be opened for reading";
    case 4:
      return "the header file is too short to be a ddf header";
    case 5:
      return "the header is of the compressed kind, which cannot be read";
    case 6:
      return "the header file is not a ddf header (unknown type identification)";
    case 18:
      return "the header is damaged: it does not end at its closing line \"[]\"";
    case 19:
      return "the header's \"file\" entry does not match the header file's name";
    case 20:
      return "the header's sampling interval is zero";
    default:
      return "unknown dataset status";
  }
}

const char* chan_status_text(int status) {
  switch (status) {
    case -8:
      return "data file not opened";
    case 0:
      return "ready";
    case 9:
      return "the data file cannot be opened";
    case 11:
      return "the sample code cannot be read";
    case 26:
      return "the data file is shorter than the header says";
    case 27:
      return "the data file cannot be read";
    default:
      return "unknown channel status";
  }
}
