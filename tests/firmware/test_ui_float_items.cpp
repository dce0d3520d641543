// Every float item of every page: the precision of its Up and Down steps (single, or
// double with the float widened and the sum rounded back), the multiplier where the
// item takes it and not where it does not, the two limits it clamps to, and the columns
// and scale it is shown with.
//
// Single and double steps agree for most start values, so a precision case only counts
// when it starts from a value where the two give different floats; each case finds one
// and fails when it cannot.
#include <gtest/gtest.h>

#include <string>

#include "main.h"
#include "support_ui.h"
#include "ui.h"

using namespace ui_test;

namespace
{
using ui_test::operator<<;

// Checks float items with three tables and one fixture for each: the precision of a step, the
// limits, and the displayed digits. The step test computes the result it expects with Stepped,
// from a start value that FindTellingStart picks. The limit test starts near, at or beyond the
// limits, and the display test writes fields directly and compares whole rows. The tables hold
// pointers into the global settings, so a case must put its page on the panel, write the field and
// only then press or redraw. An item added to a page needs a row in each table that applies to it.
HuxFXSettings& s = fxSettings;

enum class Arith
{
    kSingle,
    kDouble
};
// Short names, so that the up and down precision of an item fit in one table row.
constexpr Arith S = Arith::kSingle;
constexpr Arith D = Arith::kDouble;

// Ties a cursor position on a page to the field it should edit. Instance and array index must
// agree: LfoRate shows instance 1 and watches lfoFreq[1], so a page that edited another element
// would leave the watched value at its start.
struct StepCase
{
    const char* name;
    uint8_t     page, instance, row, col;
    float*      field;
    // Kept as a double so that double-precision items get the closest value to 0.1 or 0.01;
    // Stepped rounds it to float for the single-precision ones.
    double      step;
    Arith       up, down;
    bool        multiplied;  // false: the step ignores the multiplier
    // Also used for items that ignore it: they are pressed with 10 while the expected value is
    // computed with 1, so an item that did apply it would fail.
    uint32_t    mult;        // the multiplier the presses run with
};

// One press's result as the item's arithmetic forms it.
float Stepped(Arith aArith, float aValue, double aStep, uint32_t aMult, bool aUp)
{
    // The sum is formed in double and rounded to float once, at the end. The multiplier passes
    // through float first, as it does on the single-precision path.
    if(aArith == Arith::kDouble)
        return (float)((double)aValue + (aUp ? aStep : -aStep) * (double)(float)aMult);
    // Rounds three times: the step to float, its product with the multiplier, and the final sum.
    // 0.1f is about 1.5e-9 larger than 0.1, which is the kind of difference that can move the
    // result to a neighbouring float.
    const float step = (float)aStep * (float)aMult;
    return aUp ? aValue + step : aValue - step;
}

// A start value from which the two precisions end on different floats, inside every
// item's limits (0 or -0.99 to at least 0.99) and guards. A step of 0.1 rounds the same
// both ways from most values, so the search runs over many magnitudes.
bool FindTellingStart(double aStep, uint32_t aMult, bool aUp, float* aStart)
{
    // Grows by one percent a turn, which gives about two thousand candidates between 1e-9 and 0.9.
    for(double start = 1e-9; start < 0.9; start *= 1.01)
    {
        const float from   = (float)start;
        const float single = Stepped(S, from, aStep, aMult, aUp);
        const float dbl    = Stepped(D, from, aStep, aMult, aUp);
        // Both results must lie strictly between 0 and 0.98, so that no clamp can make them equal
        // or hide the difference. For Down this also means the start was larger than the whole
        // step, which keeps the delay times clear of their lower guard.
        if(single != dbl && single > 0.0f && single < 0.98f && dbl > 0.0f && dbl < 0.98f)
        {
            *aStart = from;
            return true;
        }
    }
    // aStart is left as it was; the caller has to check the result before using it.
    return false;
}

// Items that step by 1 or 10, such as the oscillator frequency and the filter cutoff, have no row:
// Up would always end above the 0.98 that the search accepts. For the same reason the multiplied
// 0.1 steps (downsample, LfoRate, SmRate) run with multiplier 1, as 10 would make the step 1.0.
// Pan, the overdrive pair and chorus depth step up in single and down in double precision; reverb
// wet does the reverse.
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
{};

// Up and Down are handled separately, each with its own start, because a value that tells the
// precisions apart in one direction need not do so in the other.
TEST_P(StepArithmetic, UpAndDownEachStepInTheirOwnPrecision)
{
    const StepCase& c    = GetParam();
    // The multiplier the expected value is computed with, which differs from the one pressed with
    // when the item ignores it.
    const uint32_t  mult = c.multiplied ? c.mult : 1;
    for(const bool up : {true, false})
    {
        float start = 0.0f;
        // Without a telling start the comparison below would pass for either precision, so the
        // case fails here instead of proving nothing.
        ASSERT_TRUE(FindTellingStart(c.step, mult, up, &start))
            << "no start value tells single from double " << (up ? "Up" : "Down");
        // The page comes first and the start value second, so that the press acts on exactly this
        // value.
        ShowPage(c.page, c.instance, c.row, c.col);
        *c.field = start;
        PressWithMult(up ? kUp : kDown, c.mult);
        // Must stay an exact comparison. EXPECT_FLOAT_EQ accepts results up to four units in the
        // last place apart, which would let the wrong precision pass.
        EXPECT_EQ(*c.field, Stepped(up ? c.up : c.down, start, c.step, mult, up))
            << (up ? "Up" : "Down") << " from " << start;
    }
}

INSTANTIATE_TEST_SUITE_P(Items, StepArithmetic, ::testing::ValuesIn(kStepCases), CaseName());

// ---- Limits: Up past the upper limit gives the limit, as does Up on a value already
// above it; Down to or past the lower limit gives the lower limit. The guarded items
// (the gains and the delay times) stop by their guards instead and are not here.

struct LimitCase
{
    const char* name;
    uint8_t     page, instance, row, col;
    float*      field;
    // Only used to place the start values half a step from a limit, so float is precise enough
    // here, unlike in StepCase.
    float       step;
    float       lower, upper;
};

// Upper limit of the oscillator frequency, both detunes, the filter cutoff and the reverb
// low-pass. The reverb cases in test_ui_effect_pages.cpp write the same limit as 24000, so a
// change of the sample rate affects them too.
constexpr float kNyquist = kSampleRate * 0.5f;
// The rates are shown ×10 in five columns, so they stop at a tenth of the Nyquist
// frequency.
constexpr float kRateMax = kNyquist / 10.0f;

// The lower limit is 0 except for the oscillator frequency, which stops at 1, and the CV input
// offset, which goes down to -0.99. The upper limits differ between similar items: attack and
// decay end at 9, release at 9.99, and overdrive drive and the sync level at 1 instead of 0.99.
const LimitCase kLimitCases[] = {
    {"OscillatorFrequency", kOscPage, 0, 0, 3, &s.oscFreq, 1.0f, 1.0f, kNyquist},
    {"OscillatorAmplitude", kOscPage, 0, 0, 9, &s.oscAmp, 0.01f, 0.0f, 0.99f},
    {"OscillatorDetune", kOscPage, 0, 0, 11, &s.oscDetune, 1.0f, 0.0f, kNyquist},
    {"Oscillator2Amplitude", kOscPage, 0, 1, 9, &s.oscAmp2, 0.01f, 0.0f, 0.99f},
    {"Oscillator2Detune", kOscPage, 0, 1, 11, &s.oscDetune2, 1.0f, 0.0f, kNyquist},
    {"AdsrAttack", kAdsrPage, 0, 0, 0, &s.adsrAttack, 0.01f, 0.0f, 9.0f},
    {"AdsrDecay", kAdsrPage, 0, 0, 3, &s.adsrDecay, 0.01f, 0.0f, 9.0f},
    {"AdsrSustain", kAdsrPage, 0, 0, 6, &s.adsrSustain, 0.01f, 0.0f, 0.99f},
    {"AdsrRelease", kAdsrPage, 0, 0, 9, &s.adsrRelease, 0.01f, 0.0f, 9.99f},
    {"AdsrGateLevel", kAdsrPage, 0, 1, 0, &s.adsrGateLevel, 0.01f, 0.0f, 0.99f},
    {"FilterCutoff", kFilterPage, 0, 0, 2, &s.filterFreq, 10.0f, 0.0f, kNyquist},
    {"FilterResonance", kFilterPage, 0, 0, 8, &s.filterRes, 0.01f, 0.0f, 0.99f},
    {"PanPosition", kPanPage, 0, 0, 0, &s.panPan, 0.01f, 0.0f, 0.99f},
    {"DecimatorDownsample", kDecimatorPage, 0, 0, 0, &s.decimatorDownsampleFactor, 0.1f, 0.0f, 0.99f},
    {"DecimatorBitcrush", kDecimatorPage, 0, 0, 3, &s.decimatorBitcrushFactor, 0.01f, 0.0f, 0.99f},
    {"OverdriveGain", kOverdrivePage, 0, 0, 0, &s.overdriveGain, 0.01f, 0.0f, 2.0f},
    {"OverdriveDrive", kOverdrivePage, 0, 0, 4, &s.overdriveDrive, 0.01f, 0.0f, 1.0f},
    {"DelayFeedbackLeft", kDelayPage, 0, 0, 4, &s.delayFeedbackL, 0.01f, 0.0f, 0.99f},
    {"DelayFeedbackRight", kDelayPage, 0, 1, 4, &s.delayFeedbackR, 0.01f, 0.0f, 0.99f},
    {"ChorusDelay", kChorusPage, 0, 0, 0, &s.chorusDelay, 0.01f, 0.0f, 0.99f},
    {"ChorusFeedback", kChorusPage, 0, 0, 3, &s.chorusFeedback, 0.01f, 0.0f, 0.99f},
    {"ChorusDepth", kChorusPage, 0, 0, 6, &s.chorusLfoDepth, 0.01f, 0.0f, 0.99f},
    {"ChorusRate", kChorusPage, 0, 0, 9, &s.chorusLfoFreq, 1.0f, 0.0f, 10000.0f},
    {"ChorusDry", kChorusPage, 0, 1, 0, &s.chorusDry, 0.01f, 0.0f, 0.99f},
    {"ChorusWet", kChorusPage, 0, 1, 3, &s.chorusWet, 0.01f, 0.0f, 0.99f},
    {"ReverbLowPass", kReverbPage, 0, 0, 0, &s.reverbLPFFreq, 1.0f, 0.0f, kNyquist},
    {"ReverbFeedback", kReverbPage, 0, 0, 6, &s.reverbFeedback, 0.01f, 0.0f, 0.99f},
    {"ReverbDry", kReverbPage, 0, 0, 9, &s.reverbDry, 0.01f, 0.0f, 0.99f},
    {"ReverbWet", kReverbPage, 0, 0, 12, &s.reverbWet, 0.01f, 0.0f, 0.99f},
    {"SlicerRecordGateLevel", kSlicerPage, 0, 0, 7, &s.slicerRSMModGateLevel, 0.01f, 0.0f, 0.99f},
    {"SlicerPlayGateLevel", kSlicerPage, 0, 1, 7, &s.slicerPRMModGateLevel, 0.01f, 0.0f, 0.99f},
    {"LfoRate", kLfoPage, 1, 0, 4, &s.lfoFreq[1], 0.1f, 0.0f, kRateMax},
    {"LfoAmplitude", kLfoPage, 1, 0, 10, &s.lfoAmp[1], 0.01f, 0.0f, 9.99f},
    {"LfoOffset", kLfoPage, 1, 0, 14, &s.lfoOffset[1], 0.01f, 0.0f, 0.99f},
    {"CvInputScale", kCvPage, 3, 0, 0, &s.cvAmp[3], 0.01f, 0.0f, 9.99f},
    {"CvInputOffset", kCvPage, 3, 0, 4, &s.cvOffset[3], 0.01f, -0.99f, 0.99f},
    {"OutputsGate0Level", kOutputsPage, 0, 1, 8, &s.outGate0Level, 0.01f, 0.0f, 0.99f},
    {"OutputsGate1Level", kOutputsPage, 0, 1, 12, &s.outGate1Level, 0.01f, 0.0f, 0.99f},
    {"SmRate", kSmPage, 2, 0, 4, &s.smFreq[2], 0.1f, 0.0f, kRateMax},
    {"SmAmplitude", kSmPage, 2, 0, 10, &s.smAmp[2], 0.01f, 0.0f, 9.99f},
    {"SmOffset", kSmPage, 2, 0, 14, &s.smOffset[2], 0.01f, 0.0f, 0.99f},
    {"SmSyncLevel", kSmPage, 2, 1, 6, &s.smSyncLevel[2], 0.01f, 0.0f, 1.0f},
    {"SmSequenceValue", kSmSeqPage, 1, 0, 7, &s.smSeqVal[1][0], 0.001f, 0.0f, 4.0f},
    {"SmGateLength", kSmGateLenPage, 0, 0, 0, &s.smGateLen, 0.01f, 0.0f, 0.99f},
    {"EgAttack", kEgPage, 1, 0, 0, &s.egAttack[1], 0.01f, 0.0f, 9.0f},
    {"EgDecay", kEgPage, 1, 0, 3, &s.egDecay[1], 0.01f, 0.0f, 9.0f},
    {"EgSustain", kEgPage, 1, 0, 6, &s.egSustain[1], 0.01f, 0.0f, 0.99f},
    {"EgRelease", kEgPage, 1, 0, 9, &s.egRelease[1], 0.01f, 0.0f, 9.99f},
    {"EgGateLevel", kEgPage, 1, 1, 0, &s.egGateLevel[1], 0.01f, 0.0f, 0.99f},
};

class ItemLimits : public FrontPanelWith<LimitCase>
{
  protected:
    // Shows the page again on each call, so the cursor is back on the item and the checks in one
    // test do not depend on each other.
    float PressFrom(float aStart, uint8_t aButton, uint32_t aMult)
    {
        const LimitCase& c = GetParam();
        ShowPage(c.page, c.instance, c.row, c.col);
        *c.field = aStart;
        PressWithMult(aButton, aMult);
        return *c.field;
    }
};

TEST_P(ItemLimits, UpStopsAtTheUpperLimitAndDownAtTheLowerOne)
{
    const LimitCase& c      = GetParam();
    // Far from both limits, so that only the huge multiplier can carry the value to either end.
    const float      middle = (c.lower + c.upper) * 0.5f;
    // Half a step below, a full step must overshoot: for an attack limit of 9 the start is 8.995,
    // and 9.005 has to come out as 9.
    EXPECT_EQ(PressFrom(c.upper - c.step * 0.5f, kUp, 1), c.upper) << "half a step below the limit";
    // Tells a clamp from a guard: a guarded item would keep the excessive value, as the delay
    // times do.
    EXPECT_EQ(PressFrom(c.upper + 1000.0f, kUp, 1), c.upper) << "above the limit";
    // Even the smallest step, 0.001, becomes 1000000 here, well past the largest limit in the
    // table.
    EXPECT_EQ(PressFrom(middle, kUp, 1000000000), c.upper) << "the largest multiplier";
    // Works for the negative limit as well: the CV offset starts at -0.985, would reach -0.995 and
    // must stop at -0.99.
    EXPECT_EQ(PressFrom(c.lower + c.step * 0.5f, kDown, 1), c.lower) << "half a step above the limit";
    EXPECT_EQ(PressFrom(c.lower, kDown, 1), c.lower) << "at the limit";
    EXPECT_EQ(PressFrom(middle, kDown, 1000000000), c.lower) << "the largest multiplier";
}

INSTANTIATE_TEST_SUITE_P(Items, ItemLimits, ::testing::ValuesIn(kLimitCases), CaseName());

// ---- Display: (int)(value × scale) written from the field's first column and cut at
// its last one; the rest of the line is what the page shows anyway.

struct FieldCase
{
    const char* name;
    // from and to are the first and last column of the field, both included.
    uint8_t     page, instance, row, from, to;
    float*      field;
    // Display units per unit of the field: 100 shows 0.5 as 50, and 10 shows a rate of 2.5 as 25.
    float       scale;
};

// Unlike the limit table, this one includes the gains and the delay times, since guarded items are
// displayed like the others. The widths allow for the scaled limits: a sequence value of 4 shows
// as 4000 and has five columns.
const FieldCase kFieldCases[] = {
    {"LevelsInputLeft", kLevelsPage, 0, 0, 0, 1, &s.gainInputL, 10.0f},
    {"LevelsInputRight", kLevelsPage, 0, 0, 2, 3, &s.gainInputR, 10.0f},
    {"LevelsOutputLeft", kLevelsPage, 0, 0, 4, 5, &s.gainOutputL, 10.0f},
    {"LevelsOutputRight", kLevelsPage, 0, 0, 6, 7, &s.gainOutputR, 10.0f},
    {"OscillatorFrequency", kOscPage, 0, 0, 3, 7, &s.oscFreq, 1.0f},
    {"OscillatorAmplitude", kOscPage, 0, 0, 9, 10, &s.oscAmp, 100.0f},
    {"OscillatorDetune", kOscPage, 0, 0, 11, 15, &s.oscDetune, 1.0f},
    {"Oscillator2Amplitude", kOscPage, 0, 1, 9, 10, &s.oscAmp2, 100.0f},
    {"Oscillator2Detune", kOscPage, 0, 1, 11, 15, &s.oscDetune2, 1.0f},
    {"AdsrAttack", kAdsrPage, 0, 0, 0, 2, &s.adsrAttack, 100.0f},
    {"AdsrDecay", kAdsrPage, 0, 0, 3, 5, &s.adsrDecay, 100.0f},
    {"AdsrSustain", kAdsrPage, 0, 0, 6, 8, &s.adsrSustain, 100.0f},
    {"AdsrRelease", kAdsrPage, 0, 0, 9, 11, &s.adsrRelease, 100.0f},
    {"AdsrGateLevel", kAdsrPage, 0, 1, 0, 1, &s.adsrGateLevel, 100.0f},
    {"FilterCutoff", kFilterPage, 0, 0, 2, 6, &s.filterFreq, 1.0f},
    {"FilterResonance", kFilterPage, 0, 0, 8, 9, &s.filterRes, 100.0f},
    {"PanPosition", kPanPage, 0, 0, 0, 2, &s.panPan, 100.0f},
    {"DecimatorDownsample", kDecimatorPage, 0, 0, 0, 1, &s.decimatorDownsampleFactor, 100.0f},
    {"DecimatorBitcrush", kDecimatorPage, 0, 0, 3, 4, &s.decimatorBitcrushFactor, 100.0f},
    {"OverdriveGain", kOverdrivePage, 0, 0, 0, 2, &s.overdriveGain, 100.0f},
    {"OverdriveDrive", kOverdrivePage, 0, 0, 4, 6, &s.overdriveDrive, 100.0f},
    {"DelayTimeLeft", kDelayPage, 0, 0, 0, 2, &s.delayDelayL, 100.0f},
    {"DelayFeedbackLeft", kDelayPage, 0, 0, 4, 5, &s.delayFeedbackL, 100.0f},
    {"DelayTimeRight", kDelayPage, 0, 1, 0, 2, &s.delayDelayR, 100.0f},
    {"DelayFeedbackRight", kDelayPage, 0, 1, 4, 5, &s.delayFeedbackR, 100.0f},
    {"ChorusDelay", kChorusPage, 0, 0, 0, 1, &s.chorusDelay, 100.0f},
    {"ChorusFeedback", kChorusPage, 0, 0, 3, 4, &s.chorusFeedback, 100.0f},
    {"ChorusDepth", kChorusPage, 0, 0, 6, 7, &s.chorusLfoDepth, 100.0f},
    {"ChorusRate", kChorusPage, 0, 0, 9, 13, &s.chorusLfoFreq, 1.0f},
    {"ChorusDry", kChorusPage, 0, 1, 0, 1, &s.chorusDry, 100.0f},
    {"ChorusWet", kChorusPage, 0, 1, 3, 4, &s.chorusWet, 100.0f},
    {"ReverbLowPass", kReverbPage, 0, 0, 0, 4, &s.reverbLPFFreq, 1.0f},
    {"ReverbFeedback", kReverbPage, 0, 0, 6, 7, &s.reverbFeedback, 100.0f},
    {"ReverbDry", kReverbPage, 0, 0, 9, 10, &s.reverbDry, 100.0f},
    {"ReverbWet", kReverbPage, 0, 0, 12, 13, &s.reverbWet, 100.0f},
    {"SlicerRecordGateLevel", kSlicerPage, 0, 0, 7, 8, &s.slicerRSMModGateLevel, 100.0f},
    {"SlicerPlayGateLevel", kSlicerPage, 0, 1, 7, 8, &s.slicerPRMModGateLevel, 100.0f},
    {"LfoRate", kLfoPage, 1, 0, 4, 8, &s.lfoFreq[1], 10.0f},
    {"LfoAmplitude", kLfoPage, 1, 0, 10, 12, &s.lfoAmp[1], 100.0f},
    {"LfoOffset", kLfoPage, 1, 0, 14, 15, &s.lfoOffset[1], 100.0f},
    {"CvInputScale", kCvPage, 3, 0, 0, 2, &s.cvAmp[3], 100.0f},
    {"CvInputOffset", kCvPage, 3, 0, 4, 6, &s.cvOffset[3], 100.0f},
    {"OutputsGate0Level", kOutputsPage, 0, 1, 8, 10, &s.outGate0Level, 100.0f},
    {"OutputsGate1Level", kOutputsPage, 0, 1, 12, 14, &s.outGate1Level, 100.0f},
    {"SmRate", kSmPage, 2, 0, 4, 8, &s.smFreq[2], 10.0f},
    {"SmAmplitude", kSmPage, 2, 0, 10, 12, &s.smAmp[2], 100.0f},
    {"SmOffset", kSmPage, 2, 0, 14, 15, &s.smOffset[2], 100.0f},
    {"SmSyncLevel", kSmPage, 2, 1, 6, 8, &s.smSyncLevel[2], 100.0f},
    {"SmSequenceValue", kSmSeqPage, 1, 0, 7, 11, &s.smSeqVal[1][0], 1000.0f},
    {"SmGateLength", kSmGateLenPage, 0, 0, 0, 1, &s.smGateLen, 100.0f},
    {"EgAttack", kEgPage, 1, 0, 0, 2, &s.egAttack[1], 100.0f},
    {"EgDecay", kEgPage, 1, 0, 3, 5, &s.egDecay[1], 100.0f},
    {"EgSustain", kEgPage, 1, 0, 6, 8, &s.egSustain[1], 100.0f},
    {"EgRelease", kEgPage, 1, 0, 9, 11, &s.egRelease[1], 100.0f},
    {"EgGateLevel", kEgPage, 1, 1, 0, 1, &s.egGateLevel[1], 100.0f},
};

class FieldDisplay : public FrontPanelWith<FieldCase>
{
  protected:
    // Writes the field directly and not through a press, so the limits do not apply and values far
    // too large for the field can be shown. No button is involved, so the row has to be redrawn
    // before it is read.
    std::string RowWith(float aValue)
    {
        const FieldCase& c = GetParam();
        *c.field           = aValue;
        Redraw();
        return Row(c.row);
    }
};

// Compares three renderings of one row: with zero, with a number that just fills the field, and
// with one that is too long for it.
TEST_P(FieldDisplay, ShowsTheScaledIntegerInExactlyItsColumns)
{
    const FieldCase& c = GetParam();
    ShowPage(c.page, c.instance);
    const int         width  = c.to - c.from + 1;
    // The digits all differ, so text that is shifted or cut in the wrong place cannot match by
    // chance. A width of 2 gives 98, a width of 5 gives 98765.
    const std::string digits = std::string("9876543210").substr(0, width);
    // The reference for the columns outside the field. They may hold other items, so they are
    // compared with this row and not with blanks.
    const std::string zero   = RowWith(0.0f);
    // A wrong first column in the table stops the test here, before the other comparisons fail in
    // less obvious ways.
    ASSERT_EQ(zero[c.from], '0');

    // Half a unit above the integer, so that truncation cannot take a digit off.
    const float       fits = (std::stof(digits) + 0.5f) / c.scale;
    // For two columns and scale 10 the value is 98.5 / 10 = 9.85, which scales back to about 98.5
    // and truncates to 98.
    const std::string fit  = RowWith(fits);
    EXPECT_EQ(fit.substr(c.from, width), digits) << "\"" << fit << "\"";
    EXPECT_EQ(fit.substr(0, c.from), zero.substr(0, c.from)) << "\"" << fit << "\"";
    // For a field that ends at column 15, substr(16) on the 16-character row gives an empty
    // string; only a position beyond the length would throw.
    EXPECT_EQ(fit.substr(c.to + 1), zero.substr(c.to + 1)) << "\"" << fit << "\"";

    // A thousand times larger adds three digits but keeps the leading ones: 98.5 becomes 98500 and
    // must still show as 98. Even the widest case, about 98765500, fits in an int.
    const std::string cut = RowWith(fits * 1000.0f);
    EXPECT_EQ(cut.substr(c.from, width), digits) << "\"" << cut << "\"";
    // The surplus digits must not spill into the next item. The cast is needed because a uint8_t
    // would be printed as a character and not as a column number.
    EXPECT_EQ(cut.substr(c.to + 1), zero.substr(c.to + 1)) << "cut at column " << (int)c.to;
}

INSTANTIATE_TEST_SUITE_P(Items, FieldDisplay, ::testing::ValuesIn(kFieldCases), CaseName());
}  // namespace
