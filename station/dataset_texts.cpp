// The header texts a dataset gets from the station settings.
#include "station/station.h"

namespace station {

// The texts are copied from the settings as they stand; only the comment is built, by
// dataset_comment, which appends the calibration periods in force between first and last.
dataset_texts dataset_header(const settings& s, const DT::date& first, const DT::date& last) {
  dataset_texts t;
  t.site = s.site;
  t.latitude = s.latitude;
  t.longitude = s.longitude;
  t.height = s.height;
  t.comment = dataset_comment(s, first, last);
  for (int k = 0; k < channel_count; ++k) t.channels[k] = s.channels[k];
  return t;
}

// Of each channel only the name and the unit are compared, so channel texts differing elsewhere
// still count as equal.
bool operator==(const dataset_texts& a, const dataset_texts& b) {
  if (a.site != b.site || a.latitude != b.latitude || a.longitude != b.longitude ||
      a.height != b.height || a.comment != b.comment)
    return false;
  for (int k = 0; k < channel_count; ++k)
    if (a.channels[k].name != b.channels[k].name || a.channels[k].unit != b.channels[k].unit)
      return false;
  return true;
}

bool operator!=(const dataset_texts& a, const dataset_texts& b) {
  return !(a == b);
}

}  // namespace station
