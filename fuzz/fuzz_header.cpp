// Fuzzes the header reader: the input becomes the header file "fz.ddf" in a
// folder made once per process, and iddf::open reads it read only. Whatever
// the bytes, the read must end with one of its statuses and leave a
// consistent header object; a broken promise traps.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dataset/ddf.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string& folder() {
  static std::string dir = [] {
    char name[] = "/tmp/tarvex-fuzz-header-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder(), ec);
    });
    return std::string(name) + "/";
  }();
  return dir;
}

bool is_text_header(const std::uint8_t* data, std::size_t size) {
  const std::string& id = iddf::ddf_type_id[0];
  return size >= id.size() && std::string(reinterpret_cast<const char*>(data), id.size()) == id;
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
  check(ok == (status == 0));
  if (is_text_header(data, size))
    check(status == 0 || status == 18 || status == 19 || status == 20);
  else
    check(status == 4 || status == 5 || status == 6);

  // Touch every value the read may have left, also after a failed read.
  std::string text = d.date.getstr(6) + d.sampling.get() + d.site + d.latitude + d.longitude +
                     d.height + d.comment;
  long long end = 0;
  for (int i = 0; i < d.Channels(); ++i) {
    const chan& c = *d.chans[static_cast<std::size_t>(i)];
    check(c.Status() == -8);  // accepted channels are described, their files not opened
    check(c.code >= 0 && c.code <= 4);
    int at = d.lchan(c.Channel());
    check(at >= 0 && at <= i && d.chans[static_cast<std::size_t>(at)]->Channel() == c.Channel());
    text += c.path + c.name + c.unit + c.comment + c.delay.get();
    long long last = static_cast<long long>(c.offset) + c.length;
    if (i == 0 || last > end) end = last;
  }
  if (ok) {
    check(static_cast<long long>(d.sampling) != 0);
    check(d.length == end);
  }
  d.close();
  check(d.Status() == 1 && d.Channels() == 0);
  static volatile std::size_t sink;
  sink = text.size();  // keeps the texts from being optimised away
  return 0;
}
