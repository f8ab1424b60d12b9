// Putting a dataset in place (dataset/place.h), and the system's error number
// that datasets and channels keep beside their status.
#include "dataset/place.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dataset/ddf.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace support;

const double two[] = {1.5, -2.0};

// Writes a dataset of "f4" channels with these numbers at base, two samples each.
bool write_dataset(const std::string& base, const std::vector<int>& channels) {
  ddf w;
  if (!w.create(base)) return false;
  w.Length(2);
  for (const int c : channels) {
    if (w.add(c, ddf_code::f4, 0) == nullptr || w.write(c, 2, two) != ddf_status::ready)
      return false;
  }
  return w.close(ddf_kind::text);
}

// Names in a folder, sorted.
std::vector<std::string> names(const std::string& folder) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// Stages, writes and flushes a dataset for target with these channels.
void stage(ddf_place::staged& s, const std::string& target, const std::vector<int>& channels) {
  ASSERT_TRUE(s.stage(target, channels, ".new-"));
  ASSERT_TRUE(write_dataset(s.base(), channels));
  ASSERT_TRUE(s.flush());
}

TEST(PlaceNames, DataFilesAndTheHeaderLast) {
  EXPECT_EQ(ddf_place::data_file("out/day", 3), "out/day.3");
  EXPECT_EQ(ddf_place::data_file("day", 12), "day.12");
  EXPECT_EQ(ddf_place::files("/d/x", {2, 1, 10}),
            (std::vector<std::string>{"/d/x.2", "/d/x.1", "/d/x.10", "/d/x.ddf"}));
  EXPECT_EQ(ddf_place::files("x", {}), (std::vector<std::string>{"x.ddf"}));
  // The channels' own data files take the same names.
  temp_dir d;
  ASSERT_TRUE(write_dataset(d / "x", {7}));
  EXPECT_TRUE(exists(d / "x.7"));
}

// The new dataset replaces the old one whole: its files in place, the data
// files of the old one's other channels gone, a file under another name that
// the old header listed kept, the private folder gone once dropped.
TEST(Place, ReplacesTheOldDatasetWhole) {
  temp_dir d;
  const std::string target = d / "day";
  ASSERT_TRUE(write_dataset(target, {1, 2, 3, 5, 6}));
  write_file(d / "day.9", "not the old dataset's");
  {
    // A channel of the old header whose data file has another name.
    ddf w;
    ASSERT_TRUE(w.open(target));
    chan* c = w.add(7, ddf_code::f4, 0);
    ASSERT_NE(c, nullptr);
    c->path = d / "other";
    ASSERT_EQ(w.write(7, 2, two), ddf_status::ready);
    ASSERT_TRUE(w.close(ddf_kind::text));
  }
  ASSERT_TRUE(exists(d / "day.5"));
  ddf_place::staged s;
  stage(s, target, {1, 2, 3, 4});
  ASSERT_TRUE(s.put_in_place()) << s.why();
  EXPECT_EQ(s.Status(), ddf_status::ready);
  EXPECT_EQ(s.why(), "");
  s.drop();
  EXPECT_EQ(s.Status(), ddf_status::nothing_staged);
  EXPECT_EQ(names(d.path), (std::vector<std::string>{"day.1", "day.2", "day.3", "day.4", "day.9",
                                                     "day.ddf", "other"}));
  const iddf placed(target);
  ASSERT_EQ(placed.Status(), ddf_status::ready);
  EXPECT_EQ(placed.Channels(), 4);
  EXPECT_EQ(read_file(d / "day.4"), read_file(d / "day.1"));
}

// Every failure names its step, the path and the system's reason. A step
// before the renames changes nothing; a failed rename puts the old dataset
// back as it was (or takes the new files away when there was none).
TEST(Place, FailuresSayWhatAndWhere) {
  struct row {
    const char* what;
    int status;        // of the step that fails
    int error;         // the system's error number kept
    const char* path;  // what the failure concerns, in the test folder; "*" the staged file
    bool old;          // an old dataset is there before
  };
  const row rows[] = {
      {"target folder missing", ddf_status::stage_failed, ENOENT, "none/", false},
      {"staged file missing", ddf_status::flush_failed, ENOENT, "*", true},
      {"header place not freed", ddf_status::remove_failed, ENOTEMPTY, "day.ddf", false},
      {"data file place not freed", ddf_status::rename_failed, EISDIR, "day.2", true},
      {"data file place not freed, no old dataset", ddf_status::rename_failed, EISDIR, "day.2",
       false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    temp_dir d;
    const std::string target = d / (r.status == ddf_status::stage_failed ? "none/day" : "day");
    std::filesystem::create_directories(d / "day.2/x");
    if (r.status == ddf_status::remove_failed) std::filesystem::create_directories(d / "day.ddf/x");
    if (r.old) {
      ASSERT_TRUE(write_dataset(d / "day", {1, 3}));
    }
    const std::vector<std::string> before = names(d.path);
    const std::string old_header = read_file(d / "day.ddf"), old_data = read_file(d / "day.1");
    ddf_place::staged s;
    bool done = s.stage(target, {1, 2}, ".new-");
    if (done) {
      ASSERT_TRUE(write_dataset(s.base(), {1, 2}));
      if (r.status == ddf_status::flush_failed) unlink((s.base() + ".2").c_str());
      done = s.flush() && s.put_in_place();
    }
    EXPECT_FALSE(done);
    EXPECT_EQ(s.Status(), r.status);
    EXPECT_EQ(s.Error(), r.error) << std::strerror(s.Error());
    const std::string path = std::string(r.path) == "*" ? s.base() + ".2" : d / r.path;
    EXPECT_EQ(s.Path(), path);
    EXPECT_FALSE(s.Incomplete());
    std::string why =
        std::string(place_status_text(r.status)) + " " + path + ": " + std::strerror(r.error);
    if (r.status == ddf_status::rename_failed)
      why += "; the dataset at " + target + " is left as it was";
    EXPECT_EQ(s.why(), why);
    // Every later step refuses, and the failure stays when the folder goes.
    EXPECT_FALSE(s.put_in_place());
    s.drop();
    EXPECT_EQ(s.Status(), r.status);
    EXPECT_EQ(names(d.path), before);
    EXPECT_EQ(read_file(d / "day.ddf"), old_header);
    EXPECT_EQ(read_file(d / "day.1"), old_data);
  }
}

// Clears the immutable flag of a file at the end of the scope.
struct immutable {
  explicit immutable(const std::string& file) : path(file) { set = flag(true); }
  ~immutable() {
    if (set) flag(false);
  }
  bool flag(bool on) const {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  const std::string path;
  bool set = false;
};

// An old data file that cannot be replaced (immutable, chattr +i) leaves
// the old dataset whole: it is kept before anything changes.
TEST(Place, ImmutableOldFileKeepsTheOldDataset) {
  temp_dir d;
  ASSERT_TRUE(write_dataset(d / "day", {1, 2}));
  const std::string old_header = read_file(d / "day.ddf");
  const immutable frozen(d / "day.2");
  if (!frozen.set) GTEST_SKIP() << "the file system keeps no immutable flag here";
  ddf_place::staged s;
  stage(s, d / "day", {1, 2});
  EXPECT_FALSE(s.put_in_place());
  EXPECT_EQ(s.Status(), ddf_status::keep_failed);
  EXPECT_EQ(s.Error(), EPERM);
  EXPECT_EQ(s.Path(), d / "day.2");
  EXPECT_FALSE(s.Incomplete());
  s.drop();
  EXPECT_EQ(read_file(d / "day.ddf"), old_header);
  EXPECT_EQ(names(d.path), (std::vector<std::string>{"day.1", "day.2", "day.ddf"}));
}

// A process ended half-way (killed) leaves its private folder; a later one
// removes it when everything shows it is one: the pattern's name, this
// user's, the private mode, no living process holding it, nothing in it but
// files of the target's dataset. Anything else beside the target stays.
TEST(Place, LeftoversRemovedAndNothingElse) {
  enum kind {
    folder,      // a folder holding files
    link_in,     // and day.1 in it a link to a file
    link_to,     // a link to such a folder elsewhere
    plain_file,  // a regular file of that name
    held,        // the folder of a staged dataset, still at work
    foreign,     // a folder of another user (only when the test runs as root)
  };
  struct row {
    const char* what;
    kind k;
    const char* name;                // the entry beside the target d/day
    std::vector<std::string> files;  // made in it, "old/" ones in its old folder
    mode_t mode;                     // of the folder
    bool removed;
  };
  const std::vector<std::string> made = {"day.ddf", "day.1", "day.12"};
  const row rows[] = {
      {"written, not yet in place", folder, "day.Ab3dE9", made, 0700, true},
      {"half in place: old files kept",
       folder,
       "day.x0Y1z2",
       {"day.1", "old/day.ddf", "old/day.1"},
       0700,
       true},
      {"just made", folder, "day.000000", {}, 0700, true},
      {"a file of another name", folder, "day.Ab3dE9", {"day.1", "notes.txt"}, 0700, false},
      {"another dataset's header", folder, "day.Ab3dE9", {"night.ddf"}, 0700, false},
      {"an ending that is no channel", folder, "day.Ab3dE9", {"day.1x"}, 0700, false},
      {"a folder other than old/", folder, "day.Ab3dE9", {"sub/day.1"}, 0700, false},
      {"old/ holding another file", folder, "day.Ab3dE9", {"old/notes.txt"}, 0700, false},
      {"made by hand", folder, "day.backup", made, 0755, false},
      {"five characters", folder, "day.Ab3dE", made, 0700, false},
      {"a character outside the pattern", folder, "day.Ab3d-9", made, 0700, false},
      {"another prefix", folder, "dax.Ab3dE9", made, 0700, false},
      {"a link as a data file", link_in, "day.Ab3dE9", {"day.ddf"}, 0700, false},
      {"a link to a folder", link_to, "day.Ab3dE9", made, 0700, false},
      {"a regular file", plain_file, "day.Ab3dE9", {}, 0600, false},
      {"held by its process", held, "", {}, 0700, false},
      {"another user's", foreign, "day.Ab3dE9", made, 0700, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.k == foreign && geteuid() != 0) continue;  // only root gives a folder away
    temp_dir d;
    ASSERT_TRUE(write_dataset(d / "day", {1}));
    const std::string entry = d / r.name;
    const std::string real = r.k == link_to ? d / "elsewhere" : entry;
    ddf_place::staged at_work;
    if (r.k == held) {
      ASSERT_TRUE(at_work.stage(d / "day", {1}, "day."));
      ASSERT_TRUE(write_dataset(at_work.base(), {1}));
    } else if (r.k == plain_file) {
      write_file(entry, "day.ddf");
    } else {
      ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
      for (const std::string& f : r.files) {
        std::filesystem::create_directories(std::filesystem::path(real + "/" + f).parent_path());
        write_file(real + "/" + f, "");
      }
      if (r.k == link_in) {
        ASSERT_EQ(symlink((d / "day.1").c_str(), (real + "/day.1").c_str()), 0);
      }
      if (r.k == link_to) {
        ASSERT_EQ(symlink(real.c_str(), entry.c_str()), 0);
      }
      if (r.k == foreign) {
        ASSERT_EQ(chown(real.c_str(), 65534, 65534), 0);
      }
      ASSERT_EQ(chmod(real.c_str(), r.mode), 0);
    }
    const std::vector<std::string> before = names(d.path);
    ddf_place::remove_leftovers(d / "day", "day.");
    std::vector<std::string> after = before;
    if (r.removed) after.erase(std::find(after.begin(), after.end(), r.name));
    EXPECT_EQ(names(d.path), after);
    if (r.k == held) {
      EXPECT_TRUE(at_work.flush());
      EXPECT_TRUE(at_work.put_in_place()) << at_work.why();
    }
  }
}

TEST(Place, FlushFolder) {
  temp_dir d;
  int e = -1;
  EXPECT_TRUE(ddf_place::flush_folder(d.path, e));
  EXPECT_EQ(e, 0);
  EXPECT_FALSE(ddf_place::flush_folder(d / "none", e));
  EXPECT_EQ(e, ENOENT);
  write_file(d / "file", "");
  EXPECT_FALSE(ddf_place::flush_folder(d / "file", e));
  EXPECT_EQ(e, ENOTDIR);
}

// The error number beside a status is that of the failing system call, as the
// C library names it for the same fault.
TEST(ErrorNumber, KeptWithTheStatusOfDatasetsAndChannels) {
  struct row {
    const char* what;
    int status;  // of the dataset
    int error;   // kept beside it
  };
  const row rows[] = {
      {"data file in a missing folder", ddf_status::data_file_open_failed, ENOENT},
      {"data file on a full disk", ddf_status::data_write_failed, ENOSPC},
      {"header on a full disk", ddf_status::header_write_failed, ENOSPC},
      {"header missing", ddf_status::header_open_failed, ENOENT},
      {"data file is a folder", ddf_status::data_file_not_regular, EINVAL},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    temp_dir d;
    int status = 0, error = 0;
    if (r.status == ddf_status::header_open_failed) {
      const iddf h(d / "x");
      status = h.Status();
      error = h.Error();
    } else if (r.status == ddf_status::data_file_not_regular) {
      ASSERT_TRUE(write_dataset(d / "x", {1}));
      std::filesystem::remove(d / "x.1");
      std::filesystem::create_directory(d / "x.1");
      const iddf h(d / "x");
      ASSERT_EQ(h.Status(), ddf_status::ready);
      double v[2];
      status = h.chans[0]->read(2, v, 0);
      error = h.chans[0]->Error();
    } else {
      const std::string base = d / (r.error == ENOENT ? "none/x" : "x");
      if (r.status == ddf_status::data_write_failed) {
        ASSERT_EQ(symlink("/dev/full", (d / "x.1").c_str()), 0);
      }
      if (r.status == ddf_status::header_write_failed) {
        ASSERT_EQ(symlink("/dev/full", (d / "x.ddf").c_str()), 0);
      }
      ddf w;
      ASSERT_TRUE(w.create(base));
      w.add(1, ddf_code::f4, 0);
      if (w.write(1, 2, two) == ddf_status::ready) w.close(ddf_kind::text);
      status = w.Status();
      error = w.Error();
    }
    EXPECT_EQ(status, r.status);
    EXPECT_EQ(error, r.error) << std::strerror(error);
  }
  // A dataset that is fine keeps none.
  temp_dir d;
  ddf w;
  ASSERT_TRUE(w.create(d / "x"));
  w.add(1, ddf_code::f4, 0);
  EXPECT_EQ(w.write(1, 2, two), ddf_status::ready);
  EXPECT_TRUE(w.close(ddf_kind::text));
  EXPECT_EQ(w.Error(), 0);
}

}  // namespace
