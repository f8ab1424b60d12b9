// Fuzzes the header reader: the input becomes the header file "fz.ddf" in a
// folder made once per process, and iddf::open reads it read only. Whatever
// the bytes, the read must end with one of its statuses and leave a
// consistent header object, every data file it names in its own folder and at
// most max_channels channels; a broken promise traps.
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dataset/ddf.h"
#include "fuzz/scratch.h"

namespace {

using fuzz::check;
using fuzz::folder;

bool is_text_header(const std::uint8_t* data, std::size_t size) {
  const std::string& id = iddf::ddf_type_id[ddf_kind::text];
  return size >= id.size() && std::string(reinterpret_cast<const char*>(data), id.size()) == id;
}

// Six significant digits in general notation, as the header writes real numbers.
std::string real(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// A header that reads completely is written by the dataset writer under another
// name and read back: every value comes back as the writer's text forms keep it.
// The copies start empty, so the lengths come back as 0.
void round_trip(const iddf& d) {
  const std::string name = folder() + "rt";
  {
    ddf w;
    w.init(name, d, true);
    check(w.Status() == ddf_status::ready);
    check(w.close(ddf_kind::text));
  }
  iddf r;
  check(r.open(name));
  check(r.length == 0);
  check(r.version == d.version);
  check(r.date == d.date);
  check(static_cast<long long>(r.sampling) == static_cast<long long>(d.sampling));
  check(r.site == d.site && r.latitude == d.latitude && r.longitude == d.longitude);
  check(r.height == d.height && r.comment == d.comment);
  check(r.Channels() == d.Channels());
  for (std::size_t i = 0; i < d.chans.size(); ++i) {
    const chan& a = *d.chans[i];
    const chan& b = *r.chans[i];
    check(b.Status() == ddf_status::data_file_not_opened && b.offset == 0 && b.length == 0);
    check(b.channel == a.channel && b.code == a.code);
    check(b.name == a.name && b.unit == a.unit && b.comment == a.comment);
    check(static_cast<long long>(b.delay) == static_cast<long long>(a.delay));
    check(real(b.scale) == real(a.scale) && real(b.sensitivity) == real(a.sensitivity));
    check(real(b.base) == real(a.base) && real(b.rotation) == real(a.rotation));
    check(b.path == name + "." + std::to_string(a.channel));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string base = folder() + "fz";
  {
    std::ofstream out(base + iddf::ext, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }

  iddf d;
  bool ok = d.open(base);
  int status = d.Status();
  check(ok == (status == ddf_status::ready));
  if (is_text_header(data, size))
    check(status == ddf_status::ready || status == ddf_status::header_damaged ||
          status == ddf_status::header_file_mismatch || status == ddf_status::zero_sampling ||
          status == ddf_status::data_file_outside || status == ddf_status::too_many_channels);
  else
    check(status == ddf_status::header_too_short || status == ddf_status::compressed_header ||
          status == ddf_status::unknown_header_type);
  // A header refused for a data file outside its folder, or for its channel
  // count, holds no channel; the entry named is one that leads out.
  if (status == ddf_status::data_file_outside || status == ddf_status::too_many_channels)
    check(d.Channels() == 0);
  if (status == ddf_status::data_file_outside)
    check(d.Entry() == "." || d.Entry() == ".." ||
          d.Entry().find_first_of("/\\") != std::string::npos);
  else
    check(d.Entry().empty());
  check(d.Channels() <= max_channels);

  // Touch every value the read may have left, also after a failed read.
  std::string text = d.date.getstr(6) + d.sampling.get() + d.site + d.latitude + d.longitude +
                     d.height + d.comment;
  long long end = 0;
  for (int i = 0; i < d.Channels(); ++i) {
    const chan& c = *d.chans[static_cast<std::size_t>(i)];
    check(c.Status() == ddf_status::data_file_not_opened);  // accepted channels are described,
                                                            // their files not opened
    check(ddf_code::is_known(c.code));
    int at = d.lchan(c.Channel());  // the last channel with that number
    check(at >= i && d.chans[static_cast<std::size_t>(at)]->Channel() == c.Channel());
    // Every data file lies in the header's own folder.
    check(c.path.compare(0, folder().size(), folder()) == 0 &&
          c.path.find_first_of("/\\", folder().size()) == std::string::npos);
    text += c.path + c.name + c.unit + c.comment + c.delay.get();
    long long last = static_cast<long long>(c.offset) + c.length;
    if (i == 0 || last > end) end = last;
  }
  if (ok) {
    check(static_cast<long long>(d.sampling) != 0);
    // The length is the largest channel end; only ends within 0..INT_MAX are
    // checked, since neither a negative end nor one past the int range has a
    // meaningful length.
    if (end >= 0 && end <= INT_MAX) check(d.length == end);
  }
  if (ok) round_trip(d);
  d.close();
  check(d.Status() == ddf_status::closed && d.Channels() == 0);
  check(text.size() < (std::size_t{1} << 40));  // keeps the texts from being optimised away
  return 0;
}
