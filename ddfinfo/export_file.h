// Writing an export file safely: under a temporary name, renamed into place
// when complete, never over a file of a source dataset.
#ifndef TARVEX_DDFINFO_EXPORT_FILE_H
#define TARVEX_DDFINFO_EXPORT_FILE_H

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dataset/ddf.h"

namespace ddfinfo {

// True when path names one of the files (the same file, whatever the paths).
// False when path cannot be examined.
bool is_one_of(const std::string& path, const std::vector<std::string>& files);

// Writes an export to path with write, which returns "" or why it wrote
// nothing. A regular file (or a new one) is written under a temporary name
// beside it and renamed into place only when complete, so a failed export
// leaves no partial file and keeps the file that was there. Other targets (a
// device, a pipe) are written directly. A path that names one of the files in
// `keep` (the same file, whatever the path) is refused. Returns "" or why it
// failed. With `text` set, path "-" is standard output (standard_out()),
// written and flushed (a failure there, as on a full disk, is the reason
// returned); without it "-" is a file of that name.
std::string export_to(const std::string& path, const std::vector<std::string>& keep,
                      const std::function<std::string(std::FILE*)>& write, bool text = false);

// The path "-" that names standard output for a text export.
extern const char* const standard_output_path;

}  // namespace ddfinfo

#endif  // TARVEX_DDFINFO_EXPORT_FILE_H
