// Cost per sample of the overdrive at the engine's default drive.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "overdrive.h"

namespace {

// 0.1 s at 48 kHz; the callgrind figure divides the block's instructions by this.
constexpr size_t kBlock = 4800;

std::vector<float> Noise() {
  std::mt19937 generator(1);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> noise(kBlock);
  for (float& x : noise) x = uniform(generator);
  return noise;
}

// Not inlined, so that callgrind can count it alone. Each output is forced out, as the
// engine uses it, so the loop cannot be vectorised across samples.
[[gnu::noinline]] void OverdriveBlock(const daisysp::Overdrive& overdrive, const float* in) {
  for (size_t i = 0; i < kBlock; ++i) {
    float y = overdrive.Process(in[i]);
    benchmark::DoNotOptimize(y);
  }
}

void BM_Overdrive(benchmark::State& state) {
  const std::vector<float> in = Noise();
  daisysp::Overdrive overdrive;
  overdrive.Init();
  overdrive.SetDrive(0.5f);
  for (auto _ : state) OverdriveBlock(overdrive, in.data());
  state.counters["per_sample"] = benchmark::Counter(
      kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Overdrive);

// The engine calls SetDrive every frame while the drive is modulated.
[[gnu::noinline]] void ModulatedOverdriveBlock(daisysp::Overdrive& overdrive, const float* in) {
  for (size_t i = 0; i < kBlock; ++i) {
    overdrive.SetDrive(0.5f + 0.4f * in[kBlock - 1 - i]);
    float y = overdrive.Process(in[i]);
    benchmark::DoNotOptimize(y);
  }
}

void BM_OverdriveSetDriveEverySample(benchmark::State& state) {
  const std::vector<float> in = Noise();
  daisysp::Overdrive overdrive;
  overdrive.Init();
  for (auto _ : state) ModulatedOverdriveBlock(overdrive, in.data());
  state.counters["per_sample"] = benchmark::Counter(
      kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OverdriveSetDriveEverySample);

}  // namespace
