// Cost per sample of the oscillator: the engine's default sine and each band-limited
// waveform, at 440 Hz and at 5 kHz, where the band-limiting corrections run on most samples.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "oscillator.h"

namespace {

// 0.1 s at 48 kHz; the callgrind figure divides the block's instructions by this.
constexpr size_t kBlock = 4800;

// Not inlined, so that callgrind can count it alone. Each output is forced out, as the
// engine uses it, so the loop cannot be vectorised across samples.
[[gnu::noinline]] void OscillatorBlock(daisysp::Oscillator& osc) {
  for (size_t i = 0; i < kBlock; ++i) {
    float y = osc.Process();
    benchmark::DoNotOptimize(y);
  }
}

// The engine sets the pitch every frame while the oscillators run.
[[gnu::noinline]] void ModulatedOscillatorBlock(daisysp::Oscillator& osc, float freq) {
  for (size_t i = 0; i < kBlock; ++i) {
    osc.SetFreq(freq + static_cast<float>(i & 15));
    float y = osc.Process();
    benchmark::DoNotOptimize(y);
  }
}

void BM_Oscillator(benchmark::State& state) {
  daisysp::Oscillator osc;
  osc.Init(48000.0f);
  osc.SetWaveform(static_cast<uint8_t>(state.range(0)));
  osc.SetFreq(static_cast<float>(state.range(1)));
  osc.SetAmp(0.2f);
  for (auto _ : state) OscillatorBlock(osc);
  state.counters["per_sample"] = benchmark::Counter(
      kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Oscillator)
    ->ArgNames({"waveform", "hz"})
    ->Args({daisysp::Oscillator::WAVE_SIN, 440})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_TRI, 440})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_SAW, 440})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_SQUARE, 440})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_TRI, 5000})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_SAW, 5000})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_SQUARE, 5000});

void BM_OscillatorSetFreqEverySample(benchmark::State& state) {
  daisysp::Oscillator osc;
  osc.Init(48000.0f);
  osc.SetWaveform(static_cast<uint8_t>(state.range(0)));
  osc.SetAmp(0.2f);
  for (auto _ : state) ModulatedOscillatorBlock(osc, 440.0f);
  state.counters["per_sample"] = benchmark::Counter(
      kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OscillatorSetFreqEverySample)
    ->ArgName("waveform")
    ->Arg(daisysp::Oscillator::WAVE_SIN)
    ->Arg(daisysp::Oscillator::WAVE_POLYBLEP_SAW);

}  // namespace
