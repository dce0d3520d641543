// The audio chain as a listener meets it: small scenarios, each a change from the
// defaults with every stage off, an input, and what must come out.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "main.h"
#include "support_engine.h"
#include "support_modules.h"

using namespace engine_test;

namespace
{
struct Rendered
{
    std::vector<float> in;
    std::vector<float> out;

    float  InL(size_t n) const { return in[2 * n]; }
    float  InR(size_t n) const { return in[2 * n + 1]; }
    float  OutL(size_t n) const { return out[2 * n]; }
    float  OutR(size_t n) const { return out[2 * n + 1]; }
    size_t Frames() const { return in.size() / 2; }
};

struct Scenario
{
    const char*                          name;
    std::function<void()>                configure;  // after PowerUpWithAllStagesOff
    FrameSource                          input;
    size_t                               frames;
    std::function<void(const Rendered&)> check;
    std::function<void(size_t)>          between_blocks = nullptr;
};

// Named in test output by its name alone.
void PrintTo(const Scenario& c, std::ostream* os)
{
    *os << c.name;
}

// Rising zero crossings over a whole number of seconds give the frequency in Hz.
int RisingZeroCrossings(const std::vector<float>& mono)
{
    int count = 0;
    for(size_t n = 1; n < mono.size(); n++)
        if(mono[n - 1] < 0.0f && mono[n] >= 0.0f)
            count++;
    return count;
}

void ExpectOutputEqualsInput(const Rendered& run)
{
    for(size_t n = 0; n < run.Frames(); n++)
    {
        ASSERT_EQ(run.OutL(n), run.InL(n)) << "frame " << n;
        ASSERT_EQ(run.OutR(n), run.InR(n)) << "frame " << n;
    }
}

std::function<void(const Rendered&)> ExpectFrequency(int hz)
{
    return [hz](const Rendered& run) {
        const int left = RisingZeroCrossings(Channel(run.out, 0));
        EXPECT_NEAR(left, hz, 1);
        EXPECT_EQ(Channel(run.out, 0), Channel(run.out, 1));
    };
}

void ExpectSilence(const Rendered& run)
{
    for(size_t n = 0; n < run.Frames(); n++)
    {
        ASSERT_EQ(run.OutL(n), 0.0f) << "frame " << n;
        ASSERT_EQ(run.OutR(n), 0.0f) << "frame " << n;
    }
}

void EnableOscillatorOneOnly()
{
    fxSettings.oscOn = true;
    FXOscSet();
}

// The filter's output of one type against reference filters at the defaults (1000 Hz,
// no resonance): 1 low-pass, 2 high-pass, 3 band-pass.
std::function<void(const Rendered&)> ExpectFilterOutput(int type)
{
    return [type](const Rendered& run) {
        daisysp::Svf referenceL, referenceR;
        for(daisysp::Svf* reference : {&referenceL, &referenceR})
        {
            reference->Init(kSampleRate);
            reference->SetDrive(0.0f);
            reference->SetFreq(1000.0f);
            reference->SetRes(0.0f);
        }
        auto output = [type](const daisysp::Svf& f) {
            return type == 1 ? f.Low() : type == 2 ? f.High() : f.Band();
        };
        for(size_t n = 0; n < run.Frames(); n++)
        {
            referenceL.Process(run.InL(n));
            referenceR.Process(run.InR(n));
            ASSERT_EQ(run.OutL(n), output(referenceL)) << "frame " << n;
            ASSERT_EQ(run.OutR(n), output(referenceR)) << "frame " << n;
        }
    };
}

const size_t kOneSecond = 48000;

const Scenario kScenarios[] = {
    {"AllStagesOffPassTheInputThroughUnchanged", [] {}, Noise(), 4800, ExpectOutputEqualsInput},
    {"RoutingAboveThreeActsAsStereo", [] { fxSettings.inputChannel = 7; }, Noise(), 480,
     ExpectOutputEqualsInput},
    {"InputGainsScaleEachChannel",
     [] {
         fxSettings.gainInputL = 0.5f;
         fxSettings.gainInputR = 2.0f;
     },
     Noise(), 480,
     [](const Rendered& run) {
         for(size_t n = 0; n < run.Frames(); n++)
         {
             ASSERT_EQ(run.OutL(n), run.InL(n) * 0.5f);
             ASSERT_EQ(run.OutR(n), run.InR(n) * 2.0f);
         }
     }},
    {"RoutingOneFeedsTheLeftInputToBothChannels", [] { fxSettings.inputChannel = 1; }, Noise(), 480,
     [](const Rendered& run) {
         for(size_t n = 0; n < run.Frames(); n++)
         {
             ASSERT_EQ(run.OutL(n), run.InL(n));
             ASSERT_EQ(run.OutR(n), run.InL(n));
         }
         EXPECT_EQ(modSources.audioIn, run.InL(run.Frames() - 1));
     }},
    {"RoutingTwoFeedsTheRightInputToBothChannels", [] { fxSettings.inputChannel = 2; }, Noise(), 480,
     [](const Rendered& run) {
         for(size_t n = 0; n < run.Frames(); n++)
         {
             ASSERT_EQ(run.OutL(n), run.InR(n));
             ASSERT_EQ(run.OutR(n), run.InR(n));
         }
         EXPECT_EQ(modSources.audioIn, run.InR(run.Frames() - 1));
     }},
    {"AudioInIsTheMeanOfBothRoutedInputsBeforeTheInputGains",
     [] {
         fxSettings.gainInputL = 4.0f;
         fxSettings.gainInputR = 0.5f;
     },
     Constant(0.25f, -0.75f), 48, [](const Rendered&) { EXPECT_EQ(modSources.audioIn, -0.25f); }},
    {"RoutingThreeAddsTheRawInputWhateverTheInputGains",
     [] {
         fxSettings.inputChannel = 3;
         fxSettings.gainInputL   = 0.25f;
         fxSettings.gainInputR   = 3.0f;
     },
     Noise(), 480,
     [](const Rendered& run) {
         ExpectOutputEqualsInput(run);
         EXPECT_EQ(modSources.audioIn, 0.0f);
     }},
    {"PanAtTheCentreGivesLeft049AndRight05",
     [] {
         fxSettings.panOn  = true;
         fxSettings.panPan = 0.5f;
     },
     Constant(1.0f, 1.0f), 48,
     [](const Rendered& run) {
         EXPECT_FLOAT_EQ(run.OutL(47), 0.49f);
         EXPECT_FLOAT_EQ(run.OutR(47), 0.5f);
     }},
    {"PanFromASourceTakesTheSourceValueAsThePosition",
     [] {
         fxSettings.panOn      = true;
         fxSettings.panPan     = 0.5f;
         fxSettings.panPanMod  = 4;
         modSources.cvValue[0] = 0.25f;
     },
     Constant(1.0f, 1.0f), 48,
     [](const Rendered& run) {
         EXPECT_FLOAT_EQ(run.OutL(47), 0.74f);
         EXPECT_FLOAT_EQ(run.OutR(47), 0.25f);
     }},
    {"FilterTypeZeroLeavesTheSignalUnfiltered",
     [] {
         fxSettings.filterOn   = true;
         fxSettings.filterType = 0;
     },
     Noise(), 4800, ExpectOutputEqualsInput},
    {"FilterTypesAboveThreeLeaveTheSignalUnfiltered",
     [] {
         fxSettings.filterOn   = true;
         fxSettings.filterType = 4;
     },
     Noise(), 4800, ExpectOutputEqualsInput},
    {"FilterTypeTwoTakesTheHighPass",
     [] {
         fxSettings.filterOn   = true;
         fxSettings.filterType = 2;
     },
     Noise(), 4800, ExpectFilterOutput(2)},
    {"FilterTypeThreeTakesTheBandPass",
     [] {
         fxSettings.filterOn   = true;
         fxSettings.filterType = 3;
     },
     Noise(), 4800, ExpectFilterOutput(3)},
    {"FilterTypeOneTakesTheLowPass",
     [] {
         fxSettings.filterOn   = true;
         fxSettings.filterFreq = 200.0f;
         FXFilterSet();
     },
     Noise(), 4800,
     [](const Rendered& run) {
         // Low-passed noise changes little from sample to sample.
         double in_steps = 0, out_steps = 0;
         for(size_t n = 1; n < run.Frames(); n++)
         {
             in_steps += fabs(run.InL(n) - run.InL(n - 1));
             out_steps += fabs(run.OutL(n) - run.OutL(n - 1));
         }
         EXPECT_LT(out_steps, 0.1 * in_steps);
     }},
    {"FilterCutoffAndResonanceFollowTheirSourcesAsScales",
     [] {
         fxSettings.filterOn      = true;
         fxSettings.filterFreq    = 4000.0f;
         fxSettings.filterRes     = 0.8f;
         fxSettings.filterFreqMod = 4;
         fxSettings.filterResMod  = 5;
         fxSettings.cvOffset[0]   = 0.25f;
         fxSettings.cvOffset[1]   = 0.5f;
         FXFilterSet();
     },
     Noise(), 4800,
     [](const Rendered& run) {
         daisysp::Svf referenceL, referenceR;
         for(daisysp::Svf* reference : {&referenceL, &referenceR})
         {
             reference->Init(kSampleRate);
             reference->SetDrive(0.0f);
             reference->SetFreq(1000.0f);
             reference->SetRes(0.4f);
         }
         for(size_t n = 0; n < run.Frames(); n++)
         {
             referenceL.Process(run.InL(n));
             referenceR.Process(run.InR(n));
             ASSERT_FLOAT_EQ(run.OutL(n), referenceL.Low()) << "frame " << n;
             ASSERT_FLOAT_EQ(run.OutR(n), referenceR.Low()) << "frame " << n;
         }
     }},
    {"OverdriveGainAlwaysScalesByItsSource",
     [] {
         fxSettings.overdriveOn      = true;
         fxSettings.overdriveGain    = 0.5f;
         fxSettings.overdriveGainMod = 4;
         fxSettings.cvOffset[0]      = 0.5f;
     },
     Noise(), 480,
     [](const Rendered& run) {
         daisysp::Overdrive reference;
         reference.Init();
         reference.SetDrive(0.5f);
         for(size_t n = 0; n < run.Frames(); n++)
         {
             ASSERT_EQ(run.OutL(n), reference.Process(run.InL(n) * 0.25f)) << "frame " << n;
             ASSERT_EQ(run.OutR(n), reference.Process(run.InR(n) * 0.25f)) << "frame " << n;
         }
     }},
    {"OverdriveDriveFollowsItsSourceAsAScale",
     [] {
         fxSettings.overdriveOn       = true;
         fxSettings.overdriveGain     = 2.0f;
         fxSettings.overdriveDrive    = 0.8f;
         fxSettings.overdriveDriveMod = 4;
         fxSettings.cvOffset[0]       = 0.25f;
     },
     Noise(), 480,
     [](const Rendered& run) {
         daisysp::Overdrive reference;
         reference.Init();
         reference.SetDrive(0.2f);
         for(size_t n = 0; n < run.Frames(); n++)
         {
             ASSERT_EQ(run.OutL(n), reference.Process(run.InL(n) * 2.0f)) << "frame " << n;
             ASSERT_EQ(run.OutR(n), reference.Process(run.InR(n) * 2.0f)) << "frame " << n;
         }
     }},
    {"DecimatorBitcrushFollowsItsSourceAsAScale",
     [] {
         fxSettings.decimatorOn                = true;
         fxSettings.decimatorBitcrushFactor    = 1.0f;
         fxSettings.decimatorBitcrushFactorMod = 4;
         fxSettings.cvOffset[0]                = 0.75f;
     },
     Noise(), 480,
     [](const Rendered& run) {
         daisysp::Decimator referenceL, referenceR;
         for(daisysp::Decimator* reference : {&referenceL, &referenceR})
         {
             reference->Init();
             reference->SetDownsampleFactor(0.5f);
             reference->SetBitcrushFactor(0.75f);
         }
         for(size_t n = 0; n < run.Frames(); n++)
         {
             ASSERT_EQ(run.OutL(n), referenceL.Process(run.InL(n))) << "frame " << n;
             ASSERT_EQ(run.OutR(n), referenceR.Process(run.InR(n))) << "frame " << n;
         }
     }},
    {"SlicerFeedsBothChannelsFromTheLeftChannel", [] { fxSettings.slicerOn = true; }, Noise(), 4 * kOneSecond,
     [](const Rendered& run) {
         for(size_t n = 0; n < run.Frames(); n++)
             ASSERT_EQ(run.OutR(n), run.OutL(n)) << "frame " << n;
     }},
    {"SlicerRecordingPassesTheLeftInputToBothChannels",
     [] {
         // A record trigger at every frame keeps the slicer recording, and while it
         // records its output is its input.
         fxSettings.slicerOn       = true;
         fxSettings.slicerTrigMode = true;
         FXSlicerSet();
         fxSettings.slicerRSMMod = 4;
         modSources.cvValue[0]   = 1.0f;
     },
     Noise(), 4800,
     [](const Rendered& run) {
         for(size_t n = 0; n < run.Frames(); n++)
         {
             ASSERT_EQ(run.OutL(n), run.InL(n)) << "frame " << n;
             ASSERT_EQ(run.OutR(n), run.InL(n)) << "frame " << n;
         }
     }},
    {"OscillatorOnePlays440HzFromMidiNote69",
     [] {
         EnableOscillatorOneOnly();
         fxSettings.oscFreqMod = 10;
         modSources.midiPitch  = 69;
     },
     Silence(), kOneSecond, ExpectFrequency(440)},
    {"OscillatorOneFollowsMidiNotesAnOctaveApart",
     [] {
         EnableOscillatorOneOnly();
         fxSettings.oscFreqMod = 10;
         modSources.midiPitch  = 57;
     },
     Silence(), kOneSecond, ExpectFrequency(220)},
    {"OscillatorOneFollowsMidiNotesBetweenOctaves",
     [] {
         EnableOscillatorOneOnly();
         fxSettings.oscFreqMod = 10;
         modSources.midiPitch  = 76;
     },
     Silence(), kOneSecond, ExpectFrequency(659)},
    {"OscillatorOnePlays60HzFromAControlInputAtZero",
     [] {
         EnableOscillatorOneOnly();
         fxSettings.oscFreqMod = 4;
         modSources.cvValue[0] = 0.0f;
     },
     Silence(), kOneSecond, ExpectFrequency(60)},
    {"OscillatorOnePlays120HzFromAControlInputAtOneOver3v3",
     [] {
         EnableOscillatorOneOnly();
         fxSettings.oscFreqMod = 4;
         modSources.cvValue[0] = 1.0f / 3.3f;
     },
     Silence(), kOneSecond, ExpectFrequency(120)},
    {"OscillatorDetuneAddsHertzInEveryPitchMode",
     [] {
         EnableOscillatorOneOnly();
         fxSettings.oscFreqMod = 10;
         fxSettings.oscDetune  = 20.0f;
         modSources.midiPitch  = 69;
     },
     Silence(), kOneSecond, ExpectFrequency(460)},
    {"OscillatorAmplitudeFollowsItsSourceAsAScale",
     [] {
         EnableOscillatorOneOnly();
         fxSettings.oscAmp      = 0.4f;
         fxSettings.oscAmpMod   = 4;
         fxSettings.cvOffset[0] = 0.5f;
     },
     Silence(), 4800,
     [](const Rendered& run) {
         float peak = 0.0f;
         for(size_t n = 0; n < run.Frames(); n++)
             peak = fmaxf(peak, fabsf(run.OutL(n)));
         EXPECT_NEAR(peak, 0.2f, 1e-3f);
     }},
    {"OscillatorTwoOnMidiPitchLeavesOutTheDetuneOfOscillatorOne",
     [] {
         fxSettings.oscOn         = true;
         fxSettings.oscAmp        = 0.0f;
         fxSettings.oscFreqMod    = 10;
         fxSettings.oscDetune     = 20.0f;
         fxSettings.oscDetune2    = 50.0f;
         fxSettings.oscDetune2Mod = 4;
         fxSettings.cvOffset[0]   = 1.0f;
         modSources.midiPitch     = 69;
         FXOscSet();
     },
     Silence(), kOneSecond, ExpectFrequency(490)},
    {"OscillatorTwoOffsetFollowsItsSourceAsAScale",
     [] {
         fxSettings.oscOn         = true;
         fxSettings.oscAmp        = 0.0f;
         fxSettings.oscFreq       = 300.0f;
         fxSettings.oscDetune     = 20.0f;
         fxSettings.oscDetune2    = 100.0f;
         fxSettings.oscDetune2Mod = 4;
         fxSettings.cvOffset[0]   = 0.5f;
         FXOscSet();
     },
     Silence(), kOneSecond, ExpectFrequency(370)},
    {"OscillatorTwoWithoutItsSourceFollowsOscillatorOneDetuneIncluded",
     [] {
         // The MIDI rule that leaves out oscDetune applies only to a modulated offset.
         fxSettings.oscOn      = true;
         fxSettings.oscAmp     = 0.0f;
         fxSettings.oscFreqMod = 10;
         fxSettings.oscDetune  = 20.0f;
         fxSettings.oscDetune2 = 50.0f;
         modSources.midiPitch  = 69;
         FXOscSet();
     },
     Silence(), kOneSecond, ExpectFrequency(510)},
    {"OscillatorTwoAmplitudeFollowsItsSourceAsAScale",
     [] {
         fxSettings.oscOn       = true;
         fxSettings.oscAmp      = 0.0f;
         fxSettings.oscAmp2     = 0.4f;
         fxSettings.oscAmp2Mod  = 4;
         fxSettings.oscDetune2  = 10.0f;
         fxSettings.cvOffset[0] = 0.5f;
         FXOscSet();
     },
     Silence(), 4800,
     [](const Rendered& run) {
         float peak = 0.0f;
         for(size_t n = 0; n < run.Frames(); n++)
             peak = fmaxf(peak, fabsf(run.OutL(n)));
         EXPECT_NEAR(peak, 0.2f, 1e-3f);
     }},
    {"InputGainsScaleTheInputButNotTheOscillator",
     [] {
         fxSettings.gainInputL  = 0.25f;
         fxSettings.gainInputR  = 0.5f;
         fxSettings.oscOn       = true;
         fxSettings.oscWaveform = 2;
         fxSettings.oscAmp      = 0.3f;
         fxSettings.oscFreq     = 500.0f;
         fxSettings.oscDetune   = 7.0f;
         FXOscSet();
     },
     Noise(), 4800,
     [](const Rendered& run) {
         daisysp::Oscillator reference;
         reference.Init(kSampleRate);
         reference.SetWaveform(2);
         reference.SetAmp(0.3f);
         reference.SetFreq(507.0f);
         for(size_t n = 0; n < run.Frames(); n++)
         {
             const float s = reference.Process();
             ASSERT_EQ(run.OutL(n), run.InL(n) * 0.25f + s) << "frame " << n;
             ASSERT_EQ(run.OutR(n), run.InR(n) * 0.5f + s) << "frame " << n;
         }
     }},
    {"OscillatorsAddToTheInputRatherThanReplaceIt",
     [] {
         EnableOscillatorOneOnly();
         fxSettings.oscAmp = 0.0f;
         FXOscSet();
     },
     Noise(), 480, ExpectOutputEqualsInput},
    {"OscillatorTwoIsSilentWhileItsOffsetIsZero",
     [] {
         fxSettings.oscOn         = true;
         fxSettings.oscAmp        = 0.0f;
         fxSettings.oscAmp2       = 1.0f;
         fxSettings.oscWaveform2  = 2;
         fxSettings.oscDetune2    = 0.0f;
         fxSettings.oscDetune2Mod = 4;
         fxSettings.oscAmp2Mod    = 5;
         FXOscSet();
     },
     Silence(), 4800, ExpectSilence},
    {"OscillatorTwoIsSilentWhileItsOffsetIsNegative",
     [] {
         fxSettings.oscOn        = true;
         fxSettings.oscAmp       = 0.0f;
         fxSettings.oscAmp2      = 1.0f;
         fxSettings.oscWaveform2 = 2;
         fxSettings.oscDetune2   = -5.0f;
         FXOscSet();
     },
     Silence(), 4800, ExpectSilence},
    {"OscillatorTwoSoundsAtItsOffsetAboveOscillatorOne",
     [] {
         fxSettings.oscOn      = true;
         fxSettings.oscAmp     = 0.0f;
         fxSettings.oscFreq    = 100.0f;
         fxSettings.oscAmp2    = 0.5f;
         fxSettings.oscDetune2 = 50.0f;
         FXOscSet();
     },
     Silence(), kOneSecond, ExpectFrequency(150)},
    {"EnvelopeWithGateSourceZeroHoldsAtTheSustainLevel",
     [] {
         fxSettings.adsrOn      = true;
         fxSettings.adsrSustain = 0.5f;
         FXAdsrSet();
     },
     Constant(1.0f, 1.0f), kOneSecond / 4,
     [](const Rendered& run) {
         for(size_t n = run.Frames() / 2; n < run.Frames(); n++)
         {
             ASSERT_NEAR(run.OutL(n), 0.5f, 1e-3f) << "frame " << n;
             ASSERT_NEAR(run.OutR(n), 0.5f, 1e-3f) << "frame " << n;
         }
     }},
    {"EnvelopeSustainFollowsItsSourceAsAScale",
     [] {
         fxSettings.adsrOn         = true;
         fxSettings.adsrSustain    = 0.8f;
         fxSettings.adsrSustainMod = 4;
         fxSettings.cvOffset[0]    = 0.5f;
         FXAdsrSet();
     },
     Constant(1.0f, 1.0f), kOneSecond / 4,
     [](const Rendered& run) { EXPECT_NEAR(run.OutL(run.Frames() - 1), 0.4f, 1e-3f); }},
    {"EnvelopeOnVelocityOpensAtNoteOnAndClosesAtNoteOff",
     [] {
         fxSettings.adsrOn      = true;
         fxSettings.adsrGateMod = 11;
         // Far above the velocity's value: the velocity source gates on "not 0".
         fxSettings.adsrGateLevel = 0.9f;
     },
     Constant(1.0f, 1.0f), kOneSecond,
     [](const Rendered& run) {
         EXPECT_EQ(run.OutL(4799), 0.0f);
         EXPECT_NEAR(run.OutL(9599), 1.0f, 1e-3f);
         EXPECT_LT(fabsf(run.OutL(kOneSecond - 1)), 1e-3f);
     },
     [](size_t first) {
         // A quiet note from 0.1 s to 0.2 s.
         modSources.midiVelocity = first >= 4800 && first < 9600 ? 20 : 0;
     }},
    // Without a source the modules keep what their setters last gave them: a base
    // value changed without its setter is not heard.
    {"UnmodulatedOscillatorsKeepTheAmplitudesLastSet",
     [] {
         fxSettings.oscOn      = true;
         fxSettings.oscDetune2 = 10.0f;
         fxSettings.oscAmp     = 0.9f;
         fxSettings.oscAmp2    = 0.9f;
     },
     Silence(), 4800,
     [](const Rendered& run) {
         float peak = 0.0f;
         for(size_t n = 0; n < run.Frames(); n++)
             peak = fmaxf(peak, fabsf(run.OutL(n)));
         EXPECT_NEAR(peak, 0.4f, 2e-3f);
     }},
    {"UnmodulatedEnvelopeKeepsTheSustainLastSet",
     [] {
         fxSettings.adsrOn      = true;
         fxSettings.adsrSustain = 0.2f;
     },
     Constant(1.0f, 1.0f), 4800,
     [](const Rendered& run) { EXPECT_NEAR(run.OutL(run.Frames() - 1), 1.0f, 1e-3f); }},
    {"UnmodulatedFilterKeepsTheCutoffAndResonanceLastSet",
     [] {
         fxSettings.filterOn   = true;
         fxSettings.filterFreq = 200.0f;
         fxSettings.filterRes  = 0.9f;
     },
     Noise(), 4800, ExpectFilterOutput(1)},
    {"UnmodulatedDecimatorAndOverdriveKeepTheFactorAndDriveLastSet",
     [] {
         fxSettings.decimatorOn             = true;
         fxSettings.decimatorBitcrushFactor = 0.9f;
         fxSettings.overdriveOn             = true;
         fxSettings.overdriveDrive          = 0.95f;
     },
     Noise(), 480,
     [](const Rendered& run) {
         daisysp::Decimator referenceL, referenceR;
         for(daisysp::Decimator* reference : {&referenceL, &referenceR})
         {
             reference->Init();
             reference->SetDownsampleFactor(0.5f);
             reference->SetBitcrushFactor(0.5f);
         }
         daisysp::Overdrive overdrive;
         overdrive.Init();
         overdrive.SetDrive(0.5f);
         for(size_t n = 0; n < run.Frames(); n++)
         {
             ASSERT_EQ(run.OutL(n), overdrive.Process(referenceL.Process(run.InL(n)))) << "frame " << n;
             ASSERT_EQ(run.OutR(n), overdrive.Process(referenceR.Process(run.InR(n)))) << "frame " << n;
         }
     }},
    {"DelayAddsTheEchoToTheDrySignalAndFeedsBackTheSum",
     [] {
         fxSettings.delayOn        = true;
         fxSettings.delayDelayL    = 0.25f;
         fxSettings.delayFeedbackL = 0.5f;
         fxSettings.delayDelayR    = 0.125f;
         fxSettings.delayFeedbackR = 0.25f;
         FXDelaySet();
     },
     Impulse(1.0f, 1.0f), 30000,
     [](const Rendered& run) {
         for(size_t n = 0; n < run.Frames(); n++)
         {
             const float left  = n == 0 ? 1.0f : n == 12000 ? 0.5f : n == 24000 ? 0.25f : 0.0f;
             const float right = n == 0       ? 1.0f
                                 : n == 6000  ? 0.25f
                                 : n == 12000 ? 0.0625f
                                 : n == 18000 ? 0.015625f
                                 : n == 24000 ? 0.00390625f
                                              : 0.0f;
             ASSERT_EQ(run.OutL(n), left) << "frame " << n;
             ASSERT_EQ(run.OutR(n), right) << "frame " << n;
         }
     }},
    {"DelayTimeFollowsItsSourceAsAScale",
     [] {
         fxSettings.delayOn        = true;
         fxSettings.delayDelayL    = 0.5f;
         fxSettings.delayFeedbackL = 0.5f;
         FXDelaySet();
         fxSettings.delayDelayMod = 4;
         modSources.cvValue[0]    = 0.5f;
     },
     Impulse(1.0f, 0.0f), 30000,
     [](const Rendered& run) {
         EXPECT_EQ(run.OutL(12000), 0.5f);
         EXPECT_EQ(run.OutL(24000), 0.25f);
     }},
    {"DelayFeedbackFollowsItsSourceAsAScale",
     [] {
         fxSettings.delayOn        = true;
         fxSettings.delayDelayL    = 0.25f;
         fxSettings.delayFeedbackL = 0.8f;
         FXDelaySet();
         fxSettings.delayFeedbackMod = 4;
         modSources.cvValue[0]       = 0.5f;
     },
     Impulse(1.0f, 0.0f), 30000,
     [](const Rendered& run) {
         EXPECT_FLOAT_EQ(run.OutL(12000), 0.4f);
         EXPECT_FLOAT_EQ(run.OutL(24000), 0.16f);
     }},
    {"UnmodulatedDelayKeepsTheTimeLastSetByTheSetter",
     [] {
         fxSettings.delayOn        = true;
         fxSettings.delayDelayL    = 0.25f;
         fxSettings.delayFeedbackL = 0.5f;
         FXDelaySet();
         // Without FXDelaySet a new time does not reach the line.
         fxSettings.delayDelayL = 0.1f;
     },
     Impulse(1.0f, 0.0f), 14000,
     [](const Rendered& run) {
         EXPECT_EQ(run.OutL(4800), 0.0f);
         EXPECT_EQ(run.OutL(12000), 0.5f);
     }},
    {"SwitchingTheDelaySourceOffReturnsToTheSetTime",
     [] {
         fxSettings.delayOn        = true;
         fxSettings.delayDelayL    = 0.25f;
         fxSettings.delayFeedbackL = 0.5f;
         FXDelaySet();
         fxSettings.delayDelayMod = 4;
         modSources.cvValue[0]    = 0.5f;
     },
     Impulse(1.0f, 0.0f), 14000,
     [](const Rendered& run) {
         EXPECT_EQ(run.OutL(6000), 0.0f);
         EXPECT_EQ(run.OutL(12000), 0.5f);
     },
     [](size_t first) {
         if(first == 48)
             fxSettings.delayDelayMod = 0;
     }},
    {"ChorusMixesTheDryChannelsWithTheStereoVoicesOfTheirMonoSum",
     [] {
         fxSettings.chorusOn  = true;
         fxSettings.chorusDry = 0.25f;
         fxSettings.chorusWet = 0.75f;
         fxSettings.chorusPan = 0.2f;
         FXChorusSet();
     },
     Noise(), 9600,
     [](const Rendered& run) {
         daisysp::Chorus reference;
         reference.Init(kSampleRate);
         reference.SetDelay(0.5f);
         reference.SetFeedback(0.5f);
         reference.SetLfoDepth(0.5f);
         reference.SetLfoFreq(0.5f);
         reference.SetPan(0.2f);
         float difference = 0.0f;
         for(size_t n = 0; n < run.Frames(); n++)
         {
             reference.Process((run.InL(n) + run.InR(n)) * 0.5f);
             ASSERT_FLOAT_EQ(run.OutL(n), 0.25f * run.InL(n) + 0.75f * reference.GetLeft()) << "frame " << n;
             ASSERT_FLOAT_EQ(run.OutR(n), 0.25f * run.InR(n) + 0.75f * reference.GetRight()) << "frame " << n;
             difference += fabsf(reference.GetLeft() - reference.GetRight());
         }
         EXPECT_GT(difference, 1.0f) << "the voices are placed apart";
     }},
    {"DirectInputBypassesEveryStageBeforeTheReverb",
     [] {
         HuxFXSettings& s = fxSettings;
         s.inputChannel   = 3;
         s.slicerOn = s.decimatorOn = s.overdriveOn = s.filterOn = true;
         s.adsrOn = s.panOn = s.delayOn = s.chorusOn = true;
     },
     Noise(), 4800, ExpectOutputEqualsInput},
    {"DirectInputJoinsBeforeTheReverb",
     [] {
         fxSettings.inputChannel = 3;
         fxSettings.reverbOn     = true;
         fxSettings.reverbDry    = 0.25f;
         fxSettings.reverbWet    = 0.0f;
     },
     Noise(), 480,
     [](const Rendered& run) {
         for(size_t n = 0; n < run.Frames(); n++)
         {
             ASSERT_EQ(run.OutL(n), 0.25f * run.InL(n));
             ASSERT_EQ(run.OutR(n), 0.25f * run.InR(n));
         }
     }},
    {"ReverbWithoutWetPassesTheDryShare",
     [] {
         fxSettings.reverbOn  = true;
         fxSettings.reverbDry = 0.25f;
         fxSettings.reverbWet = 0.0f;
     },
     Noise(), 4800,
     [](const Rendered& run) {
         for(size_t n = 0; n < run.Frames(); n++)
         {
             ASSERT_EQ(run.OutL(n), 0.25f * run.InL(n));
             ASSERT_EQ(run.OutR(n), 0.25f * run.InR(n));
         }
     }},
    {"ReverbWetScalesWhatEntersTheReverbAndDryIsAdded",
     [] {
         fxSettings.reverbOn  = true;
         fxSettings.reverbDry = 0.25f;
         fxSettings.reverbWet = 0.5f;
     },
     Noise(), 4800,
     [](const Rendered& run) {
         daisysp::ReverbSc reference;
         reference.Init(kSampleRate);
         reference.SetFeedback(0.3f);
         reference.SetLpFreq(8000.0f);
         float energy = 0.0f;
         for(size_t n = 0; n < run.Frames(); n++)
         {
             float wetL, wetR;
             reference.Process(0.5f * run.InL(n), 0.5f * run.InR(n), &wetL, &wetR);
             ASSERT_FLOAT_EQ(run.OutL(n), wetL + 0.25f * run.InL(n)) << "frame " << n;
             ASSERT_FLOAT_EQ(run.OutR(n), wetR + 0.25f * run.InR(n)) << "frame " << n;
             energy += wetL * wetL;
         }
         EXPECT_GT(energy, 0.1f) << "the reverb was heard";
     }},
    {"OutputGainsApplyLastToTheDirectInputToo",
     [] {
         fxSettings.inputChannel = 3;
         fxSettings.gainOutputL  = 0.5f;
         fxSettings.gainOutputR  = 2.0f;
     },
     Noise(), 480,
     [](const Rendered& run) {
         for(size_t n = 0; n < run.Frames(); n++)
         {
             ASSERT_EQ(run.OutL(n), run.InL(n) * 0.5f);
             ASSERT_EQ(run.OutR(n), run.InR(n) * 2.0f);
         }
     }},
    {"OutputGainsApplyAfterPanAndAreNotLimited",
     [] {
         fxSettings.panOn       = true;
         fxSettings.gainOutputL = 4.0f;
         fxSettings.gainOutputR = 3.0f;
     },
     Constant(1.0f, 1.0f), 48,
     [](const Rendered& run) {
         EXPECT_FLOAT_EQ(run.OutL(47), 0.49f * 4.0f);
         EXPECT_FLOAT_EQ(run.OutR(47), 1.5f);
     }},
};

class AudioChain : public ::testing::TestWithParam<Scenario>
{};

TEST_P(AudioChain, BehavesAsTheScenarioStates)
{
    const Scenario& scenario = GetParam();
    PowerUpWithAllStagesOff();
    scenario.configure();
    Rendered run;
    run.in  = Frames(scenario.frames, scenario.input);
    run.out = Render(run.in, scenario.between_blocks);
    scenario.check(run);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AudioChain, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             return std::string(info.param.name);
                         });

// A source exactly at a gate's level is not above it, and NaN is never above it.
struct GateCase
{
    const char* name;
    float       value;
    bool        open;
};

// Named in test output by its name alone.
void PrintTo(const GateCase& c, std::ostream* os)
{
    *os << c.name;
}

const GateCase kGateCases[] = {
    {"BelowTheLevel", 0.4999f, false},
    {"ExactlyAtTheLevel", 0.5f, false},
    {"JustAboveTheLevel", 0.5001f, true},
    {"NotANumber", NAN, false},
};

class GateLevel : public ::testing::TestWithParam<GateCase>
{};

TEST_P(GateLevel, OpensTheAmplitudeEnvelopeOnlyAboveTheLevel)
{
    PowerUpWithAllStagesOff();
    fxSettings.adsrOn            = true;
    fxSettings.adsrGateMod       = 4;
    fxSettings.adsrGateLevel     = 0.5f;
    fxSettings.cvOffset[0]       = GetParam().value;
    const std::vector<float> out = Render(Frames(4800, Constant(1.0f, 1.0f)));
    if(GetParam().open)
        EXPECT_NEAR(out[2 * 4799], 1.0f, 1e-3f);
    else
        EXPECT_EQ(out[2 * 4799], 0.0f);
}

TEST_P(GateLevel, OpensAnEnvelopeGeneratorOnlyAboveTheLevel)
{
    PowerUpWithAllStagesOff();
    fxSettings.egGateMod[1]   = 4;
    fxSettings.egGateLevel[1] = 0.5f;
    fxSettings.cvOffset[0]    = GetParam().value;
    Render(Frames(4800, Silence()));
    if(GetParam().open)
        EXPECT_NEAR(modSources.egValue[1], 1.0f, 1e-3f);
    else
        EXPECT_EQ(modSources.egValue[1], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, GateLevel, ::testing::ValuesIn(kGateCases),
                         [](const ::testing::TestParamInfo<GateCase>& info) {
                             return std::string(info.param.name);
                         });

// The stages are not commutative (the decimator quantises, the overdrive clips, the
// filter and the delay have memory), so a chain of reference modules run in the
// fixed order must give the engine's output sample for sample.
TEST(AudioChainOrder, StagesRunFromDecimatorThroughOverdriveFilterEnvelopePanDelayChorusToReverb)
{
    PowerUpWithAllStagesOff();
    HuxFXSettings& s = fxSettings;
    s.decimatorOn = s.overdriveOn = s.filterOn = s.adsrOn = true;
    s.panOn = s.delayOn = s.chorusOn = s.reverbOn = true;
    s.overdriveGain                               = 1.5f;
    s.overdriveDrive                              = 0.7f;
    s.filterFreq                                  = 3000.0f;
    s.filterRes                                   = 0.4f;
    s.adsrSustain                                 = 0.6f;
    s.panPan                                      = 0.3f;
    s.delayDelayL                                 = 0.01f;
    s.delayDelayR                                 = 0.02f;
    FXOverdriveSet();
    FXFilterSet();
    FXAdsrSet();
    FXDelaySet();

    daisysp::Decimator                      decimatorL, decimatorR;
    daisysp::Overdrive                      overdrive;
    daisysp::Svf                            filterL, filterR;
    daisysp::Adsr                           adsr;
    static daisysp::DelayLine<float, 96000> delayL, delayR;
    daisysp::Chorus                         chorus;
    daisysp::ReverbSc                       reverb;
    for(daisysp::Decimator* d : {&decimatorL, &decimatorR})
    {
        d->Init();
        d->SetDownsampleFactor(0.5f);
        d->SetBitcrushFactor(0.5f);
    }
    overdrive.Init();
    overdrive.SetDrive(0.7f);
    for(daisysp::Svf* f : {&filterL, &filterR})
    {
        f->Init(kSampleRate);
        f->SetDrive(0.0f);
        f->SetFreq(3000.0f);
        f->SetRes(0.4f);
    }
    adsr.Init(kSampleRate, 1);
    adsr.SetTime(daisysp::ADSR_SEG_ATTACK, 0.01f);
    adsr.SetTime(daisysp::ADSR_SEG_DECAY, 0.01f);
    adsr.SetSustainLevel(0.6f);
    adsr.SetTime(daisysp::ADSR_SEG_RELEASE, 0.1f);
    delayL.Init();
    delayR.Init();
    delayL.SetDelay(kSampleRate * 0.01f);
    delayR.SetDelay(kSampleRate * 0.02f);
    chorus.Init(kSampleRate);
    chorus.SetDelay(0.5f);
    chorus.SetFeedback(0.5f);
    chorus.SetLfoDepth(0.5f);
    chorus.SetLfoFreq(0.5f);
    chorus.SetPan(0.5f);
    reverb.Init(kSampleRate);
    reverb.SetFeedback(0.3f);
    reverb.SetLpFreq(8000.0f);

    const std::vector<float> in  = Frames(4800, Noise());
    const std::vector<float> out = Render(in);
    for(size_t n = 0; n < in.size() / 2; n++)
    {
        float l = decimatorL.Process(in[2 * n]);
        float r = decimatorR.Process(in[2 * n + 1]);
        l       = overdrive.Process(l * 1.5f);
        r       = overdrive.Process(r * 1.5f);
        filterL.Process(l);
        filterR.Process(r);
        const float e = adsr.Process(true);
        l             = filterL.Low() * e * (0.99f - 0.3f);
        r             = filterR.Low() * e * 0.3f;
        l += delayL.Read();
        delayL.Write(0.3f * l);
        r += delayR.Read();
        delayR.Write(0.3f * r);
        chorus.Process((l + r) * 0.5f);
        l = 0.5f * l + 0.5f * chorus.GetLeft();
        r = 0.5f * r + 0.5f * chorus.GetRight();
        float wetL, wetR;
        reverb.Process(0.5f * l, 0.5f * r, &wetL, &wetR);
        ASSERT_FLOAT_EQ(out[2 * n], wetL + 0.5f * l) << "frame " << n;
        ASSERT_FLOAT_EQ(out[2 * n + 1], wetR + 0.5f * r) << "frame " << n;
    }
}

TEST(AudioCallbackBlock, OfSizeZeroTouchesNeitherOutputNorSources)
{
    PowerUpEngine();
    fxSettings.oscOn           = true;
    const float         in[2]  = {0.5f, 0.5f};
    float               out[2] = {123.0f, 456.0f};
    const HuxModSources before = modSources;
    AudioCallback(in, out, 0);
    EXPECT_EQ(out[0], 123.0f);
    EXPECT_EQ(out[1], 456.0f);
    EXPECT_EQ(memcmp(&before, &modSources, sizeof(before)), 0);
}

TEST(AudioCallbackBlock, OfOddSizeProcessesWholeFramesAndLeavesTheLastFloatAlone)
{
    PowerUpWithAllStagesOff();
    const float in[4]  = {0.25f, -0.5f, 0.75f, 0.125f};
    float       out[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    AudioCallback(in, out, 3);
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], -0.5f);
    EXPECT_EQ(out[2], 9.0f);
    EXPECT_EQ(out[3], 9.0f);
}

TEST(AudioCallbackBlock, AdvancesTheModulationSourcesOncePerFrame)
{
    // After n frames the stored LFO values are those of a reference LFO after n
    // steps: one step per frame, none skipped or doubled.
    PowerUpWithAllStagesOff();
    daisysp::Oscillator reference;
    reference.Init(kSampleRate);
    reference.SetWaveform(0);
    reference.SetAmp(1.0f);
    reference.SetFreq(10.0f);
    float expected = 0.0f;
    for(int n = 0; n < 480; n++)
        expected = reference.Process();
    Render(Frames(480, Silence()));
    EXPECT_EQ(modSources.lfoValue[0], expected);
    EXPECT_EQ(modSources.lfoValue[2], expected);
}
// Within one frame the stepped modulators run first, then the LFOs, then envelope
// generator 0, then 1, and the audio input level is taken last. An envelope generator
// whose gate source changes from 0 to above its level in the first frame opens in that
// frame if it reads the new value, and only in the second if it reads the previous one.
struct SourceOrderCase
{
    const char* name;
    void (*configure)();
    int  generator;           // the envelope generator gated by the source
    bool opens_in_frame_one;  // false: it sees the previous frame's value
};

// Named in test output by its name alone.
void PrintTo(const SourceOrderCase& c, std::ostream* os)
{
    *os << c.name;
}

const SourceOrderCase kSourceOrderCases[] = {
    {"AGeneratorSeesThisFramesSteppedModulatorValue",
     [] {
         fxSettings.smAmp[0]    = 0.0f;
         fxSettings.smOffset[0] = 0.5f;
         FXSMSet(0);
         fxSettings.egGateMod[0]   = 12;
         fxSettings.egGateLevel[0] = 0.25f;
     },
     0, true},
    {"AGeneratorSeesThisFramesSteppedModulatorGate",
     [] {
         fxSettings.egGateMod[1]   = 17;
         fxSettings.egGateLevel[1] = 0.5f;
     },
     1, true},
    {"AGeneratorSeesThisFramesLfoValue",
     [] {
         fxSettings.lfoWaveform[2] = 4;
         fxSettings.lfoOffset[2]   = 0.0f;
         FXLFOSet(2);
         fxSettings.egGateMod[0]   = 3;
         fxSettings.egGateLevel[0] = 0.5f;
     },
     0, true},
    {"GeneratorOneSeesGeneratorZerosNewValue",
     [] {
         fxSettings.egGateMod[1]   = 19;
         fxSettings.egGateLevel[1] = 0.0f;
     },
     1, true},
    {"GeneratorZeroSeesGeneratorOnesPreviousValue",
     [] {
         fxSettings.egGateMod[0]   = 20;
         fxSettings.egGateLevel[0] = 0.0f;
     },
     0, false},
    {"AGeneratorSeesThePreviousFramesAudioInput",
     [] {
         fxSettings.egGateMod[1]   = 18;
         fxSettings.egGateLevel[1] = 0.0f;
     },
     1, false},
};

class SourceOrder : public ::testing::TestWithParam<SourceOrderCase>
{};

TEST_P(SourceOrder, DecidesWhichFrameAGateSourceReachesAnEnvelopeGenerator)
{
    PowerUpWithAllStagesOff();
    GetParam().configure();
    const float in[2] = {0.5f, 0.5f};
    float       out[2];
    const int   k = GetParam().generator;
    AudioCallback(in, out, 2);
    EXPECT_EQ(modSources.egValue[k] > 0.0f, GetParam().opens_in_frame_one);
    AudioCallback(in, out, 2);
    EXPECT_GT(modSources.egValue[k], 0.0f) << "the gate opens by the second frame";
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceOrder, ::testing::ValuesIn(kSourceOrderCases),
                         [](const ::testing::TestParamInfo<SourceOrderCase>& info) {
                             return std::string(info.param.name);
                         });

// One slicer for every reference below: its buffer is too large for the stack.
Slicer<480000> referenceSlicer;

// The engine's slicer restarted from a known random state with new limits and mode.
// Its random draws then come one after the other from that state while it runs.
void RestartEngineSlicer(size_t record_max, size_t playback_max, bool triggered)
{
    fxSettings.slicer_record_samples_max = (uint32_t)record_max;
    fxSettings.slicer_playback_rep_max   = (uint32_t)playback_max;
    fxSettings.slicerTrigMode            = triggered;
    srand(3);
    fxSlicer.Init(kSampleRate);
    FXSlicerSet();
}

// The reference from the same state, to be run after the engine has finished, so
// that it meets the same random numbers.
void RestartReferenceSlicer(size_t record_max, size_t playback_max, bool triggered)
{
    srand(3);
    referenceSlicer.Init(kSampleRate);
    referenceSlicer.SetRecordMax(record_max);
    referenceSlicer.SetPlaybackMax(playback_max);
    referenceSlicer.SetTrigMode(triggered);
}

// An LFO as the engine runs it at its defaults but for the rate: a sine of amplitude 1.
daisysp::Oscillator ReferenceLfo(float hz)
{
    daisysp::Oscillator lfo;
    lfo.Init(kSampleRate);
    lfo.SetWaveform(0);
    lfo.SetAmp(1.0f);
    lfo.SetFreq(hz);
    return lfo;
}

TEST(SlicerTriggers, AreTestedAtEveryFrameStrictlyAboveTheirLevelsBeforeTheSlicerRuns)
{
    // The record trigger follows L0 above 1.2, the play trigger L1 above 1.0: slices
    // of every length, recorded and looped, with frames where both fire.
    PowerUpWithAllStagesOff();
    fxSettings.slicerOn = true;
    RestartEngineSlicer(24000, 20, true);
    fxSettings.lfoFreq[0] = 7.0f;
    fxSettings.lfoFreq[1] = 3.0f;
    FXLFOSet(0);
    FXLFOSet(1);
    fxSettings.slicerRSMMod          = 1;
    fxSettings.slicerRSMModGateLevel = 1.2f;
    fxSettings.slicerPRMMod          = 2;
    fxSettings.slicerPRMModGateLevel = 1.0f;

    const std::vector<float> in  = Frames(kOneSecond, Noise());
    const std::vector<float> out = Render(in);

    RestartReferenceSlicer(24000, 20, true);
    daisysp::Oscillator l0 = ReferenceLfo(7.0f), l1 = ReferenceLfo(3.0f);
    for(size_t n = 0; n < in.size() / 2; n++)
    {
        if(l0.Process() + 0.5f > 1.2f)
            referenceSlicer.Trig(true);
        if(l1.Process() + 0.5f > 1.0f)
            referenceSlicer.Trig(false);
        const float expected = referenceSlicer.Process(in[2 * n]);
        ASSERT_EQ(out[2 * n], expected) << "frame " << n;
        ASSERT_EQ(out[2 * n + 1], expected) << "frame " << n;
    }
}

TEST(SlicerTriggers, FromSourceZeroNeverFire)
{
    // Source 0 reads 1.0, above both levels: only the test for source 0 keeps the
    // slicer from being triggered at every frame.
    PowerUpWithAllStagesOff();
    fxSettings.slicerOn = true;
    RestartEngineSlicer(24000, 20, true);
    const std::vector<float> in  = Frames(2 * kOneSecond, Noise());
    const std::vector<float> out = Render(in);
    RestartReferenceSlicer(24000, 20, true);
    for(size_t n = 0; n < in.size() / 2; n++)
        ASSERT_EQ(out[2 * n], referenceSlicer.Process(in[2 * n])) << "frame " << n;
}

TEST(AudioChainOrder, OscillatorsRunBeforeTheSlicerAndTheSlicerBeforeTheDecimator)
{
    // While the slicer repeats, what it replays differs with what was added before it
    // and what follows it: the oscillator must be in the slice, the decimator after it.
    PowerUpWithAllStagesOff();
    // Sequence steppers draw no random numbers, so the slicer's draws stay in step
    // with the reference's.
    for(uint8_t i = 0; i < 3; i++)
    {
        fxSettings.smType[i] = 4;
        FXSMSet(i);
    }
    fxSettings.oscOn       = true;
    fxSettings.oscWaveform = 2;
    fxSettings.oscAmp      = 0.3f;
    fxSettings.oscFreq     = 300.0f;
    FXOscSet();
    fxSettings.slicerOn    = true;
    fxSettings.decimatorOn = true;
    RestartEngineSlicer(1500, 4, false);

    daisysp::Oscillator osc;
    osc.Init(kSampleRate);
    osc.SetWaveform(2);
    osc.SetAmp(0.3f);
    osc.SetFreq(300.0f);
    daisysp::Decimator decimatorL, decimatorR;
    for(daisysp::Decimator* d : {&decimatorL, &decimatorR})
    {
        d->Init();
        d->SetDownsampleFactor(0.5f);
        d->SetBitcrushFactor(0.5f);
    }

    const std::vector<float> in  = Frames(2 * kOneSecond, Noise());
    const std::vector<float> out = Render(in);
    RestartReferenceSlicer(1500, 4, false);
    for(size_t n = 0; n < in.size() / 2; n++)
    {
        const float sliced = referenceSlicer.Process(in[2 * n] + osc.Process());
        ASSERT_EQ(out[2 * n], decimatorL.Process(sliced)) << "frame " << n;
        ASSERT_EQ(out[2 * n + 1], decimatorR.Process(sliced)) << "frame " << n;
    }
}
}  // namespace
