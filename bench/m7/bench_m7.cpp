// Instructions per audio block on the Cortex-M7, run bare-metal on QEMU's mps2-an500
// with -icount shift=0: the whole engine in the cases of engine_cases.h, then single
// DSP modules with a setter called at every sample, as a modulated engine calls them.
// The counter ticks every 40 instructions; a block of a few thousand instructions is
// good to about 1 %, the engine's blocks to 0.1 % or better.
#include <stdint.h>
#include <stdio.h>

#include "daisysp.h"
#include "engine_cases.h"
#include "instruction_counter.h"
#include "semihosting.h"

namespace
{
using engine_cases::kFrames;

// The audio interrupt comes every 400,000 instructions: 1 ms at 400 MHz.
constexpr uint32_t kBudget        = 400000;
constexpr int      kEngineBlocks  = 1000;  // one second of audio per case
constexpr int      kModuleBlocks  = 200;
constexpr int      kModuleSamples = 48;

struct Figures
{
    uint32_t mean;
    uint32_t max;
};

// Runs `block` `count` times and counts the instructions of each run.
template <typename Block>
Figures Measure(int count, Block block)
{
    uint64_t total = 0;
    uint32_t most  = 0;
    for(int i = 0; i < count; ++i)
    {
        const uint32_t start = m7::InstructionStamp();
        block();
        const uint32_t took = m7::InstructionStamp() - start;
        total += took;
        most = took > most ? took : most;
    }
    return {static_cast<uint32_t>(total / count), most};
}

// A share of the budget in tenths of a percent, rounded.
uint32_t PermilleOfBudget(uint32_t instructions)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(instructions) * 1000 + kBudget / 2) / kBudget);
}

Figures MeasureEngine(void (*set_up)())
{
    static float in[2 * kFrames];
    static float out[2 * kFrames];
    set_up();
    engine_cases::FillNoise(in, 2 * kFrames);
    return Measure(kEngineBlocks, [] { AudioCallback(in, out, 2 * kFrames); });
}

void PrintEngineCase(const char* name, void (*set_up)())
{
    const Figures  f   = MeasureEngine(set_up);
    const uint32_t pm  = PermilleOfBudget(f.mean);
    const uint32_t pmx = PermilleOfBudget(f.max);
    char           line[160];
    snprintf(line, sizeof line, "  %-28s %8lu %8lu   %2lu.%lu%% / %2lu.%lu%%\n", name,
             static_cast<unsigned long>(f.mean), static_cast<unsigned long>(f.max),
             static_cast<unsigned long>(pm / 10), static_cast<unsigned long>(pm % 10),
             static_cast<unsigned long>(pmx / 10), static_cast<unsigned long>(pmx % 10));
    m7::Print(line);
}

// Where the worst case's instructions go: the block's mean with one stage switched off
// at a time, against the mean with all on. The modulation sources run either way.
// Every run covers the same second from power-up: the modulated cost moves with the
// LFOs, so shorter windows would compare different parts of their cycles.
void PrintWorstCaseByStage()
{
    static float in[2 * kFrames];
    static float out[2 * kFrames];
    engine_cases::FillNoise(in, 2 * kFrames);
    const auto block = [] { AudioCallback(in, out, 2 * kFrames); };
    engine_cases::EveryStageOnAndModulated();
    const uint32_t all = Measure(kEngineBlocks, block).mean;
    m7::Print("\nworst case, instructions per block each stage takes (all on, less that stage off):\n");
    char line[120];
    long stages = 0;
    for(const engine_cases::Stage& stage : engine_cases::kStages)
    {
        engine_cases::EveryStageOnAndModulated();
        fxSettings.*stage.on = false;
        const long share     = static_cast<long>(all) - static_cast<long>(Measure(kEngineBlocks, block).mean);
        stages += share;
        snprintf(line, sizeof line, "  %-44s %8ld\n", stage.name, share);
        m7::Print(line);
    }
    snprintf(line, sizeof line, "  %-44s %8ld\n", "the rest: modulation sources, input, output",
             all - stages);
    m7::Print(line);
}

// The other way round: from a case with every stage off, one stage switched on at a
// time, as the difference of the mean to the case with none on. In the power-on
// defaults the stages run unmodulated; in the worst case with their modulation and the
// modulators of that case.
int breakdown_stage;

void DefaultsNoStage()
{
    engine_cases::PowerUp();
    engine_cases::SwitchEveryStage(false);
}

void DefaultsOneStage()
{
    DefaultsNoStage();
    fxSettings.*engine_cases::kStages[breakdown_stage].on = true;
}

void WorstNoStage()
{
    engine_cases::EveryStageOnAndModulated();
    engine_cases::SwitchEveryStage(false);
}

void WorstOneStage()
{
    WorstNoStage();
    fxSettings.*engine_cases::kStages[breakdown_stage].on = true;
}

void PrintBreakdown()
{
    m7::Print("\nBreakdown, instructions per block (mean) that one stage adds to every stage off:\n");
    m7::Print("  stage                        defaults   worst case\n");
    const Figures plain     = MeasureEngine(DefaultsNoStage);
    const Figures modulated = MeasureEngine(WorstNoStage);
    char          line[160];
    snprintf(line, sizeof line, "  %-28s %8lu %8lu\n", "none (sources, routing)",
             static_cast<unsigned long>(plain.mean), static_cast<unsigned long>(modulated.mean));
    m7::Print(line);
    for(breakdown_stage = 0; breakdown_stage < engine_cases::kStageCount; ++breakdown_stage)
    {
        const Figures one   = MeasureEngine(DefaultsOneStage);
        const Figures worst = MeasureEngine(WorstOneStage);
        snprintf(line, sizeof line, "  %-28s %8ld %8ld\n", engine_cases::kStages[breakdown_stage].name,
                 static_cast<long>(one.mean) - static_cast<long>(plain.mean),
                 static_cast<long>(worst.mean) - static_cast<long>(modulated.mean));
        m7::Print(line);
    }
}

void PrintModuleCase(const char* name, const Figures& f)
{
    char line[160];
    snprintf(line, sizeof line, "  %-40s %8lu %8lu\n", name, static_cast<unsigned long>(f.mean),
             static_cast<unsigned long>(f.max));
    m7::Print(line);
}

// The setters' arguments move with a noise sequence, as a modulation source would.
float modulation[kModuleSamples];
float input[kModuleSamples];
// The outputs land here, so the compiler cannot drop the processing.
volatile float sink;

daisysp::Overdrive                             overdrive;
daisysp::DelayLine<float, 96000> DSY_SDRAM_BSS delay_line;
daisysp::Oscillator                            saw;
daisysp::Oscillator                            sine;
daisysp::Adsr                                  adsr;
daisysp::Svf                                   svf;
daisysp::Decimator                             decimator;
daisysp::Chorus                                chorus;
daisysp::ReverbSc                              reverb;

// Not inlined, so each block function counts its module alone.
__attribute__((noinline)) void OverdriveBlock()
{
    float sum = 0.0f;
    for(int i = 0; i < kModuleSamples; ++i)
    {
        overdrive.SetDrive(0.5f + 0.4f * modulation[i]);
        sum += overdrive.Process(input[i]);
    }
    sink = sum;
}

__attribute__((noinline)) void OverdriveStereoBlock()
{
    float sum = 0.0f;
    for(int i = 0; i < kModuleSamples; ++i)
    {
        sum += overdrive.Process(input[i]);
        sum += overdrive.Process(modulation[i]);
    }
    sink = sum;
}

__attribute__((noinline)) void DelayLineBlock()
{
    float sum = 0.0f;
    for(int i = 0; i < kModuleSamples; ++i)
    {
        delay_line.SetDelay(14400.0f + 100.0f * modulation[i]);
        const float y = input[i] + delay_line.Read();
        delay_line.Write(0.3f * y);
        sum += y;
    }
    sink = sum;
}

__attribute__((noinline)) void SawBlock()
{
    float sum = 0.0f;
    for(int i = 0; i < kModuleSamples; ++i)
    {
        saw.SetFreq(440.0f + 10.0f * modulation[i]);
        sum += saw.Process();
    }
    sink = sum;
}

__attribute__((noinline)) void SineBlock()
{
    float sum = 0.0f;
    for(int i = 0; i < kModuleSamples; ++i)
        sum += sine.Process();
    sink = sum;
}

__attribute__((noinline)) void AdsrBlock()
{
    float sum = 0.0f;
    for(int i = 0; i < kModuleSamples; ++i)
    {
        adsr.SetSustainLevel(0.5f + 0.4f * modulation[i]);
        sum += adsr.Process(true);
    }
    sink = sum;
}

__attribute__((noinline)) void AdsrHeldBlock()
{
    float sum = 0.0f;
    for(int i = 0; i < kModuleSamples; ++i)
        sum += adsr.Process(true);
    sink = sum;
}

__attribute__((noinline)) void SvfBlock()
{
    float sum = 0.0f;
    for(int i = 0; i < kModuleSamples; ++i)
    {
        svf.Process(input[i]);
        sum += svf.Low();
    }
    sink = sum;
}

__attribute__((noinline)) void SvfModulatedBlock()
{
    float sum = 0.0f;
    for(int i = 0; i < kModuleSamples; ++i)
    {
        svf.SetFreq(1000.0f + 500.0f * modulation[i]);
        svf.SetRes(0.5f + 0.4f * modulation[i]);
        svf.Process(input[i]);
        sum += svf.Low();
    }
    sink = sum;
}

__attribute__((noinline)) void DecimatorBlock()
{
    float sum = 0.0f;
    for(int i = 0; i < kModuleSamples; ++i)
    {
        decimator.SetBitcrushFactor(0.5f + 0.4f * modulation[i]);
        sum += decimator.Process(input[i]);
    }
    sink = sum;
}

__attribute__((noinline)) void ChorusBlock()
{
    float sum = 0.0f;
    for(int i = 0; i < kModuleSamples; ++i)
    {
        chorus.Process(input[i]);
        sum += chorus.GetLeft() + chorus.GetRight();
    }
    sink = sum;
}

__attribute__((noinline)) void ReverbBlock()
{
    float sum = 0.0f;
    for(int i = 0; i < kModuleSamples; ++i)
    {
        float left;
        float right;
        reverb.Process(input[i], modulation[i], &left, &right);
        sum += left + right;
    }
    sink = sum;
}

void PrintModules()
{
    engine_cases::FillNoise(modulation, kModuleSamples);
    engine_cases::FillNoise(input, kModuleSamples);
    overdrive.Init();
    delay_line.Init();
    saw.Init(48000.0f);
    saw.SetWaveform(daisysp::Oscillator::WAVE_POLYBLEP_SAW);
    saw.SetAmp(0.2f);
    sine.Init(48000.0f);
    sine.SetFreq(10.0f);
    adsr.Init(48000.0f, 1);
    svf.Init(48000.0f);
    decimator.Init();
    decimator.SetDownsampleFactor(0.5f);
    chorus.Init(48000.0f);
    reverb.Init(48000.0f);
    reverb.SetFeedback(0.3f);
    reverb.SetLpFreq(8000.0f);
    m7::Print("\nDSP modules, instructions per 48-sample block, a setter called at every sample:\n");
    m7::Print("  module                                       mean      max\n");
    PrintModuleCase("overdrive, drive set every sample", Measure(kModuleBlocks, OverdriveBlock));
    PrintModuleCase("delay line, time set every sample", Measure(kModuleBlocks, DelayLineBlock));
    PrintModuleCase("band-limited saw, frequency every sample", Measure(kModuleBlocks, SawBlock));
    PrintModuleCase("ADSR, sustain set every sample", Measure(kModuleBlocks, AdsrBlock));
    PrintModuleCase("filter, cutoff and resonance every sample", Measure(kModuleBlocks, SvfModulatedBlock));
    PrintModuleCase("decimator, bit-crush set every sample", Measure(kModuleBlocks, DecimatorBlock));
    m7::Print("\nDSP modules, instructions per 48-sample block, no setter:\n");
    PrintModuleCase("overdrive, two channels", Measure(kModuleBlocks, OverdriveStereoBlock));
    PrintModuleCase("sine LFO", Measure(kModuleBlocks, SineBlock));
    PrintModuleCase("ADSR, gate held", Measure(kModuleBlocks, AdsrHeldBlock));
    PrintModuleCase("filter", Measure(kModuleBlocks, SvfBlock));
    PrintModuleCase("chorus", Measure(kModuleBlocks, ChorusBlock));
    PrintModuleCase("reverb", Measure(kModuleBlocks, ReverbBlock));
}
}  // namespace

int main()
{
    m7::StartInstructionCounter();
    m7::Print(
        "Cortex-M7 on QEMU mps2-an500 (-icount shift=0): instructions per 48-frame audio block,\n"
        "against the 400000 of one block at 400 MHz\n");
    m7::Print("  case                             mean      max   budget mean / max\n");
    PrintEngineCase("power-on defaults", engine_cases::PowerUp);
    PrintEngineCase("every stage on", engine_cases::EveryStageOn);
    PrintEngineCase("worst case (all modulated)", engine_cases::EveryStageOnAndModulated);
    PrintWorstCaseByStage();
    PrintBreakdown();
    PrintModules();
    const Figures set_up = Measure(1, engine_cases::PowerUp);
    char          line[120];
    snprintf(line, sizeof line, "\nengine set-up (SetupFX, once at power-on): %lu instructions\n",
             static_cast<unsigned long>(set_up.max));
    m7::Print(line);
    return 0;
}
