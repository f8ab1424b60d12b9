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
// The samples go to a dataset under a temporary name first; only when it is
// complete is an existing dataset `base` replaced: its header is removed, the
// new data files are renamed into place and the new header is written last,
// so no header ever describes data files that are not its own. A target file
// that is a file of a source dataset is refused before anything is written.
// Returns "" or why nothing was written. The data files that could not be
// read go to faults.
std::string write_ddf(const series& s, const std::string& base, std::vector<read_fault>& faults);

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_DDF_EXPORT_H
