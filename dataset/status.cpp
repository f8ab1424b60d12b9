// The status codes in words (see the status table ddf_status in ddf.h).
#include "dataset/ddf.h"

namespace {

// Which reader a status belongs to. One status number can appear under several holders (ready
// appears under all three), so a lookup needs both the holder and the number.
enum holder { dataset, channel, placing };

// The words of the statuses that a reader of datasets meets, and those of
// putting a dataset in place.
const struct {
  // Selects the group of the entry; the same status under another holder is a separate entry.
  holder who;
  int status;
  // A string literal, so the pointer handed out stays valid for the whole run and is never freed
  // by the caller.
  const char* text;
} meanings[] = {
    {dataset, ddf_status::ready, "ready"},
    {dataset, ddf_status::closed, "no dataset open"},
    {dataset, ddf_status::header_open_failed, "the header file cannot be opened for reading"},
    {dataset, ddf_status::header_too_short, "the header file is too short to be a ddf header"},
    {dataset, ddf_status::compressed_header,
     "the header is of the compressed kind, which cannot be read"},
    {dataset, ddf_status::unknown_header_type,
     "the header file is not a ddf header (unknown type identification)"},
    {dataset, ddf_status::header_damaged,
     "the header is damaged: it does not end at its closing line \"[]\""},
    {dataset, ddf_status::header_file_mismatch,
     "the header's \"file\" entry does not match the header file's name"},
    {dataset, ddf_status::zero_sampling, "the header's sampling interval is zero"},
    {dataset, ddf_status::data_file_outside,
     "a channel's data file is not a plain file name in the header's own folder"},
    {dataset, ddf_status::header_not_regular, "the header is not a regular file"},
    {dataset, ddf_status::too_many_channels,
     "the header declares more channels than a dataset may have"},
    {channel, ddf_status::data_file_not_opened, "data file not opened"},
    {channel, ddf_status::ready, "ready"},
    {channel, ddf_status::data_file_open_failed, "the data file cannot be opened"},
    {channel, ddf_status::code_unusable, "the sample code cannot be read"},
    {channel, ddf_status::data_file_short, "the data file is shorter than the header says"},
    {channel, ddf_status::data_file_read_failed, "the data file cannot be read"},
    {channel, ddf_status::data_file_not_regular, "the data file is not a regular file"},
    {placing, ddf_status::ready, "ready"},
    {placing, ddf_status::nothing_staged, "nothing staged for"},
    {placing, ddf_status::stage_failed, "cannot make a private folder in"},
    {placing, ddf_status::flush_failed, "cannot flush"},
    {placing, ddf_status::remove_failed, "cannot remove"},
    {placing, ddf_status::rename_failed, "cannot rename into place"},
    {placing, ddf_status::keep_failed, "cannot keep a link to"},
};

// Walks the table from the top and returns the text of the first entry whose holder and status
// both match. The search is linear over a few dozen entries, so the table's order only matters if
// an entry were duplicated.
const char* meaning(holder who, int status, const char* unknown) {
  for (const auto& m : meanings)
    if (m.who == who && m.status == status) return m.text;
  // Neither this nor a found text is ever null, so callers can print the result directly.
  return unknown;
}

}  // namespace

const char* ddf_status_text(int status) {
  // Only the statuses listed under dataset are found; a channel or placing status gives the
  // fallback text.
  return meaning(dataset, status, "unknown dataset status");
}

const char* chan_status_text(int status) {
  // The channel's ready and other statuses are looked up apart from the dataset's.
  return meaning(channel, status, "unknown channel status");
}

const char* place_status_text(int status) {
  // For a failure, the text names what could not be done; a missing match falls back like the
  // others.
  return meaning(placing, status, "unknown placing status");
}
