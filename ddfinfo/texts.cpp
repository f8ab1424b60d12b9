/*
 * Formats the values, percentages, spans, dates and tables that the reports print. Each function
 * stands alone. Some fill a caller's buffer with a NUL-terminated text and return its length (0 on
 * failure); the others return a std::string.
 */
#include "ddfinfo/texts.h"

#include <algorithm>
#include <charconv>

#include "dataset/ddf.h"

namespace ddfinfo {

// An f4 value is narrowed to float, so the shortest round-trip text is that of the
// single-precision value. Other codes use general format with ten significant digits.
int value_text(char* out, double v, int code) {
  std::to_chars_result r;
  if (code == ddf_code::f4)
    r = std::to_chars(out, out + 31, static_cast<float>(v));
  else
    r = std::to_chars(out, out + 31, v, std::chars_format::general, 10);
  *r.ptr = '\0';
  return static_cast<int>(r.ptr - out);
}

std::string label(const std::string& name, const std::string& unit) {
  return unit.empty() ? name : name + " [" + unit + "]";
}

std::string percent_text(long long defined, long long length) {
  char buf[32];
  if (length <= 0) return "-";
  // Any nonzero share below a hundredth of a percent shows as "<0.01", never "0.00": 1 in 20000
  // gives 10000 < 20000.
  if (defined > 0 && defined * 10000 < length) return "<0.01";
  // Integer division cuts rather than rounds: 1 of 3 gives 3333, printed as "33.33".
  const long long hundredths = defined * 10000 / length;
  std::snprintf(buf, sizeof buf, "%lld.%02lld", hundredths / 100, hundredths % 100);
  return buf;
}

std::string seconds_text(long long us) {
  const long long per_second = DT::second;
  std::string text = std::to_string(us / per_second);
  if (us % per_second != 0) {
    char frac[8];
    // The remainder is printed as six digits, then its trailing zeros are dropped: 250000 becomes
    // ".25".
    std::snprintf(frac, sizeof frac, "%06lld", us % per_second);
    int len = 6;
    while (frac[len - 1] == '0') --len;
    text += '.';
    text.append(frac, static_cast<std::size_t>(len));
  }
  return text;
}

int date_text(char* out, const DT::date& t) {
  if (DT::iso_text(out, t, 0) == 0) return 0;
  // Keeping the first ten characters of the ISO text leaves the date alone.
  out[10] = '\0';
  return 10;
}

std::string time_or(const DT::date& t, int decimals, const char* none) {
  char buf[DT::iso_text_size];
  return DT::iso_text(buf, t, decimals) > 0 ? std::string(buf) : std::string(none);
}

void write_table(std::FILE* out, const std::vector<std::string>& titles,
                 const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& left) {
  std::vector<std::size_t> width(titles.size());
  for (std::size_t j = 0; j < titles.size(); ++j) {
    width[j] = titles[j].size();
    // Every row is indexed by the title columns, so each row needs at least as many cells as there
    // are titles.
    for (const auto& r : rows) width[j] = std::max(width[j], r[j].size());
  }
  auto line = [&](const std::vector<std::string>& r) {
    std::string text;
    for (std::size_t j = 0; j < r.size(); ++j) {
      const std::string pad(width[j] - r[j].size(), ' ');
      text += j == 0 ? "" : "  ";
      text += left[j] ? r[j] + pad : pad + r[j];
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::fprintf(out, "%s\n", text.c_str());
  };
  line(titles);
  for (const auto& r : rows) line(r);
}

}  // namespace ddfinfo
