// The dataset writer's sample paths on a day of one-second samples in four
// "f4" channels written into a temporary folder:
//   BM_write_day    one 86400-sample write per channel;
//   BM_rewrite_day  86400 single-sample rewrites per channel, each at the index
//                   right after the previous one;
//   BM_convert_day  the converter's pattern (write_channels in
//                   tarvex/tarvex.cpp): each channel in turn is written in
//                   appended chunks of 65536 samples, every chunk filled with the
//                   undefined marker and then with the samples placed at their
//                   grid positions (here every position holds one), and
//                   flushed before the next channel.
// Each iteration creates the dataset and closes it (the header is written).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dataset/ddf.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int day = 86400;
constexpr int channels = 4;
constexpr int chunk = 1 << 16;  // samples per write, as the converter writes them

using tempdir = support::temp_dir;

std::vector<double> samples() {
  std::vector<double> v(day);
  for (int i = 0; i < day; ++i)
    v[static_cast<std::size_t>(i)] = 48000.0 + 20.0 * std::sin(i / 600.0);
  return v;
}

void start(ddf& d, const std::string& base) {
  d.create(base);
  for (int c = 1; c <= channels; ++c) d.add(c, ddf_code::f4, 0);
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
    if (!d.close(ddf_kind::text)) state.SkipWithError("close failed");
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

// Each channel in chunks: markers, the samples in their places, one write per
// chunk; then the channel is flushed.
void BM_convert_day(benchmark::State& state) {
  const double undef = static_cast<double>(UNDEF::undef());
  std::vector<double> buf(chunk);
  run_day(state, [&](ddf& d, const std::vector<double>& v) {
    for (int c = 1; c <= channels; ++c) {
      for (int first = 0; first < day; first += chunk) {
        const int count = std::min(chunk, day - first);
        std::fill(buf.begin(), buf.begin() + count, undef);
        for (int i = 0; i < count; ++i)
          buf[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(first + i)];
        d.write(c, count, buf.data());
      }
      d.chans[static_cast<std::size_t>(c - 1)]->flush();
    }
  });
}

}  // namespace

BENCHMARK(BM_write_day)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rewrite_day)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_convert_day)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
