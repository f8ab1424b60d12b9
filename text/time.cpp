#include "text/time.h"

#include "text/number.h"

namespace text {

namespace {
const int date_length = 10;  // "YYYY-MM-DD"
}  // namespace

int date_text(char* out, const DT::date& t) {
  if (DT::iso_text(out, t, 0) == 0) return 0;
  out[date_length] = '\0';
  return date_length;
}

std::string utc_text(const DT::date& t) {
  char buf[DT::iso_text_size];
  int n = DT::iso_text(buf, t, DT::max_decimals);  // "YYYY-MM-DD hh:mm:ss.ffffff"
  if (n == 0) return "";
  buf[date_length] = 'T';
  while (buf[n - 1] == '0') --n;  // the fraction's trailing zeros, and its point when all are
  if (buf[n - 1] == '.') --n;
  return std::string(buf, static_cast<std::size_t>(n)) + 'Z';
}

std::string seconds_text(long long us) {
  char buf[number_size];
  return std::string(buf, scaled_trimmed(buf, us, DT::max_decimals));
}

}  // namespace text
