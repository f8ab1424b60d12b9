// Putting a finished dataset in place of the old one so that, at every
// moment, a dataset that has a header is complete.
#ifndef TARVEX_TARVEX_PUBLISH_H
#define TARVEX_TARVEX_PUBLISH_H

#include <string>

namespace tarvex {

// Flushes the files of the dataset base_name, complete in the private folder
// (ending with '/'), to disk. "" on success, otherwise what failed with the
// system's reason.
std::string flush_dataset(const std::string& folder, const std::string& base_name);

// Moves the flushed dataset base_name from the private folder inside out into
// out: the old header is removed, the data files are renamed into place and
// the header last. "" on success, otherwise what failed with the system's
// reason. The renames reach the disk in their order (the file system's
// journal keeps it); flush_folder makes them lasting.
std::string publish(const std::string& folder, const std::string& out,
                    const std::string& base_name);

// Flushes a folder's entries to disk; 0 or the errno.
int flush_folder(const std::string& folder);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_PUBLISH_H
