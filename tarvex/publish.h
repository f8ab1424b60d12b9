// Putting a finished dataset in place of the old one so that, at every
// moment, a dataset that has a header is complete.
#ifndef TARVEX_TARVEX_PUBLISH_H
#define TARVEX_TARVEX_PUBLISH_H

#include <string>

namespace tarvex {

// Moves the dataset base_name, complete in the private folder (ending with
// '/') inside out, into out: its files are flushed to disk, the old header is
// removed, the data files are renamed into place and the header last. "" on
// success, otherwise what failed with the system's reason.
std::string publish(const std::string& folder, const std::string& out,
                    const std::string& base_name);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_PUBLISH_H
