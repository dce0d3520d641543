// Cost per sample of a delay line as the engine drives it: 0.3 s of delay, one read and
// one write of the signal plus feedback per sample.
#include <memory>
#include <vector>

#include "bench_support.h"
#include "delayline.h"

namespace
{

constexpr float kFeedback = 0.3f;
using Line                = daisysp::DelayLine<float, 96000>;

// Not inlined, so that callgrind counts it alone (see bench_support.h).
[[gnu::noinline]] void DelayBlock(Line& line, const float* in)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        float y = in[i] + line.Read();
        line.Write(kFeedback * y);
        benchmark::DoNotOptimize(y);
    }
}

void BM_DelayLine(benchmark::State& state)
{
    const std::vector<float> in   = Noise();
    auto                     line = std::make_unique<Line>();
    line->Init();
    // As the engine computes it: 48000 x 0.3f is 14400.001 in float, a fractional delay.
    line->SetDelay(kSampleRate * 0.3f);
    for(auto _ : state)
        DelayBlock(*line, in.data());
    ReportPerSample(state, kBlock);
}
BENCHMARK(BM_DelayLine);

}  // namespace
