// Small datasets for the ddfinfo tests, written with the dataset library's own
// writer into a temporary folder.
#ifndef TARVEX_TESTS_TOOL_DDFINFO_FIXTURE_H
#define TARVEX_TESTS_TOOL_DDFINFO_FIXTURE_H

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "dataset/ddf.h"
#include "ddfinfo/series.h"
#include "tests/support/files.h"

namespace fixture {

const double U = static_cast<double>(UNDEF::Undef);  // an undefined sample

struct channel {
  std::string name;
  std::string unit;
  int code;  // 0 "u2", 1 "u3", 2 "u4", 3 "f4"
  double scale;
  double base;
  std::vector<double> values;  // from grid index `offset` on; U for undefined
  int offset = 0;
};

struct dataset {
  std::string start = "24.03.2023 00:00:00";
  long long sampling = 1000000;  // microseconds
  int length = -1;               // header length; -1: the longest channel's end
  std::string site = "Korvel Observatory";
  std::string latitude = "52.384";
  std::string longitude = "21.116";
  std::string height = "";
  std::string comment = "QX-317";
  std::vector<channel> channels;
};

// Writes the dataset at base (a path without ".ddf"); channels are numbered 1, 2, ...
inline void write(const std::string& base, const dataset& s) {
  ddf out;
  if (!out.create(base)) throw std::runtime_error("cannot create " + base);
  int length = 0;
  for (const channel& c : s.channels)
    length = std::max(length, c.offset + static_cast<int>(c.values.size()));
  out.Site(s.site).Latitude(s.latitude).Longitude(s.longitude).Height(s.height);
  out.Comment(s.comment).Date(DT::date(s.start)).Sampling(DT::time(s.sampling));
  out.Length(s.length >= 0 ? s.length : length);
  int number = 1;
  for (const channel& c : s.channels) {
    chan* ch = out.add(number, c.code, c.offset);
    if (ch == nullptr) throw std::runtime_error("cannot add a channel");
    ch->Name(c.name).Unit(c.unit);
    ch->scale = c.scale;
    ch->base = c.base;
    if (!c.values.empty() &&
        out.write(number, static_cast<int>(c.values.size()), c.values.data()) != 0)
      throw std::runtime_error("cannot write a channel");
    ++number;
  }
  if (!out.close(0)) throw std::runtime_error("cannot close " + base);
}

// The series of the one dataset at base.
inline ddfinfo::series series_of(const std::string& base) {
  ddfinfo::series s;
  const std::string why = ddfinfo::join({base}, s);
  if (!why.empty()) throw std::runtime_error(why);
  return s;
}

// Runs one export or summary function into a file and returns its bytes.
template <class F>
std::string capture(const std::string& path, F f) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot open " + path);
  f(out);
  if (std::fclose(out) != 0) throw std::runtime_error("cannot close " + path);
  return support::read_file(path);
}

// A day-like test signal: a slow swing plus a bay, in nT.
inline double field(int i, double level, double swing) {
  const double t = i / 86400.0;
  return level + swing * std::sin(2 * M_PI * t) +
         0.2 * swing * std::exp(-std::pow((t - 0.7) * 20, 2));
}

}  // namespace fixture

#endif  // TARVEX_TESTS_TOOL_DDFINFO_FIXTURE_H
