// Cost per sample of the oscillator: the engine's default sine and each band-limited
// waveform, at 440 Hz and at 5 kHz, where the band-limiting corrections run on most samples,
// and as the engine's LFOs play them, a few hertz, where almost no sample takes one.
#include <cstdint>

#include "bench_support.h"
#include "oscillator.h"

namespace
{

// Not inlined, so that callgrind counts it alone (see bench_support.h).
[[gnu::noinline]] void OscillatorBlock(daisysp::Oscillator& osc)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        float y = osc.Process();
        benchmark::DoNotOptimize(y);
    }
}

// The engine sets the pitch every frame while the oscillators run.
[[gnu::noinline]] void ModulatedOscillatorBlock(daisysp::Oscillator& osc, float freq)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        osc.SetFreq(freq + static_cast<float>(i & 15));
        float y = osc.Process();
        benchmark::DoNotOptimize(y);
    }
}

void BM_Oscillator(benchmark::State& state)
{
    daisysp::Oscillator osc;
    osc.Init(kSampleRate);
    osc.SetWaveform(static_cast<uint8_t>(state.range(0)));
    osc.SetFreq(static_cast<float>(state.range(1)));
    osc.SetAmp(0.2f);
    for(auto _ : state)
        OscillatorBlock(osc);
    ReportPerSample(state, kBlock);
}
BENCHMARK(BM_Oscillator)
    ->ArgNames({"waveform", "hz"})
    ->Args({daisysp::Oscillator::WAVE_SIN, 440})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_TRI, 440})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_SAW, 440})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_SQUARE, 440})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_TRI, 5000})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_SAW, 5000})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_SQUARE, 5000})
    ->Args({daisysp::Oscillator::WAVE_SIN, 10})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_TRI, 1})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_SAW, 2})
    ->Args({daisysp::Oscillator::WAVE_POLYBLEP_SQUARE, 3});

void BM_OscillatorSetFreqEverySample(benchmark::State& state)
{
    daisysp::Oscillator osc;
    osc.Init(kSampleRate);
    osc.SetWaveform(static_cast<uint8_t>(state.range(0)));
    osc.SetAmp(0.2f);
    for(auto _ : state)
        ModulatedOscillatorBlock(osc, 440.0f);
    ReportPerSample(state, kBlock);
}
BENCHMARK(BM_OscillatorSetFreqEverySample)
    ->ArgName("waveform")
    ->Arg(daisysp::Oscillator::WAVE_SIN)
    ->Arg(daisysp::Oscillator::WAVE_POLYBLEP_SAW);

}  // namespace
