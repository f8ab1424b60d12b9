// write_dataset: writes a dataset through the dataset library, for the
// Python reader's tests, which read it back and compare with ddfinfo.
//
//   write_dataset BASE DATE SAMPLING CHANNEL...
//
// DATE and SAMPLING are header texts ("24.03.2023 13:05:07.5", "0.5s"); each
// CHANNEL is CODE,OFFSET,SCALE,SENSITIVITY,BASE,NAME,UNIT (CODE u2, u3, u4 or
// f4). Standard input holds one line per channel: the values appended to it,
// numbers as strtod reads them ("nan", "inf" and "1e39" included). Status 0
// when the dataset is written, 1 otherwise, 2 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "dataset/ddf.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: write_dataset BASE DATE SAMPLING "
               "CODE,OFFSET,SCALE,SENSITIVITY,BASE,NAME,UNIT...\n");
  return 2;
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == sep)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

int code_of(const std::string& name) {
  for (int c = ddf_code::u2; c <= ddf_code::f4; ++c)
    if (name == chan::cod[c]) return c;
  return ddf_code::none;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  DT::date start;
  DT::time sampling;
  if (!start.set(argv[2]) || !sampling.set(argv[3])) return usage();
  ddf d;
  if (!d.create(argv[1])) return 1;
  d.Date(start).Sampling(sampling).Site("write_dataset");
  for (int i = 4; i < argc; ++i) {
    const std::vector<std::string> f = split(argv[i], ',');
    if (f.size() != 7 || code_of(f[0]) == ddf_code::none) return usage();
    chan* c = d.add(i - 3, code_of(f[0]), std::atoi(f[1].c_str()));
    if (c == nullptr) return 1;
    c->scale = std::strtod(f[2].c_str(), nullptr);
    c->sensitivity = std::strtod(f[3].c_str(), nullptr);
    c->base = std::strtod(f[4].c_str(), nullptr);
    c->Name(f[5]).Unit(f[6]);
    std::string line;
    std::getline(std::cin, line);
    std::vector<double> values;
    for (const std::string& word : split(line, ' '))
      if (!word.empty()) values.push_back(std::strtod(word.c_str(), nullptr));
    if (d.write(i - 3, static_cast<int>(values.size()), values.data()) > 0) return 1;
  }
  return d.close(ddf_kind::text) ? 0 : 1;
}
