// Cost per stereo sample of the reverb at the engine's defaults (feedback 0.3, 8 kHz).
#include <memory>
#include <vector>

#include "bench_support.h"
#include "reverbsc.h"

namespace
{

// Not inlined, so that callgrind counts it alone (see bench_support.h).
[[gnu::noinline]] void ReverbBlock(daisysp::ReverbSc& reverb, const float* in_left, const float* in_right)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        float left, right;
        reverb.Process(in_left[i], in_right[i], &left, &right);
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }
}

void BM_ReverbSc(benchmark::State& state)
{
    const std::vector<float> in_left  = Noise(kBlock, 1);
    const std::vector<float> in_right = Noise(kBlock, 2);
    auto                     reverb   = std::make_unique<daisysp::ReverbSc>();
    reverb->Init(kSampleRate);
    reverb->SetFeedback(0.3f);
    reverb->SetLpFreq(8000.0f);
    for(auto _ : state)
        ReverbBlock(*reverb, in_left.data(), in_right.data());
    ReportPerSample(state, kBlock);
}
BENCHMARK(BM_ReverbSc);

}  // namespace
