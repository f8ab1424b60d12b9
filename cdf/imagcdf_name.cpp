/*
 * Checks IAGA codes and builds ImagCDF file names from the lower-case code, the start's date, its
 * time fields down to the sampling's resolution, and the publication level.
 */
#include <string>

#include "cdf/imagcdf.h"
#include "datetime/ascii.h"

namespace cdf {

namespace {

const std::size_t iaga_code_length = 3;
const long long minute = 60000000;  // microseconds
const long long hour = 60 * minute;
const long long day = 24 * hour;

void put2(std::string& s, int v) {
  s += static_cast<char>('0' + v / 10 % 10);
  s += static_cast<char>('0' + v % 10);
}

}  // namespace

bool is_iaga_code(const std::string& code) {
  if (code.size() != iaga_code_length) return false;
  for (char c : code)
    if (!ascii::is_alnum(c)) return false;
  return true;
}

std::string imagcdf_name(const std::string& iaga_code, const DT::date& start,
                         const DT::time& sampling, int publication_level) {
  // f holds the day, month, year, hour, minute and second in f[0] to f[5].
  int f[7];
  if (!is_iaga_code(iaga_code) || !start.get(f) || sampling <= 0 ||
      publication_level < min_publication_level || publication_level > max_publication_level)
    return "";
  std::string name;
  for (char c : iaga_code) name += ascii::to_lower(c);
  name += '_';
  // put2 keeps two digits, so the year goes in as century then year: 2023 gives "20" then "23".
  put2(name, f[2] / 100);
  put2(name, f[2] % 100);
  put2(name, f[1]);
  put2(name, f[0]);
  // A one-second sampling adds HHMMSS, one minute adds HHMM, one hour adds HH, and one day adds
  // nothing.
  if (sampling < day) {
    name += '_';
    put2(name, f[3]);
    if (sampling < hour) put2(name, f[4]);
    if (sampling < minute) put2(name, f[5]);
  }
  name += '_';
  name += static_cast<char>('0' + publication_level);
  name += ".cdf";
  return name;
}

}  // namespace cdf
