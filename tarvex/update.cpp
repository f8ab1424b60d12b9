#include "tarvex/update.h"

#include <sys/stat.h>

#include "dataset/ddf.h"
#include "tarvex/channels.h"
#include "tarvex/convert.h"

namespace tarvex {
namespace {

// The modification time of path (links followed); false when it has none.
bool mtime(const std::string& path, timespec& t) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  t = st.st_mtim;
  return true;
}

bool later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The header is missing, or source is later than it (a missing source counts as later).
bool older_than(const std::string& header, const std::string& source) {
  timespec h{}, s{};
  if (!mtime(header, h)) return true;
  if (!mtime(source, s)) return true;
  return later(s, h);
}

}  // namespace

bool archive_outdated(const std::string& archive, const std::string& csv, const std::string& header,
                      const station::settings& station) {
  timespec c{}, a{};
  // A CSV file removed from WORK once its dataset was made (to keep WORK
  // small) is no reason to extract again; a dataset that this run would
  // write otherwise is, since only a CSV file can be converted.
  if (!mtime(csv, c)) return older_than(header, archive) || header_outdated(header, station);
  if (!mtime(archive, a) || later(a, c) || later(c, a)) return true;
  return older_than(header, archive);
}

bool csv_outdated(const std::string& csv, const std::string& header) {
  return older_than(header, csv);
}

bool header_outdated(const std::string& header, const station::settings& station) {
  iddf set;
  if (!set.open(header) || set.Channels() != ls) return true;
  station::dataset_texts recorded;
  recorded.site = set.site;
  recorded.latitude = set.latitude;
  recorded.longitude = set.longitude;
  recorded.height = set.height;
  recorded.comment = set.comment;
  for (int k = 0; k < ls; ++k) {
    const int i = set.lchan(k + 1);
    if (i < 0) return true;
    recorded.channels[k] = {set.chans[static_cast<std::size_t>(i)]->name,
                            set.chans[static_cast<std::size_t>(i)]->unit};
  }
  return recorded != header_texts(station, set.date, set.length, set.sampling);
}

}  // namespace tarvex
