// Cost of one audio block (48 frames) of the whole engine in the cases of
// engine_cases.h: the defaults, every stage on, and the worst case.
// Reported as a share of the 1 ms a block may take, and per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine_cases.h"

namespace
{
constexpr double kBlockSeconds = 0.001;
using engine_cases::kFrames;

void RunBlocks(benchmark::State& state)
{
    std::vector<float> in(2 * kFrames), out(2 * kFrames);
    engine_cases::FillNoise(in.data(), (int)in.size());
    const auto start = std::chrono::steady_clock::now();
    for(auto _ : state)
    {
        AudioCallback(in.data(), out.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed           = std::chrono::steady_clock::now() - start;
    const double                        seconds_per_block = elapsed.count() / (double)state.iterations();
    state.counters["budget_pct"]                          = 100.0 * seconds_per_block / kBlockSeconds;
    state.counters["ns_per_frame"]                        = 1e9 * seconds_per_block / kFrames;
}

void BM_EngineBlockDefaults(benchmark::State& state)
{
    engine_cases::PowerUp();
    RunBlocks(state);
}

void BM_EngineBlockEveryStageOn(benchmark::State& state)
{
    engine_cases::EveryStageOn();
    RunBlocks(state);
}

void BM_EngineBlockWorstCase(benchmark::State& state)
{
    engine_cases::EveryStageOnAndModulated();
    RunBlocks(state);
}
}  // namespace

BENCHMARK(BM_EngineBlockDefaults);
BENCHMARK(BM_EngineBlockEveryStageOn);
BENCHMARK(BM_EngineBlockWorstCase);
