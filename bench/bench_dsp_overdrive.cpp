// Cost per sample of the overdrive at the engine's default drive.
#include <vector>

#include "bench_support.h"
#include "overdrive.h"

namespace
{

// Not inlined, so that callgrind counts it alone (see bench_support.h).
[[gnu::noinline]] void OverdriveBlock(daisysp::Overdrive& overdrive, const float* in)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        float y = overdrive.Process(in[i]);
        benchmark::DoNotOptimize(y);
    }
}

void BM_Overdrive(benchmark::State& state)
{
    const std::vector<float> in = Noise();
    daisysp::Overdrive       overdrive;
    overdrive.Init();
    overdrive.SetDrive(0.5f);
    for(auto _ : state)
        OverdriveBlock(overdrive, in.data());
    ReportPerSample(state, kBlock);
}
BENCHMARK(BM_Overdrive);

// The engine calls SetDrive every frame while the drive is modulated.
[[gnu::noinline]] void ModulatedOverdriveBlock(daisysp::Overdrive& overdrive, const float* in)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        overdrive.SetDrive(0.5f + 0.4f * in[kBlock - 1 - i]);
        float y = overdrive.Process(in[i]);
        benchmark::DoNotOptimize(y);
    }
}

void BM_OverdriveSetDriveEverySample(benchmark::State& state)
{
    const std::vector<float> in = Noise();
    daisysp::Overdrive       overdrive;
    overdrive.Init();
    for(auto _ : state)
        ModulatedOverdriveBlock(overdrive, in.data());
    ReportPerSample(state, kBlock);
}
BENCHMARK(BM_OverdriveSetDriveEverySample);

}  // namespace
