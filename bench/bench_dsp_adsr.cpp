// Cost per sample of the envelope at the engine's defaults: attack 0.01 s, decay 0.01 s,
// sustain 1, release 0.1 s, gate held.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "adsr.h"

namespace {

// 0.1 s at 48 kHz; the callgrind figure divides the block's instructions by this.
constexpr size_t kBlock = 4800;

// Not inlined, so that callgrind can count it alone. Each output is forced out, as the
// engine uses it, so the loop cannot be vectorised across samples.
[[gnu::noinline]] void AdsrBlock(daisysp::Adsr& adsr, bool gate) {
  for (size_t i = 0; i < kBlock; ++i) {
    float y = adsr.Process(gate);
    benchmark::DoNotOptimize(y);
  }
}

daisysp::Adsr EngineDefaultAdsr() {
  daisysp::Adsr adsr;
  adsr.Init(48000.0f, 1);
  adsr.SetTime(daisysp::ADSR_SEG_ATTACK, 0.01f);
  adsr.SetTime(daisysp::ADSR_SEG_DECAY, 0.01f);
  adsr.SetSustainLevel(1.0f);
  adsr.SetTime(daisysp::ADSR_SEG_RELEASE, 0.1f);
  return adsr;
}

void BM_AdsrGated(benchmark::State& state) {
  daisysp::Adsr adsr = EngineDefaultAdsr();
  for (auto _ : state) AdsrBlock(adsr, true);
  state.counters["per_sample"] = benchmark::Counter(
      kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AdsrGated);

// Every segment in turn: gate on for one block (attack, decay, sustain), off for the next
// (the whole release).
void BM_AdsrGateCycling(benchmark::State& state) {
  daisysp::Adsr adsr = EngineDefaultAdsr();
  bool gate = true;
  for (auto _ : state) {
    AdsrBlock(adsr, gate);
    gate = !gate;
  }
  state.counters["per_sample"] = benchmark::Counter(
      kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AdsrGateCycling);

}  // namespace
