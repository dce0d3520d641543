// Cost per stereo frame of every module of the audio callback's chain, in the callback's
// order, with the oscillator pitch and the filter cutoff set every frame as a modulation
// does: two oscillators, two decimators, the overdrive on both channels, two filters,
// the envelope, two delay lines, the chorus and the reverb. The settings are the
// engine's defaults; the modulation values come from a table, so the engine's own
// per-frame arithmetic (powf, mod-source reads) is not counted here.
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench_support.h"
#include "daisysp.h"

namespace
{

struct Chain
{
    daisysp::Oscillator              osc;
    daisysp::Oscillator              osc2;
    daisysp::Decimator               decimator_left;
    daisysp::Decimator               decimator_right;
    daisysp::Overdrive               overdrive;
    daisysp::Svf                     filter_left;
    daisysp::Svf                     filter_right;
    daisysp::Adsr                    adsr;
    daisysp::DelayLine<float, 96000> delay_left;
    daisysp::DelayLine<float, 96000> delay_right;
    daisysp::Chorus                  chorus;
    daisysp::ReverbSc                reverb;

    void Init()
    {
        osc.Init(kSampleRate);
        osc.SetWaveform(daisysp::Oscillator::WAVE_SIN);
        osc.SetAmp(0.2f);
        osc2.Init(kSampleRate);
        osc2.SetWaveform(daisysp::Oscillator::WAVE_SIN);
        osc2.SetAmp(0.2f);
        for(daisysp::Decimator* decimator : {&decimator_left, &decimator_right})
        {
            decimator->Init();
            decimator->SetDownsampleFactor(0.5f);
            decimator->SetBitcrushFactor(0.5f);
        }
        overdrive.Init();
        overdrive.SetDrive(0.5f);
        for(daisysp::Svf* filter : {&filter_left, &filter_right})
        {
            filter->Init(kSampleRate);
            filter->SetDrive(0.0f);
            filter->SetRes(0.0f);
        }
        adsr.Init(kSampleRate, 1);
        adsr.SetTime(daisysp::ADSR_SEG_ATTACK, 0.01f);
        adsr.SetTime(daisysp::ADSR_SEG_DECAY, 0.01f);
        adsr.SetSustainLevel(1.0f);
        adsr.SetTime(daisysp::ADSR_SEG_RELEASE, 0.1f);
        delay_left.Init();
        delay_left.SetDelay(kSampleRate * 0.3f);
        delay_right.Init();
        delay_right.SetDelay(kSampleRate * 0.4f);
        chorus.Init(kSampleRate);
        chorus.SetDelay(0.5f);
        chorus.SetFeedback(0.5f);
        chorus.SetLfoDepth(0.5f);
        chorus.SetLfoFreq(0.5f);
        chorus.SetPan(0.5f);
        reverb.Init(kSampleRate);
        reverb.SetFeedback(0.3f);
        reverb.SetLpFreq(8000.0f);
    }
};

struct Inputs
{
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> modulation;  // a slow sine, 0 to 1
};

Inputs MakeInputs()
{
    std::mt19937                          generator(1);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    Inputs inputs{std::vector<float>(kBlock), std::vector<float>(kBlock), std::vector<float>(kBlock)};
    for(size_t i = 0; i < kBlock; ++i)
    {
        inputs.left[i]       = uniform(generator);
        inputs.right[i]      = uniform(generator);
        inputs.modulation[i] = 0.5f + 0.5f * std::sin(2.0f * 3.14159265f * i / kBlock);
    }
    return inputs;
}

// Not inlined, so that callgrind counts it alone (see bench_support.h).
[[gnu::noinline]] void ChainBlock(Chain& chain, const Inputs& inputs)
{
    for(size_t i = 0; i < kBlock; ++i)
    {
        float       left  = inputs.left[i];
        float       right = inputs.right[i];
        const float mod   = inputs.modulation[i];

        const float freq = 220.0f + 440.0f * mod;
        chain.osc.SetFreq(freq);
        const float s = chain.osc.Process();
        chain.osc2.SetFreq(freq + 3.0f);
        const float s2 = chain.osc2.Process();
        left += s + s2;
        right += s + s2;

        left  = chain.decimator_left.Process(left);
        right = chain.decimator_right.Process(right);

        left  = chain.overdrive.Process(left);
        right = chain.overdrive.Process(right);

        const float cutoff = 1000.0f * (0.2f + 2.0f * mod);
        chain.filter_left.SetFreq(cutoff);
        chain.filter_right.SetFreq(cutoff);
        chain.filter_left.Process(left);
        chain.filter_right.Process(right);
        left  = chain.filter_left.Low();
        right = chain.filter_right.Low();

        const float envelope = chain.adsr.Process(true);
        left *= envelope;
        right *= envelope;

        const float echo_left = chain.delay_left.Read();
        left += echo_left;
        chain.delay_left.Write(0.3f * left);
        const float echo_right = chain.delay_right.Read();
        right += echo_right;
        chain.delay_right.Write(0.3f * right);

        chain.chorus.Process((left + right) * 0.5f);
        left  = 0.5f * left + 0.5f * chain.chorus.GetLeft();
        right = 0.5f * right + 0.5f * chain.chorus.GetRight();

        float wet_left, wet_right;
        chain.reverb.Process(0.5f * left, 0.5f * right, &wet_left, &wet_right);
        left  = wet_left + 0.5f * left;
        right = wet_right + 0.5f * right;

        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }
}

void BM_Chain(benchmark::State& state)
{
    const Inputs inputs = MakeInputs();
    auto         chain  = std::make_unique<Chain>();
    chain->Init();
    for(auto _ : state)
        ChainBlock(*chain, inputs);
    ReportPer(state, "per_frame", kBlock);
}
BENCHMARK(BM_Chain);

}  // namespace
