// The independent reader of the CDF tests: Debian's JCDF (libjcdf-java), run
// with java, and its listing of a file parsed back into attributes and records.
#ifndef TARVEX_TESTS_SUPPORT_JCDF_H
#define TARVEX_TESTS_SUPPORT_JCDF_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace jcdf {

const char* const jar = "/usr/share/java/jcdf.jar";
const char* const missing_java = "java is not installed (scripts/deps.sh installs it)";

// True when java is found through PATH.
inline bool have_java() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string java = (end > at ? dirs.substr(at, end - at) : ".") + "/java";
    if (access(java.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// The output of one of JCDF's tools (CdfList, CdfDump) with the options,
// run on a file; the test fails when the tool does not succeed.
inline std::string run(const std::string& tool, const std::vector<std::string>& options,
                       const std::string& file) {
  const support::temp_dir capture("tarvex-jcdf");
  std::vector<std::string> args{"-cp", jar, "uk.ac.bristol.star.cdf.util." + tool};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(file);
  support::run_options o;
  o.capture_dir = capture.path;
  const support::result r = support::run("java", args, o);
  EXPECT_EQ(r.status, 0) << tool << " " << file << ":\n" << r.out << r.err;
  return r.out;
}

// The lines of a text, line ends dropped.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    v.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return v;
}

struct variable {
  std::string name;
  std::string type;  // as JCDF names it: DOUBLE, TIME_TT2000
  std::vector<std::pair<std::string, std::string>> attributes;  // (name, value)
  std::vector<std::string> records;                             // values in record order
};

// What CdfList -data shows of a file.
struct listing {
  std::vector<std::pair<std::string, std::vector<std::string>>> globals;  // (name, entries)
  std::vector<variable> variables;
  std::vector<std::string> unread;  // lines that fit none of the forms
};

// Parses the listing: "Global Attributes", per attribute its name indented by
// 4 and each entry by 8; per variable "Variable N: NAME  ---  TYPE ...", its
// attributes as "    NAME:<tab>VALUE" and its records as "N:<tab>VALUE", the
// record numbers right-aligned.
inline listing parse(const std::string& text) {
  listing l;
  for (const std::string& line : lines(text)) {
    const std::size_t tab = line.find('\t');
    if (line.empty() || line == "Global Attributes" || line.find_first_not_of('-') == line.npos)
      continue;
    if (line.rfind("Variable ", 0) == 0) {
      const std::size_t colon = line.find(": "), dashes = line.find("  ---  ");
      variable v;
      v.name = line.substr(colon + 2, dashes - colon - 2);
      v.type = line.substr(dashes + 7, line.find(' ', dashes + 7) - dashes - 7);
      l.variables.push_back(v);
    } else if (!l.variables.empty() && tab != line.npos && line[tab - 1] == ':') {
      // Attributes are indented by 4, records right-aligned by their number.
      const std::size_t first = line.find_first_not_of(' ');
      const std::string key = line.substr(first, tab - 1 - first);
      variable& v = l.variables.back();
      if (key.find_first_not_of("0123456789") != std::string::npos) {
        v.attributes.emplace_back(key, line.substr(tab + 1));
      } else {
        if (key != std::to_string(v.records.size())) l.unread.push_back(line);
        v.records.push_back(line.substr(tab + 1));
      }
    } else if (l.variables.empty() && line.rfind("        ", 0) == 0 && !l.globals.empty()) {
      l.globals.back().second.push_back(line.substr(8));
    } else if (l.variables.empty() && line.rfind("    ", 0) == 0 && line[4] != ' ') {
      l.globals.emplace_back(line.substr(4), std::vector<std::string>());
    } else {
      l.unread.push_back(line);
    }
  }
  return l;
}

// CdfList -data of a file, parsed.
inline listing list(const std::string& file) {
  return parse(run("CdfList", {"-data"}, file));
}

// An expected value: a text as JCDF prints it, or a number, which matches a
// printed number that reads back as exactly that double.
struct value {
  value(const char* t) : text(t) {}                // NOLINT: implicit by design
  value(std::string t) : text(std::move(t)) {}     // NOLINT: implicit by design
  value(double x) : is_number(true), number(x) {}  // NOLINT: implicit by design
  std::string text;
  bool is_number = false;
  double number = 0;
};

inline void expect_value(const std::string& printed, const value& want) {
  if (!want.is_number) {
    EXPECT_EQ(printed, want.text);
    return;
  }
  char* end = nullptr;
  const double got = std::strtod(printed.c_str(), &end);
  EXPECT_TRUE(!printed.empty() && *end == '\0') << "not a number: " << printed;
  EXPECT_EQ(got, want.number) << "printed as " << printed;
}

struct expected_variable {
  std::string name;
  std::string type;
  std::vector<std::pair<std::string, value>> attributes;
  std::vector<value> records;
};

struct expected {
  std::vector<std::pair<std::string, std::vector<value>>> globals;
  std::vector<expected_variable> variables;
};

// Checks every attribute, entry, variable and record of the listing.
inline void expect_listing(const listing& got, const expected& want) {
  EXPECT_TRUE(got.unread.empty()) << "unexpected line: " << got.unread.front();
  ASSERT_EQ(got.globals.size(), want.globals.size());
  for (std::size_t a = 0; a < want.globals.size(); ++a) {
    SCOPED_TRACE("global attribute " + want.globals[a].first);
    EXPECT_EQ(got.globals[a].first, want.globals[a].first);
    ASSERT_EQ(got.globals[a].second.size(), want.globals[a].second.size());
    for (std::size_t e = 0; e < want.globals[a].second.size(); ++e)
      expect_value(got.globals[a].second[e], want.globals[a].second[e]);
  }
  ASSERT_EQ(got.variables.size(), want.variables.size());
  for (std::size_t v = 0; v < want.variables.size(); ++v) {
    const variable& g = got.variables[v];
    const expected_variable& w = want.variables[v];
    SCOPED_TRACE("variable " + w.name);
    EXPECT_EQ(g.name, w.name);
    EXPECT_EQ(g.type, w.type);
    ASSERT_EQ(g.attributes.size(), w.attributes.size());
    for (std::size_t a = 0; a < w.attributes.size(); ++a) {
      SCOPED_TRACE("attribute " + w.attributes[a].first);
      EXPECT_EQ(g.attributes[a].first, w.attributes[a].first);
      expect_value(g.attributes[a].second, w.attributes[a].second);
    }
    ASSERT_EQ(g.records.size(), w.records.size());
    for (std::size_t r = 0; r < w.records.size(); ++r) {
      SCOPED_TRACE("record " + std::to_string(r));
      expect_value(g.records[r], w.records[r]);
    }
  }
}

// The fields of the internal records as CdfDump -fields shows them: for each
// record its kind and its "name: value" lines.
inline std::vector<std::pair<std::string, std::map<std::string, std::string>>> dump(
    const std::string& path) {
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> records;
  for (const std::string& line : lines(run("CdfDump", {"-fields"}, path))) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (line[0] != ' ') {  // "N:<tab>KIND<tab>TYPE<tab>SIZE<tab>OFFSET"
      const std::size_t kind = line.find('\t') + 1;
      records.emplace_back(line.substr(kind, line.find('\t', kind) - kind),
                           std::map<std::string, std::string>());
    } else if (!records.empty()) {
      const std::size_t name = line.find_first_not_of(' ');
      const std::size_t v = line.find_first_not_of(' ', colon + 1);
      records.back().second[line.substr(name, colon - name)] =
          v == std::string::npos ? "" : line.substr(v);
    }
  }
  return records;
}

}  // namespace jcdf

#endif  // TARVEX_TESTS_SUPPORT_JCDF_H
