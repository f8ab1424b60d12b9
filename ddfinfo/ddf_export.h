// Keeping a series as a ddf dataset.
#ifndef TARVEX_DDFINFO_DDF_EXPORT_H
#define TARVEX_DDFINFO_DDF_EXPORT_H

#include <string>
#include <vector>

#include "ddfinfo/series.h"

namespace ddfinfo {

// Writes the series as the ddf dataset `base` (a ".ddf" ending is dropped)
// with the dataset writer: "f4" channels with the series' channel numbers,
// names and units, the series' header values, start and sampling. A series
// of one-minute values made here gets filtered_minute_mark as a line of its
// comment.
//
// The dataset is written whole into a private folder beside `base` (named
// like it, with six random characters), flushed to disk and put in place by
// the dataset library (dataset/place.h): the old header is removed, the new
// data files are renamed into place, the new header last, then the data
// files of channels the old dataset had and the new one lacks are removed
// and the folder is flushed. A target file that is a file of a source
// dataset is refused before anything is written. Returns "" or why the
// dataset is not in place (for a target left without a header, that it is
// now incomplete). The data files that could not be read go to faults.
std::string write_ddf(const series& s, const std::string& base, std::vector<read_fault>& faults);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_DDF_EXPORT_H
