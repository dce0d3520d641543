// Cost per sample of the filter at the engine's defaults (1 kHz, resonance 0), read as a
// low-pass and as a band-pass (mixed when read), and with the cutoff set every sample,
// as a modulated cutoff does; and per stereo frame of the engine's pair of filters with
// cutoff and resonance set alike every frame, where the second copies the first's
// coefficients.
#include <cmath>
#include <vector>

#include "bench_support.h"
#include "svf.h"

namespace
{

// An exponential sweep from 50 Hz to 12.8 kHz and back, one cutoff per sample.
std::vector<float> Sweep()
{
    std::vector<float> sweep(kBlock);
    for(size_t i = 0; i < kBlock; ++i)
    {
        const float position = 1.0f - std::fabs(2.0f * static_cast<float>(i) / kBlock - 1.0f);
        sweep[i]             = 50.0f * std::exp2(8.0f * position);
    }
    return sweep;
}

// Not inlined, so that callgrind counts it alone (see bench_support.h).
[[gnu::noinline]] void SvfBlock(daisysp::Svf& svf, const float* in)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        svf.Process(in[i]);
        float y = svf.Low();
        benchmark::DoNotOptimize(y);
    }
}

[[gnu::noinline]] void BandSvfBlock(daisysp::Svf& svf, const float* in)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        svf.Process(in[i]);
        float y = svf.Band();
        benchmark::DoNotOptimize(y);
    }
}

[[gnu::noinline]] void SweptSvfBlock(daisysp::Svf& svf, const float* in, const float* cutoff)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        svf.SetFreq(cutoff[i]);
        svf.Process(in[i]);
        float y = svf.Low();
        benchmark::DoNotOptimize(y);
    }
}

[[gnu::noinline]] void SweptPairBlock(daisysp::Svf& left, daisysp::Svf& right, const float* in,
                                      const float* cutoff)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        const float res = 0.5f + 0.4f * in[kBlock - 1 - i];
        left.SetFreq(cutoff[i]);
        right.SetFreq(cutoff[i]);
        left.SetRes(res);
        right.SetRes(res);
        left.Process(in[i]);
        right.Process(-in[i]);
        float y = left.Low() + right.Low();
        benchmark::DoNotOptimize(y);
    }
}

daisysp::Svf EngineDefaultSvf()
{
    daisysp::Svf svf;
    svf.Init(kSampleRate);
    svf.SetDrive(0.0f);
    svf.SetFreq(1000.0f);
    svf.SetRes(0.0f);
    return svf;
}

void BM_Svf(benchmark::State& state)
{
    const std::vector<float> in  = Noise();
    daisysp::Svf             svf = EngineDefaultSvf();
    for(auto _ : state)
        SvfBlock(svf, in.data());
    ReportPerSample(state, kBlock);
}
BENCHMARK(BM_Svf);

void BM_SvfBand(benchmark::State& state)
{
    const std::vector<float> in  = Noise();
    daisysp::Svf             svf = EngineDefaultSvf();
    for(auto _ : state)
        BandSvfBlock(svf, in.data());
    ReportPerSample(state, kBlock);
}
BENCHMARK(BM_SvfBand);

void BM_SvfSetFreqEverySample(benchmark::State& state)
{
    const std::vector<float> in     = Noise();
    const std::vector<float> cutoff = Sweep();
    daisysp::Svf             svf    = EngineDefaultSvf();
    for(auto _ : state)
        SweptSvfBlock(svf, in.data(), cutoff.data());
    ReportPerSample(state, kBlock);
}
BENCHMARK(BM_SvfSetFreqEverySample);

void BM_SvfPairSetEveryFrame(benchmark::State& state)
{
    const std::vector<float> in     = Noise();
    const std::vector<float> cutoff = Sweep();
    daisysp::Svf             left   = EngineDefaultSvf();
    daisysp::Svf             right  = EngineDefaultSvf();
    for(auto _ : state)
        SweptPairBlock(left, right, in.data(), cutoff.data());
    ReportPer(state, "per_frame", kBlock);
}
BENCHMARK(BM_SvfPairSetEveryFrame);

}  // namespace
