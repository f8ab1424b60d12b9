// Fuzzes the date and time texts: DT::setDate on raw bytes, DT::date::set,
// DT::time::set and DT::read_iso, with the round trips the library promises
// between its writers and its readers. A broken promise traps.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datetime/dts.h"
#include "datetime/iso.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// setDate reads up to the first NUL; a successful read leaves every field in range.
void fuzz_fields(const std::string& text) {
  int f[7] = {0, 0, 0, 0, 0, 0, 0};
  if (!DT::setDate(f, text.c_str())) return;
  check(f[0] >= 1 && f[0] <= 31);
  check(f[1] >= 1 && f[1] <= 12);
  check(f[2] >= 0);
  check(f[3] >= 0 && f[3] <= 23);
  check(f[4] >= 0 && f[4] <= 59);
  check(f[5] >= 0 && f[5] <= 59);
  check(f[6] >= 0 && f[6] <= 1000000);
}

// A point that set accepts is written with six decimals and read back to the
// same count; fewer decimals cut that text, and rounding stays within half a unit.
void fuzz_date(const std::string& text) {
  DT::date d;
  bool ok = d.set(text);
  check(ok == d.good());
  if (!ok) {
    check(d.getstr(6).empty());
    return;
  }
  check(d <= DT::date(DT::last_count));

  std::string full = d.getstr(6);
  DT::date back;
  check(back.set(full));
  check(back == d);
  check(back.getstr(6) == full);

  check(d.getstr(0) == full.substr(0, 19));
  check(d.getstr(-1) == full.substr(0, 19));
  for (int n = 1; n <= 6; ++n) check(d.getstr(n) == full.substr(0, 20 + n));
  check(d.getstr(9) == full);

  for (int n = 0; n <= 5; ++n) {
    if (d > DT::date(DT::last_count - DT::rnd[n])) continue;  // rounds past the last point
    DT::date r;
    check(r.set(d.rgetstr(n)));
    long long diff = static_cast<long long>(r - d);  // rounding half up to n decimals
    check(diff > -DT::rnd[n] && diff <= DT::rnd[n]);
  }
}

// A span that set accepts with a count of 0 or more is written by get and read
// back to the same count; a rejected text leaves the span 0.
void fuzz_span(const std::string& text) {
  DT::time t(12345);
  if (!t.set(text)) {
    check(static_cast<long long>(t) == 0);
    return;
  }
  long long count = t;
  if (count < 0) return;  // an overflowing sum; the negative text form does not read back
  std::string written = t.get();
  DT::time back;
  check(back.set(written));
  check(static_cast<long long>(back) == count);
  check(back.get() == written);
  for (int n = -1; n <= 7; ++n) (void)t.rgetstr(n);  // the clock text is exact for every count
}

// An ISO text that read_iso accepts names a point on its unit's grid; DT::iso_text
// writes it back to a text that reads to the same point; its date and clock
// without the zone, as DT::date reads them, lie the offset after it.
void fuzz_iso(const std::string& text) {
  const DT::iso_reading r = DT::read_iso(text);
  if (r.status != DT::iso_status::ok) {
    check(!r.at.good() && r.unit == 0);
    return;
  }
  const long long t = r.at.count();
  check(t >= 0 && t <= DT::last_count);
  check(r.unit >= 1 && r.unit <= DT::day && t % r.unit == 0);
  check(r.offset > -DT::day / DT::minute && r.offset < DT::day / DT::minute);
  check(r.zoned || r.offset == 0);

  char out[DT::iso_text_size];
  const int n = DT::iso_text(out, r.at, DT::max_decimals);
  const DT::iso_reading back = DT::read_iso(std::string_view(out, static_cast<std::size_t>(n)));
  check(back.status == DT::iso_status::ok && back.at == r.at && back.unit == 1);

  if (text.size() < 16) return;  // a date alone
  const std::size_t zone = text.find_first_of("Z+-", 16);
  const std::string clock = text.substr(11, zone == std::string::npos ? zone : zone - 11);
  const std::string local =
      text.substr(8, 2) + '.' + text.substr(5, 2) + '.' + text.substr(0, 4) + ' ' + clock;
  DT::date d;
  if (d.set(clock.size() == 5 ? local + ":00" : local))
    check(d.count() == t + r.offset * DT::minute);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  fuzz_fields(text);
  fuzz_date(text);
  fuzz_span(text);
  fuzz_iso(text);
  return 0;
}
