// gen_qx: writes synthetic QX-317 instrument CSV text for the benchmarks.
//
// One line per second: "YYYY-MM-DD hh:mm:ss,<status>,<X>,<Y>,<Z>,<T>". The values drift
// smoothly (a daily cycle, a slow mean-reverting wander and a little noise) around magnitudes
// like the instrument's own, so a day of 86400 lines is about 4.75 MB. The same options and
// seed always give the same bytes.
//
// Usage: gen_qx [--start YYYY-MM-DD] [--days N] [--crlf] [--gaps FRACTION] [--seed N]
//               [-o PATH]
//   --start  first day, 00:00:00 (default 2022-01-01)
//   --days   number of consecutive days in the file (default 1)
//   --crlf   end lines with "\r\n" instead of "\n"
//   --gaps   fraction 0..1 of seconds left out at random; the file's first and last second
//            are always written, so the file spans its whole time range (default 0)
//   --seed   seed of the pseudo-random numbers (default 1)
//   -o       output file; "-" or no option writes to standard output

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

struct civil {
  int64_t y;
  unsigned m;  // 1..12
  unsigned d;  // 1..31
};

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t days_from_civil(civil c) {
  const int64_t y = c.y - (c.m <= 2);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);                     // 0..399
  const unsigned doy = (153 * (c.m > 2 ? c.m - 3 : c.m + 9) + 2) / 5 + c.d - 1;  // 0..365
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;                    // 0..146096
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The date of a day count since 1970-01-01.
civil civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);                // 0..146096
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // 0..399
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // 0..365
  const unsigned mp = (5 * doy + 2) / 153;                                     // 0..11
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;                             // 1..31
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;                                // 1..12
  return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

struct options {
  civil start{2022, 1, 1};
  long days = 1;
  bool crlf = false;
  double gaps = 0;
  uint64_t seed = 1;
  std::string out = "-";
};

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr,
               "gen_qx: %s\n"
               "Usage: gen_qx [--start YYYY-MM-DD] [--days N] [--crlf] [--gaps FRACTION] "
               "[--seed N] [-o PATH]\n",
               why);
  std::exit(2);
}

bool parse_date(const char* s, civil& c) {
  int y = 0;
  unsigned m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(s, "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return false;
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  c = {y, m, d};
  // Reject dates such as 2022-02-30 that do not survive the round trip.
  const civil back = civil_from_days(days_from_civil(c));
  return back.y == c.y && back.m == c.m && back.d == c.d;
}

options parse(int argc, char** argv) {
  options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) usage(("missing value after " + a).c_str());
      return argv[++i];
    };
    char* end = nullptr;
    if (a == "--start") {
      if (!parse_date(value(), o.start)) usage("bad --start date");
    } else if (a == "--days") {
      o.days = std::strtol(value(), &end, 10);
      if (*end || o.days < 1) usage("--days wants a whole number of 1 or more");
    } else if (a == "--crlf") {
      o.crlf = true;
    } else if (a == "--gaps") {
      o.gaps = std::strtod(value(), &end);
      if (*end || !(o.gaps >= 0 && o.gaps <= 1)) usage("--gaps wants a fraction 0..1");
    } else if (a == "--seed") {
      o.seed = std::strtoull(value(), &end, 10);
      if (*end) usage("--seed wants a whole number");
    } else if (a == "-o") {
      o.out = value();
    } else {
      usage(("unknown argument " + a).c_str());
    }
  }
  return o;
}

// One smoothly wandering quantity: base + daily cycle + mean-reverting drift + noise.
struct channel {
  double base;      // level the value wanders around
  double daily;     // amplitude of the daily cycle
  double phase;     // phase of the daily cycle, radians
  double drift_sd;  // step of the slow wander per second
  double noise_sd;  // white noise of one reading
  double drift = 0;

  double next(double day_fraction, std::mt19937_64& rng, std::normal_distribution<double>& n) {
    // The wander pulls back toward 0 with a time constant of about an hour.
    drift = drift * (1.0 - 1.0 / 3600.0) + drift_sd * n(rng);
    const double two_pi = 6.283185307179586;
    return base + daily * std::sin(two_pi * day_fraction + phase) + drift + noise_sd * n(rng);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const options o = parse(argc, argv);

  FILE* f = o.out == "-" ? stdout : std::fopen(o.out.c_str(), "wb");
  if (!f) {
    std::perror(o.out.c_str());
    return 1;
  }
  static char buffer[1 << 20];
  std::setvbuf(f, buffer, _IOFBF, sizeof buffer);

  std::mt19937_64 rng(o.seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  channel x{380.0, 3.0, 0.3, 0.002, 0.015};
  channel y{-152.0, 2.0, 1.1, 0.002, 0.015};
  channel z{812.0, 1.5, 2.0, 0.002, 0.015};
  channel t{20.5, 0.8, 3.5, 0.0005, 0.01};
  const char* eol = o.crlf ? "\r\n" : "\n";

  const int64_t first_day = days_from_civil(o.start);
  const int64_t seconds = static_cast<int64_t>(o.days) * 86400;
  for (int64_t s = 0; s < seconds; ++s) {
    const int64_t sod = s % 86400;  // 0..86399
    const double day_fraction = static_cast<double>(sod) / 86400.0;
    // Every channel advances each second, written or not, so a gap does not shift the curve.
    const double vx = x.next(day_fraction, rng, normal);
    const double vy = y.next(day_fraction, rng, normal);
    const double vz = z.next(day_fraction, rng, normal);
    const double vt = t.next(day_fraction, rng, normal);
    const bool dropped = uniform(rng) < o.gaps;
    if (dropped && s != 0 && s != seconds - 1) continue;

    const civil c = civil_from_days(first_day + s / 86400);
    std::fprintf(f, "%04lld-%02u-%02u %02lld:%02lld:%02lld,00,%.3f,%.3f,%.3f,%.3f%s",
                 static_cast<long long>(c.y), c.m, c.d, static_cast<long long>(sod / 3600),
                 static_cast<long long>(sod / 60 % 60), static_cast<long long>(sod % 60), vx, vy,
                 vz, vt, eol);
  }

  if (std::fflush(f) != 0 || std::ferror(f) || (f != stdout && std::fclose(f) != 0)) {
    std::perror(o.out.c_str());
    return 1;
  }
  return 0;
}
