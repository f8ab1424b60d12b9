#include "ddfinfo/cli.h"

#include <charconv>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ddfinfo/csv.h"
#include "ddfinfo/export_file.h"
#include "ddfinfo/iaga2002.h"
#include "ddfinfo/magnetogram.h"
#include "ddfinfo/summary.h"
#include "ddfinfo/texts.h"

namespace ddfinfo {

namespace {

const char* const usage_text =
    "usage: ddfinfo [options] DATASET...\n"
    "Shows the header values of each ddf dataset (DATASET is its base name or its\n"
    ".ddf file) and, per channel, the defined samples, their range and mean, and\n"
    "the gaps: runs of undefined samples.\n"
    "  --gaps N          list the N longest gaps of a channel when it has more\n"
    "                    (default 10; 0 lists them all)\n"
    "  --csv FILE        export as CSV: a title line, then per grid index the time\n"
    "                    and every channel's value (empty when undefined)\n"
    "  --iaga2002 FILE   export as IAGA-2002; elements from the channel names\n"
    "  --iaga-code CODE  the station's three-letter IAGA code (default XXX)\n"
    "  --svg FILE        draw a magnetogram: one panel per channel over the time axis\n"
    "The exports take exactly one dataset. Exit status: 0 when everything was\n"
    "shown and written, 1 when a dataset or a data file could not be read or an\n"
    "export failed, 2 on a usage error.\n";

int usage(const char* why, const std::string& what) {
  std::fprintf(stderr, "ddfinfo: %s%s\n%s", why, what.c_str(), usage_text);
  return 2;
}

}  // namespace

int run(int argc, char** argv) {
  int maxgaps = 10;
  std::string csv, iaga, svg, code = default_iaga_code;
  std::vector<std::string> names;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "-h" || a == "--help")) {
      std::fputs(usage_text, stdout);
      return 0;
    } else if (options && (a == "--gaps" || a == "--csv" || a == "--iaga2002" ||
                           a == "--iaga-code" || a == "--svg")) {
      if (i + 1 >= argc) return usage("missing value after ", a);
      const std::string v = argv[++i];
      if (a == "--gaps") {
        int n = -1;
        const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
        if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 0)
          return usage("--gaps needs a whole number from 0 on, not ", v);
        maxgaps = n;
      } else if (v.empty()) {
        return usage("empty value after ", a);
      } else {
        (a == "--csv" ? csv : a == "--iaga2002" ? iaga : a == "--svg" ? svg : code) = v;
      }
    } else if (options && a.size() > 1 && a[0] == '-') {
      return usage("unknown option ", a);
    } else {
      names.push_back(a);
    }
  }
  if (names.empty()) return usage("no dataset given", "");
  const bool exports = !csv.empty() || !iaga.empty() || !svg.empty();
  if (exports && names.size() != 1) return usage("the exports take exactly one dataset", "");

  int status = 0;
  bool first = true;
  for (const std::string& name : names) {
    iddf d;
    if (!d.open(name)) {
      std::fflush(stdout);
      std::fprintf(stderr, "ddfinfo: %s: %s (status %d)\n", name.c_str(),
                   ddf_status_text(d.Status()), d.Status());
      status = 1;
      continue;
    }
    if (!first) std::fputs("\n", stdout);
    first = false;
    write_summary(stdout, d, summarize(d), maxgaps);
    auto failed = [&]() {
      for (const auto& c : d.chans)
        if (c->Status() > 0) return true;
      return false;
    };
    if (failed()) status = 1;

    struct job {
      const std::string& path;
      const char* kind;
      std::function<std::string(std::FILE*)> write;  // "" or why nothing was written
    };
    const job jobs[] = {
        {csv, "CSV",
         [&](std::FILE* out) {
           write_csv(out, d);
           return std::string();
         }},
        {iaga, "IAGA-2002", [&](std::FILE* out) { return write_iaga2002(out, d, code); }},
        {svg, "SVG",
         [&](std::FILE* out) {
           write_svg(out, d);
           return std::string();
         }},
    };
    for (const job& j : jobs) {
      if (j.path.empty()) continue;
      const std::string why = export_to(j.path, dataset_files(d), j.write);
      std::fflush(stdout);
      if (!why.empty()) {
        std::fprintf(stderr, "ddfinfo: cannot export %s as %s to %s: %s\n", name.c_str(), j.kind,
                     j.path.c_str(), why.c_str());
        status = 1;
      } else if (failed()) {
        std::fprintf(
            stderr,
            "ddfinfo: %s written, with the samples of unreadable data files left undefined\n",
            j.path.c_str());
      }
    }
    if (std::fflush(stdout) != 0) status = 1;
  }
  return status;
}

}  // namespace ddfinfo
