#include "ddfinfo/texts.h"

#include <algorithm>

#include "dataset/ddf.h"
#include "text/number.h"

namespace ddfinfo {

namespace {
const int integer_digits = 10;          // resolve every step of a "u4" channel (up to 4294967295)
const int percent_decimals = 2;         // a share is cut to hundredths of a percent
const long long percent_units = 10000;  // hundredths of a percent in the whole
}  // namespace

int value_text(char* out, double v, int code) {
  char* const end = code == ddf_code::f4 ? text::shortest(out, static_cast<float>(v))
                                         : text::significant(out, v, integer_digits);
  *end = '\0';
  return static_cast<int>(end - out);
}

std::string label(const std::string& name, const std::string& unit) {
  return unit.empty() ? name : name + " [" + unit + "]";
}

std::string percent_text(long long defined, long long length) {
  if (length <= 0) return "-";
  if (defined > 0 && defined * percent_units < length) return "<0.01";
  char buf[text::number_size];
  return std::string(buf, text::scaled(buf, defined * percent_units / length, percent_decimals));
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
