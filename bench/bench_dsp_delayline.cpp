// Cost per sample of a delay line as the engine drives it: 0.3 s of delay, one read and
// one write of the signal plus feedback per sample.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "delayline.h"

namespace {

// 0.1 s at 48 kHz; the callgrind figure divides the block's instructions by this.
constexpr size_t kBlock = 4800;
constexpr float kFeedback = 0.3f;
using Line = daisysp::DelayLine<float, 96000>;

std::vector<float> Noise() {
  std::mt19937 generator(1);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> noise(kBlock);
  for (float& x : noise) x = uniform(generator);
  return noise;
}

// Not inlined, so that callgrind can count it alone.
[[gnu::noinline]] void DelayBlock(Line& line, const float* in) {
  for (size_t i = 0; i < kBlock; ++i) {
    float y = in[i] + line.Read();
    line.Write(kFeedback * y);
    benchmark::DoNotOptimize(y);
  }
}

void BM_DelayLine(benchmark::State& state) {
  const std::vector<float> in = Noise();
  auto line = std::make_unique<Line>();
  line->Init();
  // As the engine computes it: 48000 x 0.3f is 14400.001 in float, a fractional delay.
  line->SetDelay(48000.0f * 0.3f);
  for (auto _ : state) DelayBlock(*line, in.data());
  state.counters["per_sample"] = benchmark::Counter(
      kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DelayLine);

}  // namespace
