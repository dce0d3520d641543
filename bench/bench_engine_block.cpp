// Cost of one audio block (48 frames) of the whole engine: with the defaults, and in
// the worst case, every stage on and every modulation following a moving source.
// Reported as a share of the 1 ms a block may take, and per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "main.h"

namespace
{
constexpr int    kFrames       = 48;
constexpr double kBlockSeconds = 0.001;

void PowerUp()
{
    sysSampleRate = 48000.0f;
    SetupFX();
    fxSettings.settingsVersion = 3;
    fxSettings.inputChannel    = 0;
    fxSettings.gainInputL = fxSettings.gainInputR = 1.0f;
    fxSettings.gainOutputL = fxSettings.gainOutputR = 1.0f;
}

void EveryStageOnAndModulated()
{
    PowerUp();
    HuxFXSettings& s = fxSettings;
    s.oscOn = s.adsrOn = s.filterOn = s.decimatorOn = s.overdriveOn = true;
    s.panOn = s.delayOn = s.chorusOn = s.reverbOn = s.slicerOn = true;
    // Pitch from an LFO costs a powf per frame; the second oscillator sounds.
    s.oscFreqMod    = 1;
    s.oscAmpMod     = 2;
    s.oscDetune2    = 3.0f;
    s.oscDetune2Mod = 3;
    s.oscAmp2Mod    = 12;
    // The envelope's sustain and gate move; the filter recomputes its coefficients
    // for both channels at every frame.
    s.adsrSustainMod             = 19;
    s.adsrGateMod                = 15;
    s.filterFreqMod              = 1;
    s.filterResMod               = 2;
    s.filterRes                  = 0.5f;
    s.decimatorBitcrushFactorMod = 3;
    s.overdriveGainMod           = 13;
    s.overdriveDriveMod          = 2;
    s.panPanMod                  = 1;
    s.delayDelayMod              = 20;
    s.delayFeedbackMod           = 14;
    // Triggered slicer with both triggers on stepped-modulator gates.
    s.slicerTrigMode = true;
    FXSlicerSet();
    s.slicerRSMMod = 16;
    s.slicerPRMMod = 17;
    // Every stepped modulator and LFO at a different rate; envelopes gated by them.
    for(uint8_t i = 0; i < 3; i++)
    {
        s.smType[i] = i;
        s.smFreq[i] = 3.0f + 5.0f * i;
        FXSMSet(i);
        s.lfoFreq[i]     = 0.7f + 1.3f * i;
        s.lfoWaveform[i] = (uint8_t)(5 + i);
        FXLFOSet(i);
    }
    s.egGateMod[0]   = 12;
    s.egGateMod[1]   = 1;
    s.egGateLevel[1] = 0.8f;
}

void RunBlocks(benchmark::State& state)
{
    std::vector<float> in(2 * kFrames), out(2 * kFrames);
    uint32_t           noise = 1;
    for(float& x : in)
    {
        noise = noise * 1664525u + 1013904223u;
        x     = (float)(noise >> 8) / 16777216.0f - 0.5f;
    }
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
    PowerUp();
    RunBlocks(state);
}

void BM_EngineBlockWorstCase(benchmark::State& state)
{
    EveryStageOnAndModulated();
    RunBlocks(state);
}
}  // namespace

BENCHMARK(BM_EngineBlockDefaults);
BENCHMARK(BM_EngineBlockWorstCase);
