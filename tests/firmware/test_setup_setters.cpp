// The setters bring the running modules in line with the record, with the limits
// the engine applies itself (the envelope floors) and those the modules apply (the
// slicer's record limit, the delay length, the waveform numbers). Each running
// module is compared with a reference module set up directly with the values that
// must arrive.
#include <gtest/gtest.h>
#include <stdlib.h>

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
// The sample rate the reference modules are initialised with.
float referenceRate = kSampleRate;

// Gate on for 0.1 s, then off for 0.2 s: every segment of an envelope.
std::vector<float> EnvelopeResponse(daisysp::Adsr& adsr)
{
    std::vector<float> out;
    for(int n = 0; n < 14400; n++)
        out.push_back(adsr.Process(n < 4800));
    return out;
}

std::vector<float> ReferenceEnvelope(float attack, float decay, float sustain, float release)
{
    daisysp::Adsr reference;
    reference.Init(referenceRate, 1);
    reference.SetTime(daisysp::ADSR_SEG_ATTACK, attack);
    reference.SetTime(daisysp::ADSR_SEG_DECAY, decay);
    reference.SetSustainLevel(sustain);
    reference.SetTime(daisysp::ADSR_SEG_RELEASE, release);
    return EnvelopeResponse(reference);
}

struct EnvelopeCase
{
    const char* name;
    float       attack, decay, release;                          // in the record
    float       applied_attack, applied_decay, applied_release;  // what the module gets
};

// Named in test output by its name alone.
void PrintTo(const EnvelopeCase& c, std::ostream* os)
{
    *os << c.name;
}

const EnvelopeCase kEnvelopeCases[] = {
    {"AttackZeroIsAppliedAs10ms", 0.0f, 0.2f, 0.1f, 0.01f, 0.2f, 0.1f},
    {"AttackBelow10msIsAppliedAs10ms", 0.004f, 0.2f, 0.1f, 0.01f, 0.2f, 0.1f},
    {"DecayZeroIsAppliedAs10ms", 0.05f, 0.0f, 0.1f, 0.05f, 0.01f, 0.1f},
    {"ReleaseZeroIsAppliedAsAnInstantRelease", 0.05f, 0.05f, 0.0f, 0.05f, 0.05f, 0.0f},
    {"TimesAbove10msAreAppliedUnchanged", 0.015f, 0.04f, 0.005f, 0.015f, 0.04f, 0.005f},
};

class EnvelopeTimes : public ::testing::TestWithParam<EnvelopeCase>
{
  protected:
    void SetUp() override { PowerUpWithAllStagesOff(); }
};

TEST_P(EnvelopeTimes, ReachTheAmplitudeEnvelope)
{
    const EnvelopeCase& c  = GetParam();
    fxSettings.adsrAttack  = c.attack;
    fxSettings.adsrDecay   = c.decay;
    fxSettings.adsrSustain = 0.5f;
    fxSettings.adsrRelease = c.release;
    FXAdsrSet();
    EXPECT_EQ(EnvelopeResponse(fxAdsr),
              ReferenceEnvelope(c.applied_attack, c.applied_decay, 0.5f, c.applied_release));
}

TEST_P(EnvelopeTimes, ReachEachEnvelopeGenerator)
{
    const EnvelopeCase& c = GetParam();
    for(uint8_t eg = 0; eg < 2; eg++)
    {
        fxSettings.egAttack[eg]  = c.attack;
        fxSettings.egDecay[eg]   = c.decay;
        fxSettings.egSustain[eg] = 0.25f;
        fxSettings.egRelease[eg] = c.release;
        FXEGSet(eg);
        EXPECT_EQ(EnvelopeResponse(egAdsr[eg]),
                  ReferenceEnvelope(c.applied_attack, c.applied_decay, 0.25f, c.applied_release))
            << "envelope generator " << (int)eg;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EnvelopeTimes, ::testing::ValuesIn(kEnvelopeCases),
                         [](const ::testing::TestParamInfo<EnvelopeCase>& info) {
                             return std::string(info.param.name);
                         });

// The sample written at frame 0 comes back `distance` frames later.
size_t ImpulseDistance(daisysp::DelayLine<float, 96000>& line)
{
    for(size_t n = 0; n <= 96001; n++)
    {
        const float r = line.Read();
        line.Write(n == 0 ? 1.0f : 0.0f);
        if(r > 0.5f)
            return n;
    }
    return 0;
}

struct DelayCase
{
    const char* name;
    float       seconds;
    size_t      distance;
};

// Named in test output by its name alone.
void PrintTo(const DelayCase& c, std::ostream* os)
{
    *os << c.name;
}

const DelayCase kDelayCases[] = {
    {"QuarterSecondIs12000Samples", 0.25f, 12000},
    {"OneSecondIs48000Samples", 1.0f, 48000},
    {"TwoPointOneSecondsIsLimitedTo95999Samples", 2.1f, 95999},
    {"ZeroReadsTheOldestSampleAt96000", 0.0f, 96000},
};

class DelayTimes : public ::testing::TestWithParam<DelayCase>
{};

TEST_P(DelayTimes, ReachBothLines)
{
    PowerUpWithAllStagesOff();
    fxSettings.delayDelayL = GetParam().seconds;
    fxSettings.delayDelayR = GetParam().seconds;
    FXDelaySet();
    EXPECT_EQ(ImpulseDistance(fxDelayL), GetParam().distance);
    EXPECT_EQ(ImpulseDistance(fxDelayR), GetParam().distance);
}

INSTANTIATE_TEST_SUITE_P(Cases, DelayTimes, ::testing::ValuesIn(kDelayCases),
                         [](const ::testing::TestParamInfo<DelayCase>& info) {
                             return std::string(info.param.name);
                         });

std::vector<float> Samples(daisysp::Oscillator& osc, int count)
{
    std::vector<float> out;
    for(int n = 0; n < count; n++)
        out.push_back(osc.Process());
    return out;
}

std::vector<float> ReferenceOscillator(uint8_t waveform, float amp, float hz, int count)
{
    daisysp::Oscillator reference;
    reference.Init(referenceRate);
    reference.SetWaveform(waveform);
    reference.SetAmp(amp);
    reference.SetFreq(hz);
    return Samples(reference, count);
}

TEST(WaveformNumbers, NineMakesAnLfoASine)
{
    PowerUpWithAllStagesOff();
    fxSettings.lfoWaveform[1] = 9;
    fxSettings.lfoFreq[1]     = 300.0f;
    fxSettings.lfoAmp[1]      = 0.75f;
    FXLFOSet(1);
    const std::vector<float> sine = ReferenceOscillator(0, 0.75f, 300.0f, 480);
    EXPECT_EQ(Samples(lfoOsc[1], 480), sine);
    // The comparison can tell waveforms apart.
    EXPECT_NE(ReferenceOscillator(1, 0.75f, 300.0f, 480), sine);
}

TEST(WaveformNumbers, EightAndAboveMakeBothOscillatorsSines)
{
    PowerUpWithAllStagesOff();
    fxSettings.oscWaveform  = 8;
    fxSettings.oscWaveform2 = 255;
    fxSettings.oscFreq      = 500.0f;
    fxSettings.oscDetune2   = 100.0f;
    FXOscSet();
    EXPECT_EQ(Samples(fxOsc, 480), ReferenceOscillator(0, 0.2f, 500.0f, 480));
    EXPECT_EQ(Samples(fxOsc2, 480), ReferenceOscillator(0, 0.2f, 600.0f, 480));
}

// Each setter hands every field it reads to the argument and the instance it belongs
// to: a module set through the setter responds exactly as a reference module given
// the values directly. Every field carries a value of its own, so a field passed to
// the wrong argument, or a setter that misses one instance, shows.
struct SetterCase
{
    const char* name;
    void (*configure)();                // the fields, then the setter
    std::vector<float> (*engine)();     // a probe through the engine's modules
    std::vector<float> (*reference)();  // the same probe through reference modules
};

// Named in test output by its name alone.
void PrintTo(const SetterCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<float> OscillatorPair(daisysp::Oscillator& one, daisysp::Oscillator& two)
{
    std::vector<float> out;
    for(int n = 0; n < 960; n++)
        out.insert(out.end(), {one.Process(), two.Process()});
    return out;
}

std::vector<float> FilterPair(daisysp::Svf& left, daisysp::Svf& right)
{
    const FrameSource  noise = Noise();
    std::vector<float> out;
    for(size_t n = 0; n < 480; n++)
    {
        float l, r;
        noise(n, l, r);
        left.Process(l);
        right.Process(r);
        out.insert(out.end(),
                   {left.Low(), left.High(), left.Band(), right.Low(), right.High(), right.Band()});
    }
    return out;
}

void InitFilter(daisysp::Svf& filter, float hz, float res)
{
    filter.Init(referenceRate);
    filter.SetDrive(0.0f);
    filter.SetFreq(hz);
    filter.SetRes(res);
}

std::vector<float> DecimatorPair(daisysp::Decimator& left, daisysp::Decimator& right)
{
    std::vector<float> out;
    for(int n = 0; n < 960; n++)
    {
        const float in = (float)(n % 97) / 97.0f - 0.5f;
        out.insert(out.end(), {left.Process(in), right.Process(-in)});
    }
    return out;
}

void InitDecimator(daisysp::Decimator& decimator, float downsample, float bitcrush)
{
    decimator.Init();
    decimator.SetDownsampleFactor(downsample);
    decimator.SetBitcrushFactor(bitcrush);
}

std::vector<float> OverdriveCurve(daisysp::Overdrive& overdrive)
{
    std::vector<float> out;
    for(int n = -200; n <= 200; n++)
        out.push_back(overdrive.Process((float)n / 100.0f));
    return out;
}

std::vector<float> ChorusResponse(daisysp::Chorus& chorus)
{
    const FrameSource  noise = Noise();
    std::vector<float> out;
    for(size_t n = 0; n < 9600; n++)
    {
        float l, r;
        noise(n, l, r);
        chorus.Process(l);
        out.insert(out.end(), {chorus.GetLeft(), chorus.GetRight()});
    }
    return out;
}

std::vector<float> ReverbResponse(daisysp::ReverbSc& reverb)
{
    std::vector<float> out;
    for(int n = 0; n < 9600; n++)
    {
        float l, r;
        reverb.Process(n == 0 ? 1.0f : 0.0f, n == 0 ? -0.5f : 0.0f, &l, &r);
        out.insert(out.end(), {l, r});
    }
    return out;
}

// Value and gate of a stepped modulator from a fixed random sequence.
std::vector<float> SteppedModulatorResponse(SM& sm)
{
    srand(5);
    std::vector<float> out;
    for(int n = 0; n < 960; n++)
    {
        const float value = sm.Process();
        out.insert(out.end(), {value, sm.Gate()});
    }
    return out;
}

const float kSmRates[3] = {1200.0f, 700.0f, 2300.0f};

const SetterCase kSetterCases[] = {
    {"OscillatorsTakeWaveformAmplitudeAndFrequencyAndTheSecondLeavesOutTheFirstsDetune",
     [] {
         fxSettings.oscWaveform  = 2;
         fxSettings.oscAmp       = 0.3f;
         fxSettings.oscFreq      = 500.0f;
         fxSettings.oscDetune    = 25.0f;
         fxSettings.oscWaveform2 = 4;
         fxSettings.oscAmp2      = 0.7f;
         fxSettings.oscDetune2   = 100.0f;
         FXOscSet();
     },
     [] { return OscillatorPair(fxOsc, fxOsc2); },
     [] {
         daisysp::Oscillator one, two;
         one.Init(referenceRate);
         one.SetWaveform(2);
         one.SetAmp(0.3f);
         one.SetFreq(525.0f);
         two.Init(referenceRate);
         two.SetWaveform(4);
         two.SetAmp(0.7f);
         two.SetFreq(600.0f);
         return OscillatorPair(one, two);
     }},
    {"FilterGivesBothChannelsTheCutoffAndTheResonance",
     [] {
         fxSettings.filterFreq = 2500.0f;
         fxSettings.filterRes  = 0.7f;
         FXFilterSet();
     },
     [] { return FilterPair(fxFilterL, fxFilterR); },
     [] {
         daisysp::Svf left, right;
         InitFilter(left, 2500.0f, 0.7f);
         InitFilter(right, 2500.0f, 0.7f);
         return FilterPair(left, right);
     }},
    {"DecimatorGivesBothChannelsTheDownsampleAndTheBitcrushFactors",
     [] {
         fxSettings.decimatorDownsampleFactor = 0.3f;
         fxSettings.decimatorBitcrushFactor   = 0.6f;
         FXDecimatorSet();
     },
     [] { return DecimatorPair(fxDecimatorL, fxDecimatorR); },
     [] {
         daisysp::Decimator left, right;
         InitDecimator(left, 0.3f, 0.6f);
         InitDecimator(right, 0.3f, 0.6f);
         return DecimatorPair(left, right);
     }},
    {"OverdriveTakesTheDrive",
     [] {
         fxSettings.overdriveDrive = 0.85f;
         FXOverdriveSet();
     },
     [] { return OverdriveCurve(fxOverdrive); },
     [] {
         daisysp::Overdrive reference;
         reference.Init();
         reference.SetDrive(0.85f);
         return OverdriveCurve(reference);
     }},
    {"ChorusTakesItsFiveParametersForBothVoices",
     [] {
         fxSettings.chorusDelay    = 0.2f;
         fxSettings.chorusFeedback = 0.35f;
         fxSettings.chorusLfoDepth = 0.6f;
         fxSettings.chorusLfoFreq  = 1.7f;
         fxSettings.chorusPan      = 0.15f;
         FXChorusSet();
     },
     [] { return ChorusResponse(fxChorus); },
     [] {
         daisysp::Chorus reference;
         reference.Init(referenceRate);
         reference.SetDelay(0.2f);
         reference.SetFeedback(0.35f);
         reference.SetLfoDepth(0.6f);
         reference.SetLfoFreq(1.7f);
         reference.SetPan(0.15f);
         return ChorusResponse(reference);
     }},
    {"ReverbTakesTheFeedbackAndTheDampingCutoff",
     [] {
         fxSettings.reverbFeedback = 0.7f;
         fxSettings.reverbLPFFreq  = 3000.0f;
         FXReverbSet();
     },
     [] { return ReverbResponse(fxReverb); },
     [] {
         static daisysp::ReverbSc reference;
         reference.Init(referenceRate);
         reference.SetFeedback(0.7f);
         reference.SetLpFreq(3000.0f);
         return ReverbResponse(reference);
     }},
    {"EachSteppedModulatorTakesItsTypeRateAmplitudeAndOffset",
     [] {
         for(uint8_t i = 0; i < 3; i++)
         {
             fxSettings.smType[i]   = 3;
             fxSettings.smFreq[i]   = kSmRates[i];
             fxSettings.smAmp[i]    = 0.6f;
             fxSettings.smOffset[i] = 0.25f;
             FXSMSet(i);
         }
     },
     [] {
         std::vector<float> out;
         for(SM& sm : smMod)
         {
             const std::vector<float> one = SteppedModulatorResponse(sm);
             out.insert(out.end(), one.begin(), one.end());
         }
         return out;
     },
     [] {
         std::vector<float> out;
         for(uint8_t i = 0; i < 3; i++)
         {
             SM reference;
             reference.Init(i, referenceRate, 3, kSmRates[i], 0.6f, 0.25f);
             const std::vector<float> one = SteppedModulatorResponse(reference);
             out.insert(out.end(), one.begin(), one.end());
         }
         return out;
     }},
    {"EachLfoTakesItsWaveformAmplitudeAndRate",
     [] {
         for(uint8_t i = 0; i < 3; i++)
         {
             fxSettings.lfoWaveform[i] = (uint8_t)(2 + 2 * i);
             fxSettings.lfoAmp[i]      = 0.4f + 0.2f * i;
             fxSettings.lfoFreq[i]     = 30.0f + 20.0f * i;
             FXLFOSet(i);
         }
     },
     [] {
         std::vector<float> out;
         for(daisysp::Oscillator& lfo : lfoOsc)
         {
             const std::vector<float> one = Samples(lfo, 960);
             out.insert(out.end(), one.begin(), one.end());
         }
         return out;
     },
     [] {
         std::vector<float> out;
         for(int i = 0; i < 3; i++)
         {
             daisysp::Oscillator reference;
             reference.Init(referenceRate);
             reference.SetWaveform((uint8_t)(2 + 2 * i));
             reference.SetAmp(0.4f + 0.2f * i);
             reference.SetFreq(30.0f + 20.0f * i);
             const std::vector<float> one = Samples(reference, 960);
             out.insert(out.end(), one.begin(), one.end());
         }
         return out;
     }},
    {"AmplitudeEnvelopeAndGeneratorsTakeTheirTimesAndSustain",
     [] {
         fxSettings.adsrAttack  = 0.02f;
         fxSettings.adsrDecay   = 0.03f;
         fxSettings.adsrSustain = 0.6f;
         fxSettings.adsrRelease = 0.04f;
         FXAdsrSet();
         for(uint8_t i = 0; i < 2; i++)
         {
             fxSettings.egAttack[i]  = 0.05f + 0.01f * i;
             fxSettings.egDecay[i]   = 0.02f + 0.01f * i;
             fxSettings.egSustain[i] = 0.3f + 0.2f * i;
             fxSettings.egRelease[i] = 0.06f + 0.01f * i;
             FXEGSet(i);
         }
     },
     [] {
         std::vector<float> out = EnvelopeResponse(fxAdsr);
         for(daisysp::Adsr& eg : egAdsr)
         {
             const std::vector<float> one = EnvelopeResponse(eg);
             out.insert(out.end(), one.begin(), one.end());
         }
         return out;
     },
     [] {
         std::vector<float> out = ReferenceEnvelope(0.02f, 0.03f, 0.6f, 0.04f);
         for(int i = 0; i < 2; i++)
         {
             const std::vector<float> one =
                 ReferenceEnvelope(0.05f + 0.01f * i, 0.02f + 0.01f * i, 0.3f + 0.2f * i, 0.06f + 0.01f * i);
             out.insert(out.end(), one.begin(), one.end());
         }
         return out;
     }},
    {"DelayLinesTakeTheirTimesInSamplesAtTheBoardsRate",
     [] {
         fxSettings.delayDelayL = 0.05f;
         fxSettings.delayDelayR = 0.08f;
         FXDelaySet();
     },
     [] {
         return std::vector<float>{(float)ImpulseDistance(fxDelayL), (float)ImpulseDistance(fxDelayR)};
     },
     [] {
         return std::vector<float>{0.05f * referenceRate, 0.08f * referenceRate};
     }},
};

class SetterArguments : public ::testing::TestWithParam<SetterCase>
{
  protected:
    void TearDown() override { referenceRate = kSampleRate; }
};

TEST_P(SetterArguments, ReachTheModulesAsAReferenceGivenTheValuesDirectly)
{
    PowerUpWithAllStagesOff();
    GetParam().configure();
    const std::vector<float> engine = GetParam().engine();
    ASSERT_FALSE(engine.empty());
    EXPECT_TRUE(engine == GetParam().reference());
}

TEST_P(SetterArguments, ReachModulesRunningAtTheSampleRateTheBoardReported)
{
    // Every module takes its time constants from the rate in sysSampleRate.
    fxSettings    = HuxFXSettings{};
    modSources    = HuxModSources{};
    sysSampleRate = 32000.0f;
    referenceRate = 32000.0f;
    SetupFX();
    GetParam().configure();
    EXPECT_TRUE(GetParam().engine() == GetParam().reference());
}

INSTANTIATE_TEST_SUITE_P(Cases, SetterArguments, ::testing::ValuesIn(kSetterCases),
                         [](const ::testing::TestParamInfo<SetterCase>& info) {
                             return std::string(info.param.name);
                         });

// A slicer with the limits of a reference, run from the same random sequence, plays
// the same samples. Long enough to cover the first slice (drawn under the limit
// Init sets) and the second (drawn under the record's limit).
Slicer<480000> referenceSlicer;

std::vector<float> FreeRunningSlicer(Slicer<480000>& slicer, int frames)
{
    const FrameSource  noise = Noise();
    std::vector<float> out;
    out.reserve(frames);
    for(int n = 0; n < frames; n++)
    {
        float left, right;
        noise(n, left, right);
        out.push_back(slicer.Process(left));
    }
    return out;
}

std::vector<float> ReferenceSlicer(size_t record_max, size_t playback_max, int frames)
{
    srand(11);
    referenceSlicer.Init(kSampleRate);
    referenceSlicer.SetRecordMax(record_max);
    referenceSlicer.SetPlaybackMax(playback_max);
    referenceSlicer.SetTrigMode(false);
    return FreeRunningSlicer(referenceSlicer, frames);
}

TEST(SlicerLimits, ARecordLimitOfAMillionIsLimitedTo480000Samples)
{
    const int frames = 1200000;
    PowerUpWithAllStagesOff();
    fxSettings.slicer_record_samples_max = 1000000;
    fxSettings.slicer_playback_rep_max   = 1;
    srand(11);
    fxSlicer.Init(kSampleRate);
    FXSlicerSet();
    const std::vector<float> engine = FreeRunningSlicer(fxSlicer, frames);
    EXPECT_TRUE(engine == ReferenceSlicer(480000, 1, frames));
    // The run is long enough to tell the limit from the one Init sets.
    EXPECT_FALSE(engine == ReferenceSlicer(48000, 1, frames));
}
TEST(SlicerLimits, TheRecordAndRepeatLimitsReachTheSlicerEachAsItsOwn)
{
    const int frames = 96000;
    PowerUpWithAllStagesOff();
    fxSettings.slicer_record_samples_max = 2000;
    fxSettings.slicer_playback_rep_max   = 3;
    srand(11);
    fxSlicer.Init(kSampleRate);
    FXSlicerSet();
    const std::vector<float> engine = FreeRunningSlicer(fxSlicer, frames);
    EXPECT_TRUE(engine == ReferenceSlicer(2000, 3, frames));
    EXPECT_FALSE(engine == ReferenceSlicer(3, 2000, frames));
}
}  // namespace
