// Cost per sample of the chorus at the engine's defaults (delay 0.5, feedback 0.5,
// depth 0.5, 0.5 Hz, pan 0.5).
#include <memory>
#include <vector>

#include "bench_support.h"
#include "chorus.h"

namespace
{

// Not inlined, so that callgrind counts it alone (see bench_support.h).
[[gnu::noinline]] void ChorusBlock(daisysp::Chorus& chorus, const float* in)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        chorus.Process(in[i]);
        float left  = chorus.GetLeft();
        float right = chorus.GetRight();
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }
}

void BM_Chorus(benchmark::State& state)
{
    const std::vector<float> in     = Noise();
    auto                     chorus = std::make_unique<daisysp::Chorus>();
    chorus->Init(kSampleRate);
    chorus->SetDelay(0.5f);
    chorus->SetFeedback(0.5f);
    chorus->SetLfoDepth(0.5f);
    chorus->SetLfoFreq(0.5f);
    chorus->SetPan(0.5f);
    for(auto _ : state)
        ChorusBlock(*chorus, in.data());
    ReportPerSample(state, kBlock);
}
BENCHMARK(BM_Chorus);

}  // namespace
