// The arithmetic of every fractional step on every page: Up and Down each in their own
// precision (single, or double with the float widened and the sum rounded back), with
// the multiplier where the item takes it and without where it does not.
//
// Single and double steps agree for most start values, so a case only counts when it
// starts from a value where the two give different floats; each case finds one and
// fails when it cannot.
#include <gtest/gtest.h>

#include "main.h"
#include "support_ui.h"
#include "ui.h"

using namespace ui_test;

namespace
{
using ui_test::operator<<;

HuxFXSettings& s = fxSettings;

enum class Arith
{
    kSingle,
    kDouble
};
constexpr Arith S = Arith::kSingle;
constexpr Arith D = Arith::kDouble;

struct StepCase
{
    const char* name;
    uint8_t     page, instance, row, col;
    float*      field;
    double      step;
    Arith       up, down;
    bool        multiplied; // false: the step ignores the multiplier
    uint32_t    mult;       // the multiplier the presses run with
};

// One press's result as the item's arithmetic forms it.
float Stepped(Arith aArith, float aValue, double aStep, uint32_t aMult, bool aUp)
{
    if(aArith == Arith::kDouble)
        return (float)((double)aValue + (aUp ? aStep : -aStep) * (double)(float)aMult);
    const float step = (float)aStep * (float)aMult;
    return aUp ? aValue + step : aValue - step;
}

// A start value from which the two precisions end on different floats, inside every
// item's limits (0 or -0.99 to at least 0.99) and guards. A step of 0.1 rounds the same
// both ways from most values, so the search runs over many magnitudes.
bool FindTellingStart(double aStep, uint32_t aMult, bool aUp, float* aStart)
{
    for(double start = 1e-9; start < 0.9; start *= 1.01)
    {
        const float from   = (float)start;
        const float single = Stepped(S, from, aStep, aMult, aUp);
        const float dbl    = Stepped(D, from, aStep, aMult, aUp);
        if(single != dbl && single > 0.0f && single < 0.98f && dbl > 0.0f && dbl < 0.98f)
        {
            *aStart = from;
            return true;
        }
    }
    return false;
}

const StepCase kStepCases[] = {
    {"LevelsInputLeft", kLevelsPage, 0, 0, 0, &s.gainInputL, 0.1, D, D, false, 10},
    {"LevelsInputRight", kLevelsPage, 0, 0, 2, &s.gainInputR, 0.1, D, D, false, 10},
    {"LevelsOutputLeft", kLevelsPage, 0, 0, 4, &s.gainOutputL, 0.1, D, D, false, 10},
    {"LevelsOutputRight", kLevelsPage, 0, 0, 6, &s.gainOutputR, 0.1, D, D, false, 10},
    {"OscillatorAmplitude", kOscPage, 0, 0, 9, &s.oscAmp, 0.01, D, D, true, 10},
    {"Oscillator2Amplitude", kOscPage, 0, 1, 9, &s.oscAmp2, 0.01, D, D, true, 10},
    {"AdsrAttack", kAdsrPage, 0, 0, 0, &s.adsrAttack, 0.01, S, S, true, 10},
    {"AdsrDecay", kAdsrPage, 0, 0, 3, &s.adsrDecay, 0.01, S, S, true, 10},
    {"AdsrSustain", kAdsrPage, 0, 0, 6, &s.adsrSustain, 0.01, S, S, true, 10},
    {"AdsrRelease", kAdsrPage, 0, 0, 9, &s.adsrRelease, 0.01, S, S, true, 10},
    {"AdsrGateLevel", kAdsrPage, 0, 1, 0, &s.adsrGateLevel, 0.01, S, S, true, 10},
    {"FilterResonance", kFilterPage, 0, 0, 8, &s.filterRes, 0.01, S, S, true, 10},
    {"PanPosition", kPanPage, 0, 0, 0, &s.panPan, 0.01, S, D, true, 10},
    {"DecimatorDownsample", kDecimatorPage, 0, 0, 0, &s.decimatorDownsampleFactor, 0.1, S, S, true, 1},
    {"DecimatorBitcrush", kDecimatorPage, 0, 0, 3, &s.decimatorBitcrushFactor, 0.01, S, S, true, 10},
    {"OverdriveGain", kOverdrivePage, 0, 0, 0, &s.overdriveGain, 0.01, S, D, true, 10},
    {"OverdriveDrive", kOverdrivePage, 0, 0, 4, &s.overdriveDrive, 0.01, S, D, true, 10},
    {"DelayTimeLeft", kDelayPage, 0, 0, 0, &s.delayDelayL, 0.1, D, D, false, 10},
    {"DelayTimeRight", kDelayPage, 0, 1, 0, &s.delayDelayR, 0.1, D, D, false, 10},
    {"DelayFeedbackLeft", kDelayPage, 0, 0, 4, &s.delayFeedbackL, 0.01, S, S, true, 10},
    {"DelayFeedbackRight", kDelayPage, 0, 1, 4, &s.delayFeedbackR, 0.01, S, S, true, 10},
    {"ChorusDelay", kChorusPage, 0, 0, 0, &s.chorusDelay, 0.01, S, S, true, 10},
    {"ChorusFeedback", kChorusPage, 0, 0, 3, &s.chorusFeedback, 0.01, S, S, true, 10},
    {"ChorusDepth", kChorusPage, 0, 0, 6, &s.chorusLfoDepth, 0.01, S, D, true, 10},
    {"ChorusDry", kChorusPage, 0, 1, 0, &s.chorusDry, 0.01, S, S, true, 10},
    {"ChorusWet", kChorusPage, 0, 1, 3, &s.chorusWet, 0.01, S, S, true, 10},
    {"ReverbFeedback", kReverbPage, 0, 0, 6, &s.reverbFeedback, 0.01, S, S, true, 10},
    {"ReverbDry", kReverbPage, 0, 0, 9, &s.reverbDry, 0.01, S, S, true, 10},
    {"ReverbWet", kReverbPage, 0, 0, 12, &s.reverbWet, 0.01, D, S, true, 10},
    {"SlicerRecordGateLevel", kSlicerPage, 0, 0, 7, &s.slicerRSMModGateLevel, 0.01, S, S, true, 10},
    {"SlicerPlayGateLevel", kSlicerPage, 0, 1, 7, &s.slicerPRMModGateLevel, 0.01, S, S, true, 10},
    {"LfoRate", kLfoPage, 1, 0, 4, &s.lfoFreq[1], 0.1, S, S, true, 1},
    {"LfoAmplitude", kLfoPage, 1, 0, 10, &s.lfoAmp[1], 0.01, S, S, true, 10},
    {"LfoOffset", kLfoPage, 1, 0, 14, &s.lfoOffset[1], 0.01, S, S, true, 10},
    {"CvInputScale", kCvPage, 3, 0, 0, &s.cvAmp[3], 0.01, S, S, true, 10},
    {"CvInputOffset", kCvPage, 3, 0, 4, &s.cvOffset[3], 0.01, S, S, true, 10},
    {"OutputsGate0Level", kOutputsPage, 0, 1, 8, &s.outGate0Level, 0.01, S, S, true, 10},
    {"OutputsGate1Level", kOutputsPage, 0, 1, 12, &s.outGate1Level, 0.01, S, S, true, 10},
    {"SmRate", kSmPage, 2, 0, 4, &s.smFreq[2], 0.1, S, S, true, 1},
    {"SmAmplitude", kSmPage, 2, 0, 10, &s.smAmp[2], 0.01, S, S, true, 10},
    {"SmOffset", kSmPage, 2, 0, 14, &s.smOffset[2], 0.01, S, S, true, 10},
    {"SmSyncLevel", kSmPage, 2, 1, 6, &s.smSyncLevel[2], 0.01, S, S, true, 10},
    {"SmSequenceValue", kSmSeqPage, 1, 0, 7, &s.smSeqVal[1][0], 0.001, S, S, true, 10},
    {"SmGateLength", kSmGateLenPage, 0, 0, 0, &s.smGateLen, 0.01, S, S, true, 10},
    {"EgAttack", kEgPage, 1, 0, 0, &s.egAttack[1], 0.01, S, S, true, 10},
    {"EgDecay", kEgPage, 1, 0, 3, &s.egDecay[1], 0.01, S, S, true, 10},
    {"EgSustain", kEgPage, 1, 0, 6, &s.egSustain[1], 0.01, S, S, true, 10},
    {"EgRelease", kEgPage, 1, 0, 9, &s.egRelease[1], 0.01, S, S, true, 10},
    {"EgGateLevel", kEgPage, 1, 1, 0, &s.egGateLevel[1], 0.01, S, S, true, 10},
};

class StepArithmetic : public FrontPanelWith<StepCase>
{
};

TEST_P(StepArithmetic, UpAndDownEachStepInTheirOwnPrecision)
{
    const StepCase& c    = GetParam();
    const uint32_t  mult = c.multiplied ? c.mult : 1;
    for(const bool up : {true, false})
    {
        float start = 0.0f;
        ASSERT_TRUE(FindTellingStart(c.step, mult, up, &start))
            << "no start value tells single from double " << (up ? "Up" : "Down");
        ShowPage(c.page, c.instance, c.row, c.col);
        *c.field = start;
        PressWithMult(up ? kUp : kDown, c.mult);
        EXPECT_EQ(*c.field, Stepped(up ? c.up : c.down, start, c.step, mult, up))
            << (up ? "Up" : "Down") << " from " << start;
    }
}

INSTANTIATE_TEST_SUITE_P(Items, StepArithmetic, ::testing::ValuesIn(kStepCases), CaseName());
} // namespace
