// The engine set-ups the block benchmarks measure, on the host and on the Cortex-M7:
// the power-on defaults, every stage on, and the worst case (every stage on, every
// modulation following a moving source, the stepped modulators synced to the LFOs).
// Each starts from power-up state, as the firmware's bring-up leaves it.
#pragma once

#include <stdint.h>
#include <stdlib.h>

#include "main.h"

namespace engine_cases
{
constexpr int kFrames = 48;  // of one audio block

inline void PowerUp()
{
    // The C library's generator as at power-on: the slicer draws its lengths from it.
    srand(1);
    sysSampleRate = 48000.0f;
    SetupFX();
    fxSettings.settingsVersion = 3;
    fxSettings.inputChannel    = 0;
    fxSettings.gainInputL = fxSettings.gainInputR = 1.0f;
    fxSettings.gainOutputL = fxSettings.gainOutputR = 1.0f;
}

inline void EveryStageOn()
{
    PowerUp();
    HuxFXSettings& s = fxSettings;
    s.oscOn = s.adsrOn = s.filterOn = s.decimatorOn = s.overdriveOn = true;
    s.panOn = s.delayOn = s.chorusOn = s.reverbOn = s.slicerOn = true;
}

inline void EveryStageOnAndModulated()
{
    EveryStageOn();
    HuxFXSettings& s = fxSettings;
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
    // Every stepped modulator and LFO at a different rate, each modulator stepping on
    // the rising edges of an LFO; envelopes gated by them.
    for(uint8_t i = 0; i < 3; i++)
    {
        s.smType[i] = i;
        s.smFreq[i] = 3.0f + 5.0f * i;
        FXSMSet(i);
        s.smSyncMod[i]   = (uint8_t)(1 + i);
        s.smSyncLevel[i] = 0.5f;
        s.lfoFreq[i]     = 0.7f + 1.3f * i;
        s.lfoWaveform[i] = (uint8_t)(5 + i);
        FXLFOSet(i);
    }
    s.egGateMod[0]   = 12;
    s.egGateMod[1]   = 1;
    s.egGateLevel[1] = 0.8f;
}

// The stages of the chain by their switches, in the chain's order: the benchmarks'
// breakdown switches them on one at a time.
struct Stage
{
    const char* name;
    bool HuxFXSettings::*on;
};
constexpr Stage kStages[] = {
    {"oscillators", &HuxFXSettings::oscOn},
    {"slicer", &HuxFXSettings::slicerOn},
    {"decimator", &HuxFXSettings::decimatorOn},
    {"overdrive", &HuxFXSettings::overdriveOn},
    {"filter", &HuxFXSettings::filterOn},
    {"amplitude envelope", &HuxFXSettings::adsrOn},
    {"pan", &HuxFXSettings::panOn},
    {"delay", &HuxFXSettings::delayOn},
    {"chorus", &HuxFXSettings::chorusOn},
    {"reverb", &HuxFXSettings::reverbOn},
};
constexpr int kStageCount = sizeof kStages / sizeof kStages[0];

// Every stage's switch set to `on`.
inline void SwitchEveryStage(bool on)
{
    for(const Stage& stage : kStages)
        fxSettings.*stage.on = on;
}

// The block's input: white noise from a fixed linear congruential sequence, the same
// numbers on every target.
inline void FillNoise(float* interleaved, int count)
{
    uint32_t noise = 1;
    for(int i = 0; i < count; ++i)
    {
        noise          = noise * 1664525u + 1013904223u;
        interleaved[i] = (float)(noise >> 8) / 16777216.0f - 0.5f;
    }
}
}  // namespace engine_cases
