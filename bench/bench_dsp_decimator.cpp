// Cost per sample of the decimator at the engine's defaults: downsample 0.5 (a hold of
// 24 samples), bit-crush 0.5 (8 bits removed).
#include <vector>

#include "bench_support.h"
#include "decimator.h"

namespace
{

// Not inlined, so that callgrind counts it alone (see bench_support.h).
[[gnu::noinline]] void DecimatorBlock(daisysp::Decimator& decimator, const float* in)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        float y = decimator.Process(in[i]);
        benchmark::DoNotOptimize(y);
    }
}

void BM_Decimator(benchmark::State& state)
{
    const std::vector<float> in = Noise();
    daisysp::Decimator       decimator;
    decimator.Init();
    decimator.SetDownsampleFactor(0.5f);
    decimator.SetBitcrushFactor(0.5f);
    for(auto _ : state)
        DecimatorBlock(decimator, in.data());
    ReportPerSample(state, kBlock);
}
BENCHMARK(BM_Decimator);

}  // namespace
