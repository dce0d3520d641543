// Cost per sample of the envelope at the engine's defaults: attack 0.01 s, decay 0.01 s,
// sustain 1, release 0.1 s, gate held.
#include <vector>

#include "adsr.h"
#include "bench_support.h"

namespace
{

// Not inlined, so that callgrind counts it alone (see bench_support.h).
[[gnu::noinline]] void AdsrBlock(daisysp::Adsr& adsr, bool gate)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        float y = adsr.Process(gate);
        benchmark::DoNotOptimize(y);
    }
}

daisysp::Adsr EngineDefaultAdsr()
{
    daisysp::Adsr adsr;
    adsr.Init(kSampleRate, 1);
    adsr.SetTime(daisysp::ADSR_SEG_ATTACK, 0.01f);
    adsr.SetTime(daisysp::ADSR_SEG_DECAY, 0.01f);
    adsr.SetSustainLevel(1.0f);
    adsr.SetTime(daisysp::ADSR_SEG_RELEASE, 0.1f);
    return adsr;
}

void BM_AdsrGated(benchmark::State& state)
{
    daisysp::Adsr adsr = EngineDefaultAdsr();
    for(auto _ : state)
        AdsrBlock(adsr, true);
    ReportPerSample(state, kBlock);
}
BENCHMARK(BM_AdsrGated);

// Every segment in turn: gate on for one block (attack, decay, sustain), off for the next
// (the whole release).
void BM_AdsrGateCycling(benchmark::State& state)
{
    daisysp::Adsr adsr = EngineDefaultAdsr();
    bool          gate = true;
    for(auto _ : state)
    {
        AdsrBlock(adsr, gate);
        gate = !gate;
    }
    ReportPerSample(state, kBlock);
}
BENCHMARK(BM_AdsrGateCycling);

// The engine calls SetSustainLevel every frame while the sustain is modulated.
[[gnu::noinline]] void ModulatedSustainBlock(daisysp::Adsr& adsr, const float* modulation)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        adsr.SetSustainLevel(0.5f + 0.4f * modulation[i]);
        float y = adsr.Process(true);
        benchmark::DoNotOptimize(y);
    }
}

void BM_AdsrSustainEverySample(benchmark::State& state)
{
    const std::vector<float> modulation = Noise();
    daisysp::Adsr            adsr       = EngineDefaultAdsr();
    for(auto _ : state)
        ModulatedSustainBlock(adsr, modulation.data());
    ReportPerSample(state, kBlock);
}
BENCHMARK(BM_AdsrSustainEverySample);

}  // namespace
