// The dataset writer's sample paths as the converter uses them, on a day of
// one-second samples in four "f4" channels written into a temporary folder:
//   BM_write_day    one 86400-sample write per channel;
//   BM_rewrite_day  86400 single-sample rewrites per channel, each at the index
//                   right after the previous one;
//   BM_convert_day  the converter's pattern: a pre-fill write of markers, then
//                   the single-sample rewrites in order.
// Each iteration creates the dataset and closes it (the header is written).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dataset/ddf.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int day = 86400;
constexpr int channels = 4;

using tempdir = support::temp_dir;

std::vector<double> samples() {
  std::vector<double> v(day);
  for (int i = 0; i < day; ++i)
    v[static_cast<std::size_t>(i)] = 48000.0 + 20.0 * std::sin(i / 600.0);
  return v;
}

void start(ddf& d, const std::string& base) {
  d.create(base);
  for (int c = 1; c <= channels; ++c) d.add(c, 3, 0);
}

// Times fill(dataset, samples) on a fresh dataset of four "f4" channels per
// iteration, the close that writes its header included.
template <class Fill>
void run_day(benchmark::State& state, Fill fill) {
  const tempdir tmp;
  if (tmp.path.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::vector<double> v = samples();
  for (auto _ : state) {
    ddf d;
    start(d, tmp.path + "/day");
    fill(d, v);
    if (!d.close(0)) state.SkipWithError("close failed");
  }
  state.SetItemsProcessed(state.iterations() * channels * day);
}

// One write of the whole day per channel.
void write_day(ddf& d, const std::vector<double>& v) {
  for (int c = 1; c <= channels; ++c) d.write(c, day, v.data());
}

// One single-sample rewrite per second and channel, in order.
void rewrite_day(ddf& d, const std::vector<double>& v) {
  for (int i = 0; i < day; ++i)
    for (int c = 1; c <= channels; ++c) d.rewrite(c, 1, &v[static_cast<std::size_t>(i)], i);
}

void BM_write_day(benchmark::State& state) {
  run_day(state, write_day);
}

void BM_rewrite_day(benchmark::State& state) {
  run_day(state, rewrite_day);
}

// The whole grid of undefined markers first, then every sample in its place.
void BM_convert_day(benchmark::State& state) {
  const std::vector<double> undef(day, static_cast<double>(UNDEF::undef()));
  run_day(state, [&](ddf& d, const std::vector<double>& v) {
    write_day(d, undef);
    rewrite_day(d, v);
  });
}

}  // namespace

BENCHMARK(BM_write_day)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rewrite_day)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_convert_day)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
