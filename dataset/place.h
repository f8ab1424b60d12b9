// Putting a dataset in place: it is written whole into a private folder
// beside its target, flushed to disk, and then moved into place with its
// header last, so that at every moment a dataset that has a header is
// complete and its own. The steps are separate, so that a program may flush
// one dataset while it makes the next and put its datasets in place in an
// order of its own, flushing the folder once at the end:
//
//   ddf_place::staged s;
//   s.stage(target, channels, prefix);  // the private folder
//   ddf w; w.create(s.base()); ... w.close(ddf_kind::text);
//   s.flush();                          // every file of it on disk
//   s.put_in_place();                   // renamed into place, header last
//   s.drop();                           // the private folder goes
//   ddf_place::flush_folder(folder, error);  // the renames made lasting
//
// Results: each step returns true when it did its work; otherwise the object
// keeps a status of the ddf_status table (nothing_staged .. keep_failed),
// the system's error number of the failing call and the path it concerns,
// and every later step refuses. Nothing here prints, exits or throws.
#ifndef TARVEX_DATASET_PLACE_H
#define TARVEX_DATASET_PLACE_H

#include <string>
#include <vector>

#include "dataset/ddf.h"

namespace ddf_place {

// The data file of channel number `channel` of the dataset `base` (a path
// without ".ddf"): base + "." + the number.
std::string data_file(const std::string& base, int channel);

// The files of the dataset `base` with these channel numbers: the data files
// in the order given, the header last.
std::vector<std::string> files(const std::string& base, const std::vector<int>& channels);

// Flushes a folder's entries to disk, which makes the renames into it
// lasting. False when that fails, with the system's error number in error.
bool flush_folder(const std::string& folder, int& error);

// Removes the private folders that processes ended half-way (killed, out of
// power) left beside target: folders named prefix + six characters of the
// private folder's pattern, of this user and with the private mode, that no
// living process holds (a staged object holds its folder until drop()), and
// that hold nothing but files of a dataset of the target's file name, its
// header and its numbered data files, with the old ones kept in "old/".
// Anything else is left as it is. Quiet about failures.
void remove_leftovers(const std::string& target, const std::string& prefix);

// One dataset on its way into place.
class staged {
 public:
  staged() = default;  // nothing staged (status nothing_staged)
  ~staged();           // drop()
  staged(staged&& other) noexcept;
  staged& operator=(staged&& other) noexcept;
  staged(const staged&) = delete;
  staged& operator=(const staged&) = delete;

  // Makes a fresh private folder, named prefix + six random characters, in
  // the folder of target (the dataset's path without ".ddf"), for a dataset
  // with these channel numbers, and holds it (see remove_leftovers) until
  // drop(); a staged dataset before it is dropped first. stage_failed when
  // the folder cannot be made (Path(): the target's folder).
  bool stage(const std::string& target, const std::vector<int>& channels,
             const std::string& prefix);
  // Where the dataset is to be written: the private folder and the target's
  // file name.
  const std::string& base() const { return staged_base; }
  const std::string& target() const { return target_base; }

  // Flushes every file of the staged dataset to disk; flush_failed when one
  // cannot be opened or flushed (Path(): that file). The writeback of all of
  // them is started first, so that the disk takes them together.
  bool flush();

  // Moves the staged dataset into place. The files it replaces (the old
  // header, old data files of the same names) are first kept as hard links
  // in the private folder; then the old header is removed, the data files
  // are renamed into place, the header last, and the data files of channels
  // that the old header listed and the new one does not are removed (a
  // failure to remove one leaves it behind). keep_failed when an old file
  // cannot be kept, remove_failed when the old header cannot be removed:
  // nothing has changed. rename_failed when a file cannot be renamed into
  // place (Path(): its place): the files already renamed are taken back and
  // the old ones put back, header last, so the target is as it was; only
  // when that fails too is it left without a header (Incomplete()), never
  // with a header over data files that are not its own. A process killed
  // half-way leaves the old dataset, the new one, or one without a header.
  // The renames reach the disk in their order; flush_folder makes them
  // lasting.
  bool put_in_place();

  // Removes the private folder and everything still in it; quiet about
  // failures. A ready status becomes nothing_staged; a failure stays.
  void drop();

  int Status() const { return status; }
  int Error() const { return error; }               // 0 when the status has none
  const std::string& Path() const { return path; }  // what the failure concerns
  // The target was left without a header: a rename failed, and the old
  // dataset could not be put back either.
  bool Incomplete() const { return incomplete; }
  // The failure in words, for a message: what failed, the path, the system's
  // description of the error and, after a failed rename, what became of the
  // target: left as it was, or now incomplete. "" when the status is ready.
  std::string why() const;

 private:
  bool fail(int failure, int error_number, const std::string& concerned);
  // Makes the private folder and takes its lock; false with the error number.
  bool make_folder(const std::string& dir, const std::string& prefix, int& error_number);
  // Links every file at places that is not a folder into the private
  // folder's "old/" (kept[i]); false (keep_failed) when one cannot be linked.
  bool keep_old(const std::vector<std::string>& places, std::vector<bool>& kept);
  // Undoes the first `placed` renames into places and puts the kept header
  // back; false when a step fails.
  bool put_back(const std::vector<std::string>& places, const std::vector<bool>& kept,
                std::size_t placed);
  // The data files of the old dataset at the target whose channels the new
  // one lacks, by their standard names; none when its header cannot be read.
  std::vector<std::string> surplus() const;

  std::string target_base;  // the dataset's path in place, without ".ddf"
  std::string folder;       // the private folder, ending with '/'; "" when none
  int held = -1;            // a descriptor of it that holds its lock; -1 when none
  std::string staged_base;  // folder + the target's file name
  std::vector<int> channels;
  int status = ddf_status::nothing_staged;
  int error = 0;
  std::string path;
  bool incomplete = false;
};

}  // namespace ddf_place

#endif  // TARVEX_DATASET_PLACE_H
