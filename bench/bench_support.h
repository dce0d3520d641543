// The harness the DSP benchmarks share: the block each iteration processes, its input
// noise, and the cost-per-sample counter.
//
// Each benchmark runs its module in a block function of its own, marked
// [[gnu::noinline]] so that callgrind (--toggle-collect=<function>) can count it alone;
// keep those names stable. Each output goes through benchmark::DoNotOptimize, as the
// engine uses every sample, so the compiler cannot vectorise the loop across samples.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

constexpr float kSampleRate = 48000.0f;

// The samples (the chain's stereo frames) one iteration processes: 0.1 s at 48 kHz.
// The callgrind figure divides the block's instructions by this.
constexpr size_t kBlock = 4800;

// White noise, uniform between -1 and 1; the same numbers for a given seed on every run.
inline std::vector<float> Noise(size_t n = kBlock, unsigned seed = 1)
{
    std::mt19937                          generator(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float>                    noise(n);
    for(float& x : noise)
        x = uniform(generator);
    return noise;
}

// A counter `name` that reads as the time one of the `count` items (samples, frames)
// processed per iteration took: the figure to set against the 1/48000 s one may take.
inline void ReportPer(benchmark::State& state, const char* name, size_t count)
{
    state.counters[name] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

inline void ReportPerSample(benchmark::State& state, size_t samples_per_iteration)
{
    ReportPer(state, "per_sample", samples_per_iteration);
}
