// The three folders of a run: their checks, the locks that keep a second run
// out, and the private folders in which work is made before it is put in place.
// Results as everywhere in tarvex (tarvex.h): true when done; these steps
// are beneath the words, so the system's error number of a failure comes back
// through error.
#ifndef TARVEX_TARVEX_WORKSPACE_H
#define TARVEX_TARVEX_WORKSPACE_H

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace tarvex {

// Prefix of every private folder; a listing of archives or CSV files never
// takes such a name.
constexpr const char* private_prefix = ".tarvex-";

// What an entry taken as a file is.
enum class entry_kind {
  regular,  // a regular file, or a link to one
  absent,   // cannot be opened: error says why
  other,    // a FIFO, device, socket or folder
};
// Opens path without blocking (a FIFO without a writer does not wait) and
// tells on the open descriptor what it is.
entry_kind file_kind(const std::string& path, int& error);

// True when path is a folder that can be listed (and, with writable,
// written); otherwise error says why not (ENOTDIR for something else).
bool check_folder(const std::string& path, bool writable, int& error);

// Exclusive locks on folders, held until the object ends and released by the
// system when the process ends in any way. A folder is locked through a
// descriptor of the folder itself, so no lock file is left behind.
class folder_locks {
 public:
  folder_locks() = default;
  ~folder_locks();
  folder_locks(const folder_locks&) = delete;
  folder_locks& operator=(const folder_locks&) = delete;

  // True when the folder is now locked by this object (a folder already
  // locked by it counts once); otherwise error is EWOULDBLOCK when another
  // process holds the lock, or the error number of the failure.
  bool lock(const std::string& folder, int& error);

 private:
  std::vector<int> fds;
  std::vector<std::pair<dev_t, ino_t>> held;
};

// Makes a fresh private folder inside folder (which ends with '/'); made is
// its path with a trailing '/'.
bool make_private_folder(const std::string& folder, std::string& made, int& error);
// Removes a private folder and everything in it; quiet about failures.
void remove_private_folder(const std::string& path);
// Removes the private folders a run cut short left in folder.
void remove_leftovers(const std::string& folder);

}  // namespace tarvex

#endif  // TARVEX_TARVEX_WORKSPACE_H
