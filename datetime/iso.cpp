/*
 * Reads ISO 8601 date-time texts into a date and writes points back in that form. read_iso moves a
 * cursor over fixed-width fields in order: the date, then optionally the clock, seconds, a
 * fraction and a zone. Each field it reads narrows r.unit. It then checks the fields and the
 * offset, and turns them into a count through count_of. iso_text writes the fields of a good point
 * with put and put_clock.
 */
#include "datetime/iso.h"

#include "datetime/ascii.h"
#include "datetime/fields.h"

namespace DT {

using detail::fraction_value;
using detail::put;
using detail::put_clock;

namespace {

constexpr int offset_hour_max = 23;  // +hh:mm
constexpr int offset_minute_max = 59;

// A cursor over the text that reads its fixed fields.
struct cursor {
  std::string_view text;
  std::size_t pos = 0;

  bool more() const { return pos < text.size(); }
  // Steps over c when it stands next.
  bool take(char c) {
    if (!more() || text[pos] != c) return false;
    ++pos;
    return true;
  }
  // Reads exactly n digits into value.
  bool digits(int n, int& value) {
    // pos never passes text.size(), so this subtraction cannot wrap.
    if (text.size() - pos < static_cast<std::size_t>(n)) return false;
    int v = 0;
    for (int i = 0; i < n; ++i) {
      const char c = text[pos + static_cast<std::size_t>(i)];
      if (!ascii::is_digit(c)) return false;
      v = v * 10 + (c - '0');
    }
    pos += static_cast<std::size_t>(n);
    value = v;
    return true;
  }
  // The number of digits from pos on, stepped over.
  std::size_t run() {
    const std::size_t first = pos;
    while (more() && ascii::is_digit(text[pos])) ++pos;
    return pos - first;
  }
};

iso_reading failed(iso_status status) {
  iso_reading r;
  r.status = status;
  return r;
}

}  // namespace

iso_reading read_iso(std::string_view text) {
  iso_reading r;
  int f[7] = {0, 0, 0, 0, 0, 0, 0};
  bool zone_in_range = true;
  cursor c{text};
  if (!c.digits(4, f[2]) || !c.take('-') || !c.digits(2, f[1]) || !c.take('-') ||
      !c.digits(2, f[0]))
    return failed(iso_status::malformed);
  // A text with only a date has a unit of a day; each later field narrows it.
  r.unit = day;
  if (c.more()) {
    r.separator = text[c.pos];
    if (!c.take('T') && !c.take(' ')) return failed(iso_status::malformed);
    if (!c.digits(2, f[3]) || !c.take(':') || !c.digits(2, f[4]))
      return failed(iso_status::malformed);
    r.unit = minute;
    if (c.take(':')) {
      if (!c.digits(2, f[5])) return failed(iso_status::malformed);
      r.unit = second;
      if (c.take('.')) {
        const std::size_t first = c.pos;
        const std::size_t n = c.run();
        if (n == 0) return failed(iso_status::malformed);
        f[6] = fraction_value(text.data() + first, static_cast<long long>(n));
        // The unit is one step of the last digit written, e.g. 3 digits give pwd[2] = 1000
        // microseconds, and 6 or more give 1.
        r.unit = n < static_cast<std::size_t>(max_decimals) ? pwd[n - 1] : 1;
      }
    }
    if (c.take('Z')) {
      r.zoned = true;
    } else if (c.more() && (text[c.pos] == '+' || text[c.pos] == '-')) {
      const int sign = text[c.pos] == '-' ? -1 : 1;
      ++c.pos;
      int hours = 0, minutes = 0;
      if (!c.digits(2, hours) || !c.take(':') || !c.digits(2, minutes))
        return failed(iso_status::malformed);
      r.zoned = true;
      // A well-formed but out-of-range offset such as "+24:00" fails later as bad_field, not
      // malformed.
      zone_in_range = hours <= offset_hour_max && minutes <= offset_minute_max;
      // Minutes east of UTC, e.g. "-05:30" gives -330, so count_of turns 10:00 into 15:30 UTC.
      r.offset = sign * (hours * detail::minHour + minutes);
    }
  }
  if (c.more()) return failed(iso_status::malformed);
  // Unlike fields_in_range alone, this rejects a day past the month's end, e.g. 2023-02-30.
  if (!fields_in_range(f) || f[0] > lMonth(f[1], f[2]) || !zone_in_range)
    return failed(iso_status::bad_field);
  const long long count = count_of(f, r.offset);
  // A count of -1 means count_of overflowed; an offset can also move an early point before the
  // epoch.
  if (count < 0 || count > last_count) return failed(iso_status::outside);
  r.at = date(count);
  r.status = iso_status::ok;
  return r;
}

int iso_text(char* out, const date& t, int decimals) {
  int f[7];
  if (!t.get(f)) {
    out[0] = '\0';
    return 0;
  }
  char* p = out;
  p = put(p, f[2], 4);  // the year of a defined point: 0..292277
  *p++ = '-';
  p = put(p, f[1], 2);
  *p++ = '-';
  p = put(p, f[0], 2);
  *p++ = ' ';
  p = put_clock(p, f, decimals);
  *p = '\0';
  return static_cast<int>(p - out);
}

}  // namespace DT
