/*
 * Writes a series as CSV: a title line of quoted channel labels, then one line per index with the
 * ISO time and each channel's value. series_reader supplies the samples chunk by chunk, and the
 * lines are collected in a buffer that is written out in blocks of about 64 KiB.
 */
#include "ddfinfo/csv.h"

#include <string>
#include <vector>

#include "ddfinfo/texts.h"
#include "text/number.h"

namespace ddfinfo {

namespace {

// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string csv_field(const std::string& text) {
  // "a,b" becomes "\"a,b\"", and each inner quote is doubled.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string q = "\"";
  for (char c : text) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

}  // namespace

void write_csv(std::FILE* out, const series& s, std::vector<read_fault>& faults) {
  std::string title = "time";
  for (const channel_info& c : s.channels) title += "," + csv_field(label(c.name, c.unit));
  title += "\n";
  std::fwrite(title.data(), 1, title.size(), out);

  const int dec = decimals(s);
  const std::size_t nc = s.channels.size();
  // The buffer holds 64 KiB plus one longest line, so a line begun below the flush mark always
  // fits.
  const std::size_t most = DT::iso_text_size + nc * (1 + text::number_size);  // the longest line
  std::vector<char> buf((std::size_t{1} << 16) + most);
  std::size_t used = 0;
  series_reader g(s);
  while (g.next()) {
    for (int i = 0; i < g.count(); ++i) {
      char* p = buf.data() + used;
      p += DT::iso_text(p, point(s, g.first() + i), dec);
      for (std::size_t k = 0; k < nc; ++k) {
        *p++ = ',';
        const double v = g.values(static_cast<int>(k))[i];
        // An undefined value leaves an empty field between its commas.
        if (defined(v)) p += value_text(p, v, s.channels[k].code);
      }
      *p++ = '\n';
      used = static_cast<std::size_t>(p - buf.data());
      if (used >= (std::size_t{1} << 16)) {
        std::fwrite(buf.data(), 1, used, out);
        used = 0;
      }
    }
  }
  std::fwrite(buf.data(), 1, used, out);
  // The read faults are taken only once the whole series has been read.
  faults = g.faults();
}

}  // namespace ddfinfo
