// Stepped modulator. Its sequence, sync and gate-length settings are read from the
// settings record on every call, so a front-panel edit of them needs no setter.
#include "sm.h"

#include <stdlib.h>

#include "main.h"

static_assert(RAND_MAX == 2147483647, "rand() must return 31-bit values");

// The sequence rows hold 16 values; a length above that can only come from a
// damaged stored record and plays all 16.
static const uint8_t kSeqSteps = 16;

// A fraction 0 <= r < 1 from rand() scaled by 2^-31. Only the top 24 bits are kept,
// so the float is exact: rounding the full 31 bits could give exactly 1.0, which
// would make a probability threshold of 1.0 fire.
static float RandomFraction()
{
    return (float)(rand() >> 7) * (1.0f / 16777216.0f);
}

void SM::Init(uint8_t aNumber, float aSampleRate, uint8_t aType, float aFreq, float aAmp, float aOffset)
{
    smNumber     = aNumber;
    smSampleRate = aSampleRate;
    smType       = aType;
    smFreq       = aFreq;
    smAmp        = aAmp;
    smOffset     = aOffset;
    smVal        = 0.0f;
    smStep       = 0.0f;
    smGate       = 0.0f;
    smExtraInt   = 0;
    CalcInc();
}

void SM::SetType(uint8_t aType)
{
    smType     = aType;
    smExtraInt = 0;
    CalcInc();
}

void SM::SetFreq(float aFreq)
{
    smFreq = aFreq;
    CalcInc();
}

void SM::SetAmp(float aAmp)
{
    smAmp = aAmp;
    CalcInc();
}

void SM::SetOffset(float aOffset)
{
    smOffset = aOffset;
    CalcInc();
}

void SM::CalcInc()
{
    smInc = smFreq / smSampleRate;
}

void SM::Step()
{
    switch(smType)
    {
        case 0: StepNoise(); break;
        case 1: StepCrawl(); break;
        case 2: StepToggle(); break;
        case 3: StepChance(); break;
        case 4: StepSequence(); break;
        default: break;
    }
}

void SM::StepNoise()
{
    const float v = RandomFraction() * smAmp + smOffset;
    smVal         = v > 1.0f ? 1.0f : v;
    smGate        = 1.0f;
}

// The walk stays at a limit until a random reversal turns it round.
void SM::StepCrawl()
{
    const float d = smAmp / 10.0f;
    if(smExtraInt == 0)
    {
        const float v = smVal + d;
        smVal         = v > 1.0f ? 1.0f : v;
    }
    else
    {
        const float v = smVal - d;
        smVal         = v <= 0.0f ? 0.0f : v;
    }
    if(RandomFraction() > smOffset)
        smExtraInt = smExtraInt == 0 ? 1 : 0;
    smGate = 1.0f;
}

// Only the rise to the level opens the gate; the fall to 0 leaves it alone.
void SM::StepToggle()
{
    if(RandomFraction() <= smOffset)
        return;
    if(smVal == smAmp)
    {
        smVal = 0.0f;
        return;
    }
    smVal  = smAmp;
    smGate = 1.0f;
}

void SM::StepChance()
{
    if(RandomFraction() <= smOffset)
        return;
    const float v = RandomFraction() * smAmp;
    smVal         = v > 1.0f ? 1.0f : v;
    smGate        = 1.0f;
}

// The position advances before it is read, so after a reset the sequence starts at
// step 1 and step 0 follows the last step.
void SM::StepSequence()
{
    const uint8_t stored = fxSettings.smSeqLen[smNumber];
    const uint8_t length = stored > kSeqSteps ? kSeqSteps : stored;
    smExtraInt           = (uint8_t)(smExtraInt + 1);
    if(smExtraInt >= length)
        smExtraInt = 0;
    smVal  = fxSettings.smSeqVal[smNumber][smExtraInt];
    smGate = 1.0f;
}
