// Which presses hand an edit to the engine. A page edit that the engine takes through a
// setter must call it, also when a limit left the value unchanged; a press stopped by a
// guard, a source selector and the fields the audio callback reads itself must not.
//
// How a call is seen: no audio runs in these tests, so each module is still exactly as
// its Init and the setter calls left it. Before the press one setting the setter carries
// is changed behind the engine's back. After the press a probe signal goes through the
// module as the press left it ("seen"), then through the module set up afresh with the
// setter on the record as it is now ("called"), then set up afresh from the record the
// engine was last given ("not called"). The seen response equals exactly one of the two.
#include <gtest/gtest.h>

#include <vector>

#include "main.h"
#include "support_modules.h"
#include "support_ui.h"
#include "ui.h"

using namespace ui_test;

namespace
{
using ui_test::operator<<;

HuxFXSettings& s = fxSettings;

struct SetterProbe
{
    void (*reset)();                   // the modules as their Init leaves them
    void (*apply)();                   // the setter
    std::vector<float> (*response)();  // a probe signal through the modules
    void (*desync)();                  // a carried setting changed without the setter
};

struct SetterCase
{
    const char*        name;
    const SetterProbe* probe;
    uint8_t            page, instance, row, col, button;
    void (*arrange)();  // start values, after the probe's change; may be nullptr
    bool called;
};

// ---- The probes, one per setter.

std::vector<float> EnvelopeResponse(daisysp::Adsr& aAdsr)
{
    std::vector<float> out;
    for(int n = 0; n < 3600; n++)
        out.push_back(aAdsr.Process(n < 2400));
    return out;
}

const SetterProbe kOscProbe = {
    [] {
        fxOsc.Init(sysSampleRate);
        fxOsc2.Init(sysSampleRate);
    },
    FXOscSet,
    [] {
        std::vector<float> out;
        for(int n = 0; n < 256; n++)
        {
            out.push_back(fxOsc.Process());
            out.push_back(fxOsc2.Process());
        }
        return out;
    },
    [] { s.oscAmp = 0.6f; },
};

const SetterProbe kAdsrProbe = {
    [] { fxAdsr.Init(sysSampleRate, 1); },
    FXAdsrSet,
    [] { return EnvelopeResponse(fxAdsr); },
    [] { s.adsrSustain = 0.4f; },
};

const SetterProbe kFilterProbe = {
    [] {
        fxFilterL.Init(sysSampleRate);
        fxFilterL.SetDrive(0);
        fxFilterR.Init(sysSampleRate);
        fxFilterR.SetDrive(0);
    },
    FXFilterSet,
    [] {
        std::vector<float> out;
        for(int n = 0; n < 256; n++)
        {
            const float in = n == 0 ? 1.0f : 0.0f;
            fxFilterL.Process(in);
            fxFilterR.Process(in);
            out.insert(out.end(), {fxFilterL.Low(), fxFilterL.High(), fxFilterL.Band(), fxFilterR.Low(),
                                   fxFilterR.High(), fxFilterR.Band()});
        }
        return out;
    },
    [] { s.filterFreq = 5000.0f; },
};

const SetterProbe kDecimatorProbe = {
    [] {
        fxDecimatorL.Init();
        fxDecimatorR.Init();
    },
    FXDecimatorSet,
    [] {
        std::vector<float> out;
        for(int n = 0; n < 512; n++)
        {
            const float in = (float)n / 512.0f;
            out.push_back(fxDecimatorL.Process(in));
            out.push_back(fxDecimatorR.Process(-in));
        }
        return out;
    },
    [] { s.decimatorDownsampleFactor = 0.2f; },
};

const SetterProbe kOverdriveProbe = {
    [] { fxOverdrive.Init(); },
    FXOverdriveSet,
    [] {
        std::vector<float> out;
        for(int n = 0; n <= 64; n++)
            out.push_back(fxOverdrive.Process(-1.0f + (float)n / 32.0f));
        return out;
    },
    [] { s.overdriveDrive = 0.9f; },
};

// Where the first echo of an impulse comes out of each line, and how strong it is.
std::vector<float> EchoOf(daisysp::DelayLine<float, 96000>& aLine)
{
    for(int n = 0; n < 97000; n++)
    {
        const float out = aLine.Read();
        if(out != 0.0f)
            return {(float)n, out};
        aLine.Write(n == 0 ? 1.0f : 0.0f);
    }
    return {-1.0f, 0.0f};
}

const SetterProbe kDelayProbe = {
    [] {
        fxDelayL.Init();
        fxDelayR.Init();
    },
    FXDelaySet,
    [] {
        std::vector<float>       out   = EchoOf(fxDelayL);
        const std::vector<float> right = EchoOf(fxDelayR);
        out.insert(out.end(), right.begin(), right.end());
        return out;
    },
    [] { s.delayDelayL = 1.0f; },
};

const SetterProbe kChorusProbe = {
    [] { fxChorus.Init(sysSampleRate); },
    FXChorusSet,
    [] {
        std::vector<float> out;
        for(int n = 0; n < 1024; n++)
        {
            fxChorus.Process((float)(n % 64) / 64.0f - 0.5f);
            out.push_back(fxChorus.GetLeft());
            out.push_back(fxChorus.GetRight());
        }
        return out;
    },
    // No item edits the chorus placement, so it shows any call of the setter.
    [] { s.chorusPan = 0.0f; },
};

const SetterProbe kReverbProbe = {
    [] { fxReverb.Init(sysSampleRate); },
    FXReverbSet,
    [] {
        std::vector<float> out;
        // Long enough for the impulse to pass the longest line and come round again.
        for(int n = 0; n < 9600; n++)
        {
            const float in = n == 0 ? 1.0f : 0.0f;
            float       left, right;
            fxReverb.Process(in, in, &left, &right);
            out.push_back(left);
            out.push_back(right);
        }
        return out;
    },
    [] { s.reverbFeedback = 0.8f; },
};

// The pages below are opened for LFO 1, stepped modulator 2 and envelope generator 1;
// the probes look at those instances only, so a setter call for another instance
// counts as no call.
const SetterProbe kLfoProbe = {
    [] { lfoOsc[1].Init(sysSampleRate); },
    [] { FXLFOSet(1); },
    [] {
        std::vector<float> out;
        for(int n = 0; n < 256; n++)
            out.push_back(lfoOsc[1].Process());
        return out;
    },
    [] { s.lfoAmp[1] = 0.4f; },
};

const SetterProbe kSmProbe = {
    [] { smMod[2].Init(2, sysSampleRate, 0, 100.0f, 1.0f, 0.0f); },
    [] { FXSMSet(2); },
    // The gate shows the step rate whatever the type (of those the cases use); it is
    // read free-running, whatever sync source the press chose.
    [] {
        const uint8_t sync = s.smSyncMod[2];
        s.smSyncMod[2]     = 0;
        std::vector<float> out;
        for(int n = 0; n < 3000; n++)
        {
            smMod[2].Process();
            out.push_back(smMod[2].Gate());
        }
        s.smSyncMod[2] = sync;
        return out;
    },
    [] { s.smFreq[2] = 37.0f; },
};

const SetterProbe kEgProbe = {
    [] { egAdsr[1].Init(sysSampleRate, 1); },
    [] { FXEGSet(1); },
    [] { return EnvelopeResponse(egAdsr[1]); },
    [] { s.egSustain[1] = 0.4f; },
};

class SetterCall : public FrontPanelWith<SetterCase>
{
  protected:
    void SetUp() override
    {
        FrontPanel::SetUp();
        last_applied_ = fxSettings;
    }

    // The record the engine was last given: the one engine setup applied.
    HuxFXSettings last_applied_;
};

TEST_P(SetterCall, HappensExactlyWhenTheEngineMustTakeTheEdit)
{
    const SetterCase&  c = GetParam();
    const SetterProbe& p = *c.probe;
    ShowPage(c.page, c.instance, c.row, c.col);
    p.desync();
    if(c.arrange != nullptr)
        c.arrange();
    Press(c.button);

    const std::vector<float> seen = p.response();
    const HuxFXSettings      now  = fxSettings;
    p.reset();
    p.apply();
    const std::vector<float> called = p.response();
    fxSettings                      = last_applied_;
    p.reset();
    p.apply();
    fxSettings                          = now;
    const std::vector<float> not_called = p.response();

    ASSERT_NE(called, not_called) << "the case must make a call visible";
    ASSERT_TRUE(seen == called || seen == not_called) << "the module is in neither state";
    EXPECT_EQ(seen == called, c.called);
}

// ---- One table per page.

const SetterCase kOscCases[] = {
    {"WaveformUpCalls", &kOscProbe, kOscPage, 0, 0, 0, kUp, nullptr, true},
    {"WaveformUpAt7DoesNotCall", &kOscProbe, kOscPage, 0, 0, 0, kUp, [] { s.oscWaveform = 7; }, false},
    {"WaveformDownAt0DoesNotCall", &kOscProbe, kOscPage, 0, 0, 0, kDown, nullptr, false},
    {"FrequencyUpCalls", &kOscProbe, kOscPage, 0, 0, 3, kUp, nullptr, true},
    {"FrequencyDownAtItsLimitStillCalls", &kOscProbe, kOscPage, 0, 0, 3, kDown, [] { s.oscFreq = 1.0f; },
     true},
    {"FrequencySelectDoesNotCall", &kOscProbe, kOscPage, 0, 0, 3, kSelect, nullptr, false},
    {"AmplitudeUpCalls", &kOscProbe, kOscPage, 0, 0, 9, kUp, nullptr, true},
    {"AmplitudeSelectDoesNotCall", &kOscProbe, kOscPage, 0, 0, 9, kSelect, nullptr, false},
    {"DetuneDownAtZeroStillCalls", &kOscProbe, kOscPage, 0, 0, 11, kDown, nullptr, true},
    {"Waveform2UpCalls", &kOscProbe, kOscPage, 0, 1, 0, kUp, nullptr, true},
    {"Waveform2DownAt0DoesNotCall", &kOscProbe, kOscPage, 0, 1, 0, kDown, nullptr, false},
    {"Amplitude2DownCalls", &kOscProbe, kOscPage, 0, 1, 9, kDown, nullptr, true},
    {"Detune2UpCalls", &kOscProbe, kOscPage, 0, 1, 11, kUp, nullptr, true},
    {"Detune2SelectDoesNotCall", &kOscProbe, kOscPage, 0, 1, 11, kSelect, nullptr, false},
    {"MovingDoesNotCall", &kOscProbe, kOscPage, 0, 0, 3, kRight, nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(OscillatorPage, SetterCall, ::testing::ValuesIn(kOscCases), CaseName());

const SetterCase kAdsrCases[] = {
    {"AttackUpCalls", &kAdsrProbe, kAdsrPage, 0, 0, 0, kUp, nullptr, true},
    {"DecayDownAtZeroStillCalls", &kAdsrProbe, kAdsrPage, 0, 0, 3, kDown, [] { s.adsrDecay = 0.0f; }, true},
    {"SustainUpCalls", &kAdsrProbe, kAdsrPage, 0, 0, 6, kUp, nullptr, true},
    {"ReleaseUpCalls", &kAdsrProbe, kAdsrPage, 0, 0, 9, kUp, nullptr, true},
    {"GateLevelUpDoesNotCall", &kAdsrProbe, kAdsrPage, 0, 1, 0, kUp, nullptr, false},
    {"GateSourceSelectDoesNotCall", &kAdsrProbe, kAdsrPage, 0, 1, 3, kSelect, nullptr, false},
    {"SustainSourceSelectDoesNotCall", &kAdsrProbe, kAdsrPage, 0, 1, 6, kSelect, nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(AdsrPage, SetterCall, ::testing::ValuesIn(kAdsrCases), CaseName());

const SetterCase kFilterCases[] = {
    {"TypeUpDoesNotCall", &kFilterProbe, kFilterPage, 0, 0, 0, kUp, nullptr, false},
    {"CutoffUpCalls", &kFilterProbe, kFilterPage, 0, 0, 2, kUp, nullptr, true},
    {"CutoffDownAtZeroStillCalls", &kFilterProbe, kFilterPage, 0, 0, 2, kDown, [] { s.filterFreq = 0.0f; },
     true},
    {"CutoffSelectDoesNotCall", &kFilterProbe, kFilterPage, 0, 0, 2, kSelect, nullptr, false},
    {"ResonanceUpCalls", &kFilterProbe, kFilterPage, 0, 0, 8, kUp, nullptr, true},
    {"ResonanceDownAtZeroStillCalls", &kFilterProbe, kFilterPage, 0, 0, 8, kDown, nullptr, true},
};
INSTANTIATE_TEST_SUITE_P(FilterPage, SetterCall, ::testing::ValuesIn(kFilterCases), CaseName());

const SetterCase kDecimatorCases[] = {
    {"DownsampleUpCalls", &kDecimatorProbe, kDecimatorPage, 0, 0, 0, kUp, nullptr, true},
    {"BitcrushUpCalls", &kDecimatorProbe, kDecimatorPage, 0, 0, 3, kUp, nullptr, true},
    {"BitcrushSelectDoesNotCall", &kDecimatorProbe, kDecimatorPage, 0, 0, 3, kSelect, nullptr, false},
    {"BitsUpCalls", &kDecimatorProbe, kDecimatorPage, 0, 0, 6, kUp, nullptr, true},
    {"BitsUpAt16DoesNotCall", &kDecimatorProbe, kDecimatorPage, 0, 0, 6, kUp,
     [] { s.decimatorBitsToCrush = 16; }, false},
    {"BitsDownAt0DoesNotCall", &kDecimatorProbe, kDecimatorPage, 0, 0, 6, kDown,
     [] { s.decimatorBitsToCrush = 0; }, false},
};
INSTANTIATE_TEST_SUITE_P(DecimatorPage, SetterCall, ::testing::ValuesIn(kDecimatorCases), CaseName());

const SetterCase kOverdriveCases[] = {
    {"GainUpCalls", &kOverdriveProbe, kOverdrivePage, 0, 0, 0, kUp, nullptr, true},
    {"GainDownAtZeroStillCalls", &kOverdriveProbe, kOverdrivePage, 0, 0, 0, kDown,
     [] { s.overdriveGain = 0.0f; }, true},
    {"GainSelectDoesNotCall", &kOverdriveProbe, kOverdrivePage, 0, 0, 0, kSelect, nullptr, false},
    {"DriveUpAtItsLimitStillCalls", &kOverdriveProbe, kOverdrivePage, 0, 0, 4, kUp,
     [] { s.overdriveDrive = 1.0f; }, true},
    {"DriveDownCalls", &kOverdriveProbe, kOverdrivePage, 0, 0, 4, kDown, nullptr, true},
    {"DriveSelectDoesNotCall", &kOverdriveProbe, kOverdrivePage, 0, 0, 4, kSelect, nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(OverdrivePage, SetterCall, ::testing::ValuesIn(kOverdriveCases), CaseName());

const SetterCase kDelayCases[] = {
    {"LeftTimeUpCalls", &kDelayProbe, kDelayPage, 0, 0, 0, kUp, nullptr, true},
    {"LeftTimeUpAt2DoesNotCall", &kDelayProbe, kDelayPage, 0, 0, 0, kUp, [] { s.delayDelayL = 2.0f; }, false},
    {"LeftTimeDownBelowATenthDoesNotCall", &kDelayProbe, kDelayPage, 0, 0, 0, kDown,
     [] { s.delayDelayL = 0.05f; }, false},
    {"RightTimeUpCalls", &kDelayProbe, kDelayPage, 0, 1, 0, kUp, nullptr, true},
    {"RightTimeDownCalls", &kDelayProbe, kDelayPage, 0, 1, 0, kDown, nullptr, true},
    {"RightTimeDownBelowATenthDoesNotCall", &kDelayProbe, kDelayPage, 0, 1, 0, kDown,
     [] { s.delayDelayR = 0.05f; }, false},
    {"TimeSelectDoesNotCall", &kDelayProbe, kDelayPage, 0, 0, 0, kSelect, nullptr, false},
    {"LeftFeedbackUpDoesNotCall", &kDelayProbe, kDelayPage, 0, 0, 4, kUp, nullptr, false},
    {"RightFeedbackDownDoesNotCall", &kDelayProbe, kDelayPage, 0, 1, 4, kDown, nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(DelayPage, SetterCall, ::testing::ValuesIn(kDelayCases), CaseName());

const SetterCase kChorusCases[] = {
    {"DelayUpCalls", &kChorusProbe, kChorusPage, 0, 0, 0, kUp, nullptr, true},
    {"DelaySelectDoesNotCall", &kChorusProbe, kChorusPage, 0, 0, 0, kSelect, nullptr, false},
    {"FeedbackDownCalls", &kChorusProbe, kChorusPage, 0, 0, 3, kDown, nullptr, true},
    {"DepthDownCalls", &kChorusProbe, kChorusPage, 0, 0, 6, kDown, nullptr, true},
    {"RateUpCalls", &kChorusProbe, kChorusPage, 0, 0, 9, kUp, nullptr, true},
    {"RateUpAtItsLimitStillCalls", &kChorusProbe, kChorusPage, 0, 0, 9, kUp,
     [] { s.chorusLfoFreq = 10000.0f; }, true},
    {"RateSelectDoesNotCall", &kChorusProbe, kChorusPage, 0, 0, 9, kSelect, nullptr, false},
    {"DryUpDoesNotCall", &kChorusProbe, kChorusPage, 0, 1, 0, kUp, nullptr, false},
    {"WetDownDoesNotCall", &kChorusProbe, kChorusPage, 0, 1, 3, kDown, nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(ChorusPage, SetterCall, ::testing::ValuesIn(kChorusCases), CaseName());

const SetterCase kReverbCases[] = {
    {"LowPassUpCalls", &kReverbProbe, kReverbPage, 0, 0, 0, kUp, nullptr, true},
    {"LowPassDownAtZeroStillCalls", &kReverbProbe, kReverbPage, 0, 0, 0, kDown,
     [] { s.reverbLPFFreq = 0.0f; }, true},
    {"FeedbackUpCalls", &kReverbProbe, kReverbPage, 0, 0, 6, kUp, nullptr, true},
    {"DryUpDoesNotCall", &kReverbProbe, kReverbPage, 0, 0, 9, kUp, nullptr, false},
    {"WetUpDoesNotCall", &kReverbProbe, kReverbPage, 0, 0, 12, kUp, nullptr, false},
    {"WetDownDoesNotCall", &kReverbProbe, kReverbPage, 0, 0, 12, kDown, nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(ReverbPage, SetterCall, ::testing::ValuesIn(kReverbCases), CaseName());

const SetterCase kLfoCases[] = {
    {"WaveformUpCalls", &kLfoProbe, kLfoPage, 1, 0, 0, kUp, nullptr, true},
    {"WaveformUpAt7DoesNotCall", &kLfoProbe, kLfoPage, 1, 0, 0, kUp, [] { s.lfoWaveform[1] = 7; }, false},
    {"WaveformDownFrom7Calls", &kLfoProbe, kLfoPage, 1, 0, 0, kDown, [] { s.lfoWaveform[1] = 7; }, true},
    {"WaveformDownAt0DoesNotCall", &kLfoProbe, kLfoPage, 1, 0, 0, kDown, nullptr, false},
    {"RateUpCalls", &kLfoProbe, kLfoPage, 1, 0, 4, kUp, nullptr, true},
    {"AmplitudeUpCalls", &kLfoProbe, kLfoPage, 1, 0, 10, kUp, nullptr, true},
    {"OffsetDownCalls", &kLfoProbe, kLfoPage, 1, 0, 14, kDown, nullptr, true},
    {"SelectDoesNotCall", &kLfoProbe, kLfoPage, 1, 0, 10, kSelect, nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(LfoPage, SetterCall, ::testing::ValuesIn(kLfoCases), CaseName());

const SetterCase kSmCases[] = {
    {"TypeUpCalls", &kSmProbe, kSmPage, 2, 0, 0, kUp, nullptr, true},
    {"TypeUpAtSeqDoesNotCall", &kSmProbe, kSmPage, 2, 0, 0, kUp, [] { s.smType[2] = 4; }, false},
    {"TypeDownAtNoiseDoesNotCall", &kSmProbe, kSmPage, 2, 0, 0, kDown, nullptr, false},
    {"TypeSelectOpensTheSequenceWithoutACall", &kSmProbe, kSmPage, 2, 0, 0, kSelect, nullptr, false},
    {"RateUpCalls", &kSmProbe, kSmPage, 2, 0, 4, kUp, nullptr, true},
    {"RateDownAtZeroStillCalls", &kSmProbe, kSmPage, 2, 0, 4, kDown, [] { s.smFreq[2] = 0.0f; }, true},
    {"AmplitudeUpCalls", &kSmProbe, kSmPage, 2, 0, 10, kUp, nullptr, true},
    {"OffsetUpCalls", &kSmProbe, kSmPage, 2, 0, 14, kUp, nullptr, true},
    {"SyncSourceSelectDoesNotCall", &kSmProbe, kSmPage, 2, 1, 4, kSelect, nullptr, false},
    {"SyncLevelUpDoesNotCall", &kSmProbe, kSmPage, 2, 1, 6, kUp, nullptr, false},
    {"SequenceNoteUpDoesNotCall", &kSmProbe, kSmSeqPage, 2, 0, 3, kUp, nullptr, false},
    {"SequenceValueDownDoesNotCall", &kSmProbe, kSmSeqPage, 2, 0, 7, kDown, nullptr, false},
    {"SequenceLengthSelectDoesNotCall", &kSmProbe, kSmSeqPage, 2, 0, 0, kSelect, nullptr, false},
    {"GateLengthUpDoesNotCall", &kSmProbe, kSmGateLenPage, 2, 0, 0, kUp, nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(SmPages, SetterCall, ::testing::ValuesIn(kSmCases), CaseName());

const SetterCase kEgCases[] = {
    {"AttackUpCalls", &kEgProbe, kEgPage, 1, 0, 0, kUp, nullptr, true},
    {"DecayUpCalls", &kEgProbe, kEgPage, 1, 0, 3, kUp, nullptr, true},
    {"SustainDownCalls", &kEgProbe, kEgPage, 1, 0, 6, kDown, nullptr, true},
    {"ReleaseUpAtItsLimitStillCalls", &kEgProbe, kEgPage, 1, 0, 9, kUp, [] { s.egRelease[1] = 9.99f; }, true},
    {"GateLevelUpDoesNotCall", &kEgProbe, kEgPage, 1, 1, 0, kUp, nullptr, false},
    {"GateSourceSelectDoesNotCall", &kEgProbe, kEgPage, 1, 1, 3, kSelect, nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(EgPage, SetterCall, ::testing::ValuesIn(kEgCases), CaseName());

// ---- The slicer cannot be set up afresh (its Init draws random numbers), so its call is
// read from the one setting that acts at once: in triggered mode a record trigger and a
// play trigger make a ten-sample slice that plays from its first sample.

bool SlicerInTriggeredMode()
{
    fxSlicer.Trig(true);
    for(int n = 1; n <= 10; n++)
        fxSlicer.Process((float)n);
    fxSlicer.Trig(false);
    return fxSlicer.Process(100.0f) == 1.0f;
}

struct SlicerCase
{
    const char* name;
    uint8_t     row, col, button;
    bool        engine_triggered;  // the mode the engine is given before the press
    bool        record_triggered;  // the mode in the record before the press
    void (*arrange)();             // may be nullptr
    bool called;
};

const SlicerCase kSlicerCases[] = {
    {"RecordMaxUpCalls", 0, 0, kUp, false, true, nullptr, true},
    {"RecordMaxUpRefusedStillCalls", 0, 0, kUp, false, true, [] { s.slicer_record_samples_max = 479000; },
     true},
    {"RecordMaxDownRefusedStillCalls", 0, 0, kDown, false, true, [] { s.slicer_record_samples_max = 1000; },
     true},
    {"RecordTriggerSelectDoesNotCall", 0, 4, kSelect, false, true, nullptr, false},
    {"RecordGateLevelUpDoesNotCall", 0, 7, kUp, false, true, nullptr, false},
    {"ModeUpCalls", 0, 10, kUp, false, false, nullptr, true},
    {"ModeUpInTriggeredModeStillCalls", 0, 10, kUp, false, true, nullptr, true},
    {"ModeDownCalls", 0, 10, kDown, true, true, nullptr, true},
    {"RepeatsUpCalls", 1, 0, kUp, false, true, nullptr, true},
    {"RepeatsUpRefusedStillCalls", 1, 0, kUp, false, true, [] { s.slicer_playback_rep_max = 998; }, true},
    {"PlayTriggerSelectDoesNotCall", 1, 4, kSelect, false, true, nullptr, false},
    {"PlayGateLevelDownDoesNotCall", 1, 7, kDown, false, true, nullptr, false},
};

class SlicerSetterCall : public FrontPanelWith<SlicerCase>
{};

TEST_P(SlicerSetterCall, HappensExactlyWhenTheEngineMustTakeTheEdit)
{
    const SlicerCase& c = GetParam();
    ShowPage(kSlicerPage, 0, c.row, c.col);
    s.slicerTrigMode = c.engine_triggered;
    FXSlicerSet();
    s.slicerTrigMode = c.record_triggered;
    if(c.arrange != nullptr)
        c.arrange();
    Press(c.button);
    ASSERT_NE(s.slicerTrigMode, c.engine_triggered) << "the case must make a call visible";
    EXPECT_EQ(SlicerInTriggeredMode() == s.slicerTrigMode, c.called);
}

INSTANTIATE_TEST_SUITE_P(SlicerPage, SlicerSetterCall, ::testing::ValuesIn(kSlicerCases), CaseName());
}  // namespace
